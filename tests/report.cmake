# The calculation reports: their parts on their own, and the pages in a headless browser
# (skipped, with the reason, where the Debian package chromium is not installed).
if(NOT TARGET pelorix)
  return()
endif()
add_executable(pelorix_report_tests report/report_test.cpp)
target_link_libraries(pelorix_report_tests PRIVATE pelorix_cli_support pelorix_warnings GTest::gtest GTest::gtest_main)
target_include_directories(pelorix_report_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools)
gtest_discover_tests(pelorix_report_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)

add_executable(pelorix_report_cli_tests report/report_cli_test.cpp)
target_link_libraries(pelorix_report_cli_tests PRIVATE pelorix_warnings nlohmann_json::nlohmann_json GTest::gtest
                      GTest::gtest_main)
target_include_directories(pelorix_report_cli_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(pelorix_report_cli_tests PRIVATE PELORIX_CLI_BINARY="$<TARGET_FILE:pelorix>"
                           PELORIX_CLI_SAMPLES="${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(pelorix_report_cli_tests pelorix)
gtest_discover_tests(pelorix_report_cli_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS cli)

add_test(NAME ReportBrowser.PagesRenderWithTheJsonNumbers
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/report/browser_check.py $<TARGET_FILE:pelorix>
                 ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/report_pages)
set_tests_properties(ReportBrowser.PagesRenderWithTheJsonNumbers PROPERTIES SKIP_RETURN_CODE 77 LABELS cli)
