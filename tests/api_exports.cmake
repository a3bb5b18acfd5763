# Export table of pelorix_api: every function that the public headers declare (as the C
# compiler sees them), under its C name, and nothing else.
if(TARGET pelorix_api AND CMAKE_C_COMPILER_ID STREQUAL "GNU" AND NOT WIN32 AND NOT APPLE)
  list(JOIN PELORIX_PUBLIC_HEADERS "|" pelorix_api_test_headers)
  list(JOIN PELORIX_API_NOT_EXPORTED "|" pelorix_api_test_excluded)
  add_test(NAME PelorixApi.ExportsEveryDeclaredFunction
    COMMAND "${CMAKE_COMMAND}"
      "-DCC=${CMAKE_C_COMPILER}" "-DNM=${CMAKE_NM}" "-DLIBRARY=$<TARGET_FILE:pelorix_api>"
      "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DHEADERS=${pelorix_api_test_headers}"
      "-DEXCLUDED=${pelorix_api_test_excluded}" "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/api_exports"
      -P "${CMAKE_CURRENT_SOURCE_DIR}/api_exports_check.cmake")
endif()
