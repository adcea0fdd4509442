# The text table: every `*.texts` file below src/ is gathered by the generator into an
# enciphered table compiled into talvora_support.
file(GLOB_RECURSE TALVORA_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.texts)
list(SORT TALVORA_TEXT_SOURCES)
set(TALVORA_TEXTS_DIR ${CMAKE_BINARY_DIR}/generated/texts)
