# The pelorix program run on the sample files of tests/cli, compared with the library.
if(NOT TARGET pelorix)
  return()
endif()
find_package(nlohmann_json 3 REQUIRED)

add_executable(pelorix_cli_tests cli/cli_test.cpp cli/quality_cli_test.cpp cli/cstar_heating_cli_test.cpp
  cli/quality_correlation_cli_test.cpp
  cli/cli_cases_test.cpp cli/meter_cli_test.cpp)
target_sources(pelorix_cli_tests PRIVATE cli/field_meter_cli_test.cpp)
target_link_libraries(pelorix_cli_tests PRIVATE
  pelorix_core pelorix_warnings nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main)
target_compile_definitions(pelorix_cli_tests PRIVATE
  PELORIX_CLI_BINARY="$<TARGET_FILE:pelorix>"
  PELORIX_CLI_SAMPLES="${CMAKE_CURRENT_SOURCE_DIR}/cli")
target_include_directories(pelorix_cli_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_dependencies(pelorix_cli_tests pelorix)
gtest_discover_tests(pelorix_cli_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)

# The row layer on its own: units, readers, composition rules, one row against the library.
add_executable(pelorix_cli_core_tests cli/core_test.cpp)
target_link_libraries(pelorix_cli_core_tests PRIVATE
  pelorix_cli_core pelorix_warnings GTest::gtest GTest::gtest_main)
target_include_directories(pelorix_cli_core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools)
target_compile_definitions(pelorix_cli_core_tests PRIVATE PELORIX_CLI_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/cli/fixtures")
gtest_discover_tests(pelorix_cli_core_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)

# The batch's output byte for byte against recorded outputs, and the batch as a stream.
add_test(NAME CliBatch.OutputAsRecorded
  COMMAND ${CMAKE_COMMAND} -DPELORIX=$<TARGET_FILE:pelorix> -DSAMPLES=${CMAKE_CURRENT_SOURCE_DIR}/cli
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/batch_recorded -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/batch_recorded.cmake)
set_tests_properties(CliBatch.OutputAsRecorded PROPERTIES LABELS cli)
if(UNIX AND PELORIX_BUILD_BENCH)  # the meter-run generator is built with the benchmarks
  foreach(what memory head signal full)
    add_test(NAME CliBatch.Streaming.${what}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/batch_streaming.sh $<TARGET_FILE:pelorix>
              $<TARGET_FILE:pelorix-meter-runs> ${CMAKE_CURRENT_BINARY_DIR}/batch_streaming_${what} ${what})
    set_tests_properties(CliBatch.Streaming.${what} PROPERTIES LABELS cli TIMEOUT 300 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# The input of the batch read in parts of whole lines.
add_executable(pelorix_line_chunks_tests cli/line_chunks_test.cpp)
target_link_libraries(pelorix_line_chunks_tests PRIVATE pelorix_cli_support pelorix_warnings GTest::gtest GTest::gtest_main)
target_include_directories(pelorix_line_chunks_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools)
gtest_discover_tests(pelorix_line_chunks_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)

# pelorix qtr, verify-log and correct on generated samples.
add_executable(pelorix_qtr_cli_tests cli/qtr_cli_test.cpp)
target_link_libraries(pelorix_qtr_cli_tests PRIVATE pelorix_warnings nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main)
target_compile_definitions(pelorix_qtr_cli_tests PRIVATE
  PELORIX_CLI_BINARY="$<TARGET_FILE:pelorix>"
  PELORIX_CLI_SAMPLES="${CMAKE_CURRENT_SOURCE_DIR}/cli")
add_dependencies(pelorix_qtr_cli_tests pelorix)
gtest_discover_tests(pelorix_qtr_cli_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)
