# Export table of the shared library: PelorixCal and Test, nothing else.
if(NOT WIN32 AND NOT APPLE)
  add_executable(pelorix_exports_test exports_test.cpp)
  add_dependencies(pelorix_exports_test Pelorix)
  target_compile_definitions(pelorix_exports_test PRIVATE
    PELORIX_SHARED_LIBRARY="$<TARGET_FILE:Pelorix>"
    PELORIX_NM="${CMAKE_NM}")
  target_link_libraries(pelorix_exports_test PRIVATE pelorix_warnings GTest::gtest GTest::gtest_main
                        ${CMAKE_DL_LIBS})
  gtest_discover_tests(pelorix_exports_test DISCOVERY_TIMEOUT 60)
endif()

# The demonstration program loads the library and shows the report in UTF-8.
if(TARGET pelorix-demo AND NOT WIN32)
  add_test(NAME PelorixDemo.Utf8Report COMMAND pelorix-demo --utf8)
  set_tests_properties(PelorixDemo.Utf8Report PROPERTIES
    PASS_REGULAR_EXPRESSION "管道内径: 259\\.37 mm\n管道材质: 2\n孔板直径: 150\\.24 mm")
endif()
