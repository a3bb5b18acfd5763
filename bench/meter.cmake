# Differential-pressure meter runs and solves beside the orifice road.
add_executable(pelorix_meter_bench Meter_bench.cpp)
target_include_directories(pelorix_meter_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pelorix_meter_bench PRIVATE pelorix_core pelorix_warnings benchmark::benchmark benchmark::benchmark_main)
