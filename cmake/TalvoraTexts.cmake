# The text table: every `*.texts` file below src/ is gathered by the generator into an
# enciphered table compiled into talvora_support.
file(GLOB_RECURSE TALVORA_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.texts)
list(SORT TALVORA_TEXT_SOURCES)
set(TALVORA_TEXTS_DIR ${CMAKE_BINARY_DIR}/generated/texts)

# talvora_text(<file> <key> <out>): the value of <key> in the texts file src/<file>, for build
# rules that must agree with the program on a name (a file or folder, a font family).
function(talvora_text file key out)
  set(texts ${CMAKE_SOURCE_DIR}/src/${file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts})
  file(STRINGS ${texts} line REGEX "^${key}\t")
  string(REGEX REPLACE "^${key}\t" "" value "${line}")
  if(NOT value)
    message(FATAL_ERROR "${texts} names no ${key}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
