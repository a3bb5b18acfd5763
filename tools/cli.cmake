# The pelorix command-line tool: gas, orifice and batch calculations.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# The row layer: units, field tables, input checks, the calculation of one row and its output
# values, the CSV and JSON readers. No CLI11 and no JSON library, so that other front ends
# (a Python binding) compute rows with exactly the same code.
add_library(pelorix_cli_core STATIC
  cli/text.cpp
  cli/units.cpp
  cli/fields.cpp
  cli/run.cpp
  cli/row.cpp
  cli/quality.cpp
  cli/csv.cpp
  cli/json_reader.cpp
  cli/provenance.cpp
  cli/meter_row.cpp
  cli/field_meter_row.cpp)
# The input checks are the library's (src/inputs); the row layer reads text into them.
target_include_directories(pelorix_cli_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src/inputs)
target_link_libraries(pelorix_cli_core PUBLIC pelorix_core PRIVATE pelorix_warnings)
set_target_properties(pelorix_cli_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
find_package(Git QUIET)
set(pelorix_revision "unknown revision")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --tags
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE pelorix_git
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE pelorix_git_rc)
  if(pelorix_git_rc EQUAL 0 AND pelorix_git)
    set(pelorix_revision "revision ${pelorix_git}")
  endif()
endif()
set_source_files_properties(cli/provenance.cpp PROPERTIES COMPILE_DEFINITIONS
  "PELORIX_VERSION=\"${PROJECT_VERSION}\";PELORIX_REVISION=\"${pelorix_revision}\";PELORIX_BUILD_TYPE=\"${CMAKE_BUILD_TYPE} build\"")

include(${CMAKE_CURRENT_SOURCE_DIR}/report.cmake)
# File reading and writing, threads, tables and JSON output of the program.
add_library(pelorix_cli_support STATIC
  cli/report.cpp
  cli/batch.cpp
  cli/line_chunks.cpp
  cli/stop_signal.cpp
  cli/quality_command.cpp
  cli/quality_correlation.cpp
  ${pelorix_report_sources})
target_link_libraries(pelorix_cli_support
  PUBLIC pelorix_cli_core nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE pelorix_warnings ${pelorix_report_libraries})

add_executable(pelorix pelorix_cli.cpp cli/meter.cpp cli/meter_report.cpp)
target_link_libraries(pelorix PRIVATE pelorix_cli_support CLI11::CLI11 pelorix_warnings)

# pelorix qtr, verify-log and correct: the flow-computer records, SHA-256 hash chains (OpenSSL's
# libcrypto, through the support library's file digest) and time-zone rules (the date/tz library
# over the system's tz database).
find_package(date CONFIG REQUIRED)
add_library(pelorix_qtr_cli STATIC cli/qtr.cpp)
target_link_libraries(pelorix_qtr_cli
  PUBLIC pelorix_cli_support CLI11::CLI11 date::date-tz
  PRIVATE pelorix_warnings)
target_link_libraries(pelorix PRIVATE pelorix_qtr_cli)
