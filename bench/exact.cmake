# Exact properties, exact C* and the orifice road without the search.
add_executable(pelorix_exact_bench Exact_bench.cpp Arrays_bench.cpp)
target_include_directories(pelorix_exact_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(pelorix_exact_bench PRIVATE pelorix_core pelorix_warnings benchmark::benchmark benchmark::benchmark_main)
