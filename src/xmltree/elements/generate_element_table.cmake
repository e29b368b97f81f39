cmake_minimum_required(VERSION 3.25)
# Reads the element table (number TAB name per line, # comments) and writes
# the header with the elementType enum and the name list. Refuses a table
# whose numbers are not 1..N in order or whose names repeat.
file(STRINGS "${TABLE}" lines)
set(enum_body "")
set(names_body "")
set(expected 1)
set(seen "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t([A-Za-z0-9._:-]+)$")
    message(FATAL_ERROR "element table: bad line '${line}'")
  endif()
  set(num ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  if(NOT num EQUAL expected)
    message(FATAL_ERROR "element table: expected number ${expected}, got ${num}")
  endif()
  if(name IN_LIST seen)
    message(FATAL_ERROR "element table: '${name}' appears twice")
  endif()
  list(APPEND seen ${name})
  string(REGEX REPLACE "[-.:]" "_" ident "${name}")
  string(APPEND enum_body "    k_${ident} = ${num},\n")
  string(APPEND names_body "    \"${name}\",\n")
  math(EXPR expected "${expected} + 1")
endforeach()
math(EXPR count "${expected} - 1")
set(text "// Generated from element_types.tsv by the build: do not edit.
#pragma once

namespace MusicXML2 {

enum elementType {
${enum_body}};

inline constexpr int kElementTypeCount = ${count};

// Index = type number; entry 0 is unused.
inline constexpr const char* kElementNames[${expected}] = {
    nullptr,
${names_body}};

} // namespace MusicXML2
")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
