# Compares the dynamic symbols of the full-API shared library with the functions that the
# public headers declare. The declarations come from the C compiler itself (GCC's -aux-info
# lists the prototype of every function a translation unit declares, with its file), not from
# the parser that writes the export list. Also checks that every header in include/ is a
# public (installed) header.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" HEADERS "${HEADERS}")
string(REPLACE "|" ";" EXCLUDED "${EXCLUDED}")
file(MAKE_DIRECTORY "${WORK_DIR}")

file(GLOB in_include RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/include/*.h")
foreach(header IN LISTS in_include)
  if(NOT header IN_LIST HEADERS)
    message(FATAL_ERROR "${header} is in include/ but not among the public headers (PELORIX_PUBLIC_HEADERS)")
  endif()
endforeach()

set(source "")
foreach(header IN LISTS HEADERS)
  get_filename_component(name "${header}" NAME)
  string(APPEND source "#include \"${name}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/all_headers.c" "${source}")
execute_process(
  COMMAND "${CC}" -std=c11 -fsyntax-only -aux-info "${WORK_DIR}/prototypes.txt"
          "-I${SOURCE_DIR}/include" "${WORK_DIR}/all_headers.c"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the public headers do not compile as C: ${err}")
endif()

file(STRINGS "${WORK_DIR}/prototypes.txt" prototypes)
set(declared "")
foreach(line IN LISTS prototypes)
  # /* /path/include/NGCal.h:95:NC */ extern int NGCal_Init (NGParSTRUCT *);
  if(line MATCHES "^/\\* ([^:]+):[0-9]+:[A-Za-z]+ \\*/ (.*)$")
    set(file "${CMAKE_MATCH_1}")
    set(prototype "${CMAKE_MATCH_2}")
    file(REAL_PATH "${file}" file)
    file(REAL_PATH "${SOURCE_DIR}/include" include_dir)
    string(FIND "${file}" "${include_dir}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    if(NOT prototype MATCHES "([A-Za-z_][A-Za-z0-9_]*) \\(")
      message(FATAL_ERROR "cannot read the name of: ${line}")
    endif()
    if(NOT CMAKE_MATCH_1 IN_LIST EXCLUDED)
      list(APPEND declared "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES declared)
list(SORT declared)
list(LENGTH declared declared_count)
if(declared_count LESS 10)
  message(FATAL_ERROR "only ${declared_count} functions found in the public headers: ${declared}")
endif()

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(exported "")
foreach(line IN LISTS nm_lines)
  # name type value size; upper-case types are global definitions.
  if(line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
    set(name "${CMAKE_MATCH_1}")
    set(type "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "@.*$" "" name "${name}")
    if(type MATCHES "^[A-Z]$" AND NOT type STREQUAL "U")
      list(APPEND exported "${name}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES exported)
list(SORT exported)

set(missing ${declared})
list(REMOVE_ITEM missing ${exported})
set(extra ${exported})
list(REMOVE_ITEM extra ${declared})
if(missing OR extra)
  message(FATAL_ERROR "export table of ${LIBRARY} differs from the public headers\n"
                      "  declared, not exported: ${missing}\n  exported, not declared: ${extra}")
endif()
message(STATUS "${declared_count} functions declared and exported: ${declared}")
