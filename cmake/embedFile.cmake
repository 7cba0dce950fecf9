# cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DHEADER=<header> -DNAME=<symbol> -P embedFile.cmake
# Writes a C++ source that defines zv::<NAME> (the file's bytes) and zv::<NAME>Size, as declared by HEADER.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
# Lines of 32 bytes keep the source readable for a compiler's diagnostics.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\nnamespace zv {\n\n"
    "extern const uint8_t ${NAME}[] = {\n${bytes}\n};\nextern const size_t ${NAME}Size = ${size};\n\n} // namespace zv\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
