# Joins the browser script's files into the one script the start page loads, inside one
# function scope, with the wire protocol's names (from Wire.def) as the table WIRE after the
# first file. The script's files stay small and readable; the browser still fetches one file.
# Invoked as: cmake -DOUTPUT=<framework.js> -DWIRE=<Wire.def> -DPARTS="<a.js|b.js|...>"
#             -P BundleScript.cmake
cmake_policy(VERSION 3.20)
string(REPLACE "|" ";" PARTS "${PARTS}")

# WIRE: each group of the table, its names in table order.
set(groups MESSAGE message COMMAND command EVENT event KIND kind PROPERTY property)
file(STRINGS "${WIRE}" entries REGEX "^WIRE_[A-Z]+\\(")
set(wire "// The wire protocol's names, from platform/protocol/Wire.def.\nconst WIRE = {\n")
while(groups)
  list(POP_FRONT groups macro group)
  set(names "")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^WIRE_${macro}\\([A-Za-z]+, \"([^\"]+)\"")
      string(APPEND names "'${CMAKE_MATCH_1}', ")
    endif()
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${WIRE} has no ${group} entries")
  endif()
  string(REGEX REPLACE ", $" "" names "${names}")
  string(APPEND wire "  ${group}: [${names}],\n")
endwhile()
string(APPEND wire "};\n")

set(script "// Generated at build time from platform/client/script/. Do not edit.\n(function () {\n'use strict';\n\n")
set(first TRUE)
foreach(part IN LISTS PARTS)
  file(READ "${part}" text)
  # What the browser fetches need not carry the files' comments and indentation: lines that are
  # only a comment, blank lines and leading blanks go (no string of the script spans lines), a
  # third of the bytes sent on a first visit.
  string(PREPEND text "\n")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  get_filename_component(name "${part}" NAME)
  string(APPEND script "// ==== ${name}\n${text}\n")
  if(first)
    string(APPEND script "${wire}\n")
    set(first FALSE)
  endif()
endforeach()
string(APPEND script "})();\n")
file(WRITE "${OUTPUT}.tmp" "${script}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
