# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a C++ source that holds the bytes of INPUT as the array NAME, with
# NAME_SIZE their number, in namespace quandrelle:
#   cmake -D INPUT=… -D OUTPUT=… -D NAME=… -P embed_file.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Twenty bytes a line.
string(REGEX REPLACE "((0x..,){20})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
     "// Made from ${INPUT} by embed_file.cmake while building.\n"
     "#include <cstddef>\n"
     "namespace quandrelle {\n"
     "extern const unsigned char ${NAME}[];\n"
     "extern const std::size_t ${NAME}Size;\n"
     "const unsigned char ${NAME}[] = {\n    ${bytes}0};\n"
     "const std::size_t ${NAME}Size = ${size};\n"
     "} // namespace quandrelle\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
