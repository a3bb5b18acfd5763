# Exact real-gas properties, exact critical flow function and the method-choosing entry points.
add_executable(pelorix_exact_tests Exact_test.cpp CritUpstream_test.cpp ThroatAlongIsentrope_test.cpp ExactState_test.cpp Arrays_test.cpp)
target_include_directories(pelorix_exact_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(pelorix_exact_tests PRIVATE PELORIX_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
target_link_libraries(pelorix_exact_tests PRIVATE pelorix_core pelorix_warnings GTest::gtest GTest::gtest_main)
gtest_discover_tests(pelorix_exact_tests DISCOVERY_TIMEOUT 60)
