# Writes a C++ source that holds files as byte arrays, for a program that
# serves them from memory. Run with cmake -P:
#   -DOUTPUT=file.cpp -DMANIFEST=list.cmake
# where the manifest sets FILES (read as bytes) and NAMES (the paths the
# program knows them by). The source is written under a temporary name and
# renamed when complete.
include(${MANIFEST})
list(LENGTH FILES count)
list(LENGTH NAMES namecount)
if(NOT count EQUAL namecount)
  message(FATAL_ERROR "embedfiles: ${count} files but ${namecount} names")
endif()
set(text "// Generated from the web files; do not edit.\n#include \"serve/webfiles.h\"\n\nnamespace vorn::serve {\nnamespace {\n")
set(table "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET FILES ${i} file)
  list(GET NAMES ${i} name)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  # A trailing zero keeps an empty file's array legal; it is not counted.
  string(APPEND text "constexpr unsigned char file${i}[] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${name}\", file${i}, ${size}},\n")
endforeach()
string(APPEND text "}  // namespace\n\nconst webfile WEBFILES[] = {\n${table}};\nconst size_t WEBFILECOUNT = ${count};\n\n"
  "const webfile* findwebfile(std::string_view name) {\n"
  "    for (size_t i = 0; i < WEBFILECOUNT; ++i) {\n"
  "        if (name == WEBFILES[i].name) return &WEBFILES[i];\n"
  "    }\n"
  "    return nullptr;\n"
  "}\n\n}  // namespace vorn::serve\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
