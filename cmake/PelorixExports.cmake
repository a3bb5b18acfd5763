# Export list of the full-API shared library, read from the public headers.
#
# Run as a script at build time:
#   cmake -DHEADERS=<h1|h2|...> -DEXCLUDE=<n1|n2|...> -DLIBRARY=<name>
#         -DOUT_LIST=<file> -DOUT_MAP=<file> -DOUT_DEF=<file> -P PelorixExports.cmake
#
# Every function that a header declares at file scope is exported under its C name: a
# statement that is not a typedef, has no initializer and ends with its parameter list. The
# name is the identifier before the first parenthesis, so export and calling-convention
# macros in front of it do not matter. Comments, preprocessor lines, the extern "C" wrapper
# and the bodies of struct and enum declarations are removed first. EXCLUDE names functions
# of the headers that are not exported (the dynamic-library entry is reached by the loader).
#
# Writes the names one a line (OUT_LIST), a GNU ld version script that keeps them global and
# everything else local (OUT_MAP), and a module-definition file (OUT_DEF). A file is rewritten
# only when its content changes.

cmake_minimum_required(VERSION 3.20)

foreach(var IN ITEMS HEADERS LIBRARY OUT_LIST OUT_MAP OUT_DEF)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PelorixExports.cmake: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" HEADERS "${HEADERS}")
if(DEFINED EXCLUDE)
  string(REPLACE "|" ";" EXCLUDE "${EXCLUDE}")
endif()

string(ASCII 1 open_comment)
string(ASCII 2 close_comment)
string(ASCII 3 open_brace)
string(ASCII 4 close_brace)

set(names "")
foreach(header IN LISTS HEADERS)
  file(READ "${header}" text)
  # List separators of CMake must not split the text; statements end at semicolons later.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  # Block comments (no nesting in C), then line comments.
  string(REPLACE "/*" "${open_comment}" text "${text}")
  string(REPLACE "*/" "${close_comment}" text "${text}")
  string(REGEX REPLACE "${open_comment}[^${close_comment}]*${close_comment}" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  # Preprocessor lines, with their continuations.
  string(REPLACE "\\\n" " " text "${text}")
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\n" text "${text}")
  # The C++ linkage wrapper: its opening, and below the closing brace left without partner.
  string(REGEX REPLACE "extern[ \t\n]+\"C\"[ \t\n]*{" " " text "${text}")
  # Bodies of struct, union and enum declarations, innermost first.
  string(REPLACE "{" "${open_brace}" text "${text}")
  string(REPLACE "}" "${close_brace}" text "${text}")
  while(TRUE)
    string(REGEX REPLACE "${open_brace}[^${open_brace}${close_brace}]*${close_brace}" " " stripped "${text}")
    if(stripped STREQUAL text)
      break()
    endif()
    set(text "${stripped}")
  endwhile()
  string(REPLACE "${close_brace}" " " text "${text}")
  if(text MATCHES "${open_brace}")
    message(FATAL_ERROR "${header}: unbalanced braces")
  endif()

  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(REPLACE "@SEMICOLON@" ";" statements "${text}")
  foreach(statement IN LISTS statements)
    string(STRIP "${statement}" statement)
    if(statement STREQUAL "" OR statement MATCHES "^typedef " OR statement MATCHES "=")
      continue()
    endif()
    if(NOT statement MATCHES "\\)$")
      continue()
    endif()
    if(NOT statement MATCHES "([A-Za-z_][A-Za-z0-9_]*) ?\\(")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(name IN_LIST EXCLUDE)
      continue()
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${header}: ${name} is declared twice in the public headers")
    endif()
    list(APPEND names "${name}")
  endforeach()
endforeach()

if(NOT names)
  message(FATAL_ERROR "PelorixExports.cmake: the headers declare no function")
endif()
list(SORT names)

set(list_text "")
set(map_text "{\n  global:\n")
set(def_text "LIBRARY ${LIBRARY}\nEXPORTS\n")
foreach(name IN LISTS names)
  string(APPEND list_text "${name}\n")
  string(APPEND map_text "    ${name};\n")
  string(APPEND def_text "  ${name}\n")
endforeach()
string(APPEND map_text "  local:\n    *;\n};\n")

function(write_if_changed file content)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${content}")
endfunction()
write_if_changed("${OUT_LIST}" "${list_text}")
write_if_changed("${OUT_MAP}" "${map_text}")
write_if_changed("${OUT_DEF}" "${def_text}")
