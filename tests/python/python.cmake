# pytest suite of the Python package, one test a file, run by Debian's interpreter on the
# package of the build tree.
if(NOT TARGET pelorix_python)
  return()
endif()
set(pelorix_pytest_env
  "PYTHONPATH=${PROJECT_BINARY_DIR}/python"
  "PYTHONDONTWRITEBYTECODE=1"
  "PELORIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "PELORIX_CLI=$<TARGET_FILE:pelorix>"
  "PELORIX_API_LIBRARY=$<TARGET_FILE:pelorix_api>")
if(PELORIX_BUILD_BENCH)  # the generator of meter runs is built with the benchmarks
  list(APPEND pelorix_pytest_env "PELORIX_METER_RUNS=$<TARGET_FILE:pelorix-meter-runs>")
endif()
file(GLOB pelorix_pytest_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/test_*.py")
foreach(file IN LISTS pelorix_pytest_files)
  get_filename_component(name "${file}" NAME_WE)
  string(REGEX REPLACE "^test_" "" name "${name}")
  add_test(NAME Python.${name}
    COMMAND "${PELORIX_PYTHON}" -m pytest -q -p no:cacheprovider "${file}")
  set_tests_properties(Python.${name} PROPERTIES ENVIRONMENT "${pelorix_pytest_env}" LABELS python)
endforeach()
