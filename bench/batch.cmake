# Throughput of `pelorix batch`: a generator of realistic meter runs, a benchmark that runs
# the built program on 10000 of them with one job and with one job per core, and one of a
# single row inside the process (pelorix_row_bench).
#   build/<preset>/bench/pelorix-meter-runs 10000 > runs.csv
#   build/<preset>/bench/pelorix_batch_bench
if(NOT TARGET pelorix)
  return()
endif()

add_library(pelorix_meter_runs STATIC batch/meter_runs.cpp)
target_include_directories(pelorix_meter_runs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/batch)
target_link_libraries(pelorix_meter_runs PRIVATE pelorix_warnings)

add_executable(pelorix-meter-runs batch/gen_runs.cpp)
target_link_libraries(pelorix-meter-runs PRIVATE pelorix_meter_runs pelorix_warnings)

add_executable(pelorix_batch_bench batch/batch_bench.cpp)
target_link_libraries(pelorix_batch_bench PRIVATE pelorix_meter_runs pelorix_warnings benchmark::benchmark)
target_compile_definitions(pelorix_batch_bench PRIVATE PELORIX_CLI_BINARY="$<TARGET_FILE:pelorix>")
add_dependencies(pelorix_batch_bench pelorix)

# The row layer in the process: a whole row and the layer's own share, new and repeated inputs.
add_executable(pelorix_row_bench batch/row_bench.cpp)
target_link_libraries(pelorix_row_bench PRIVATE pelorix_cli_core pelorix_meter_runs pelorix_warnings benchmark::benchmark)
