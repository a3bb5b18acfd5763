# GERG-2008 beside exact DETAIL, and the parts of its cost.
add_executable(pelorix_gerg2008_bench Gerg2008_bench.cpp)
target_include_directories(pelorix_gerg2008_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(pelorix_gerg2008_bench PRIVATE pelorix_core pelorix_warnings benchmark::benchmark benchmark::benchmark_main)
