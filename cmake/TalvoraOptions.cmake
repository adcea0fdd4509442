# One interface target carries the language level, warnings and Qt defines of every target.
add_library(talvora_options INTERFACE)
target_compile_features(talvora_options INTERFACE cxx_std_20)
target_compile_options(talvora_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_compile_definitions(talvora_options INTERFACE
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH QT_USE_QSTRINGBUILDER
  TALVORA_VERSION="${PROJECT_VERSION}")

# talvora_add_test(NAME SOURCES... LIBS...): a GoogleTest binary registered with CTest.
function(talvora_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE talvora_options ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
include(GoogleTest)

# Command-line tools and benchmarks land in build/bin.
function(talvora_bin_target name)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TALVORA_BIN_DIR})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt (one tool or benchmark each).
function(talvora_add_each_subdirectory)
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
