# Speed of the Python package beside the same work in C++ and in the command line, in one
# Google Benchmark program that embeds Debian's interpreter:
#   build/<preset>/bench/pelorix_python_bench
# and the Dask batch on a LocalCluster with one and with two workers:
#   PYTHONPATH=build/<preset>/python /usr/bin/python3 bench/python/dask_bench.py
if(NOT TARGET pelorix_python OR NOT TARGET pelorix_meter_runs)
  return()
endif()
find_package(pybind11 2.6 CONFIG REQUIRED)
if(NOT TARGET pybind11::embed)
  return()
endif()
add_executable(pelorix_python_bench python/python_bench.cpp)
target_link_libraries(pelorix_python_bench PRIVATE pybind11::embed pelorix_core pelorix_meter_runs
                      pelorix_warnings benchmark::benchmark)
target_include_directories(pelorix_python_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(pelorix_python_bench PRIVATE
  PELORIX_PYTHON_DIR="${PROJECT_BINARY_DIR}/python" PELORIX_CLI_BINARY="$<TARGET_FILE:pelorix>")
add_dependencies(pelorix_python_bench pelorix_python pelorix)
