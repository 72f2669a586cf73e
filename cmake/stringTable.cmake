# Generates the program's string table from one text file (lines "id<TAB>text", ids
# ascending, "#" lines are comments) into a Windows resource script and a C++ table, so
# that both builds answer the same text for an id. Run as a script:
#   cmake -DINPUT=table.txt -DRC_OUTPUT=table.rc -DCPP_OUTPUT=table.cpp -P stringTable.cmake

file(READ "${INPUT}" content)
# CMake lists split on ";" and treat brackets specially: hide them while splitting.
string(REPLACE ";" "@VX_SEMICOLON@" content "${content}")
string(REPLACE "[" "@VX_OPEN@" content "${content}")
string(REPLACE "]" "@VX_CLOSE@" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(rc "// Generated from ${INPUT}; do not edit.\nSTRINGTABLE\nBEGIN\n")
set(cpp "// Generated from ${INPUT}; do not edit.\n#include \"platform/resourceString.hpp\"\n\nconst Platform::StringTableEntry Platform::GStringTable[] = {\n")
set(count 0)
set(previous -1)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "${INPUT}: a line is not \"id<TAB>text\": ${line}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(text "${CMAKE_MATCH_2}")
  if(NOT id GREATER previous)
    message(FATAL_ERROR "${INPUT}: id ${id} does not ascend")
  endif()
  set(previous ${id})
  string(REPLACE "@VX_SEMICOLON@" ";" text "${text}")
  string(REPLACE "@VX_OPEN@" "[" text "${text}")
  string(REPLACE "@VX_CLOSE@" "]" text "${text}")
  # Both the resource compiler and C++ read backslash escapes; quotes differ. In the
  # table, "\n" is a line break, "\r\n" a carriage return and line break, and every
  # other backslash stands for itself.
  string(REPLACE "\\r\\n" "@VX_CRLF@" escaped "${text}")
  string(REPLACE "\\n" "@VX_NEWLINE@" escaped "${escaped}")
  string(REPLACE "\\" "\\\\" escaped "${escaped}")
  string(REPLACE "@VX_NEWLINE@" "\\n" escaped "${escaped}")
  string(REPLACE "@VX_CRLF@" "\\r\\n" escaped "${escaped}")
  string(REPLACE "\"" "\"\"" rcText "${escaped}")
  string(REPLACE "\"" "\\\"" cppText "${escaped}")
  string(APPEND rc "  ${id}, \"${rcText}\"\n")
  string(APPEND cpp "    {${id}u, \"${cppText}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND rc "END\n")
string(APPEND cpp "};\n\nconst int32_t Platform::GStringTableCount = ${count};\n")

file(WRITE "${RC_OUTPUT}" "${rc}")
file(WRITE "${CPP_OUTPUT}" "${cpp}")
