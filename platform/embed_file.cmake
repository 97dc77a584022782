# Turns a binary file into a header holding its bytes as an array, so that the program needs no data
# file for it. Usage: cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<array> -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#pragma once\n\n"
  "static const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n")
