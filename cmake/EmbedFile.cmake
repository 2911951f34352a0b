# Script mode: writes OUTPUT, a C++ file defining `const uint8_t SYMBOL[]` and
# `const size_t SYMBOL_SIZE` (as SYMBOL##Size) with the bytes of INPUT, in namespace scryva.
#   cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P EmbedFile.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time; never edit.\n"
  "#include <cstddef>\n#include <cstdint>\n\nnamespace scryva {\n\n"
  "extern const uint8_t ${SYMBOL}[];\nextern const size_t ${SYMBOL}Size;\n"
  "const uint8_t ${SYMBOL}[] = {\n    ${bytes}\n};\n"
  "const size_t ${SYMBOL}Size = ${size};\n\n}  // namespace scryva\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
