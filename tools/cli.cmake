# The pelorix command-line tool: gas, orifice and batch calculations.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

add_library(pelorix_cli_support STATIC
  cli/units.cpp
  cli/fields.cpp
  cli/run.cpp
  cli/report.cpp
  cli/csv.cpp
  cli/batch.cpp)
target_include_directories(pelorix_cli_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pelorix_cli_support
  PUBLIC pelorix_core nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE pelorix_warnings)

add_executable(pelorix pelorix_cli.cpp)
target_link_libraries(pelorix PRIVATE pelorix_cli_support CLI11::CLI11 pelorix_warnings)
