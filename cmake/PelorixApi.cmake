# Shared library with the whole C interface, pelorix_api (Pelorix::api): every function that the
# public headers declare, exported under its C name, and nothing else. The export list is read
# from the headers of PELORIX_PUBLIC_HEADERS at build time (cmake/PelorixExports.cmake), so a
# function added to a public header is exported without further change; a new header joins
# with its line in PELORIX_PUBLIC_HEADERS. On ELF platforms a version script keeps the listed
# names global and makes every other symbol local; on Windows a generated module-definition
# file lists them. The demonstration library Pelorix keeps its two names.

# Functions of the headers that are not exported: the dynamic-library entry, which the loader
# reaches through the image header.
set(PELORIX_API_NOT_EXPORTED DllMain)

set(pelorix_api_dir "${PROJECT_BINARY_DIR}/api")
set(PELORIX_API_EXPORT_LIST "${pelorix_api_dir}/exports.txt")
set(pelorix_api_map "${pelorix_api_dir}/pelorix_api.map")
set(pelorix_api_def "${pelorix_api_dir}/pelorix_api.def")
set(pelorix_api_headers "")
foreach(header IN LISTS PELORIX_PUBLIC_HEADERS)
  list(APPEND pelorix_api_headers "${PROJECT_SOURCE_DIR}/${header}")
endforeach()
list(JOIN pelorix_api_headers "|" pelorix_api_header_arg)
list(JOIN PELORIX_API_NOT_EXPORTED "|" pelorix_api_exclude_arg)
add_custom_command(
  OUTPUT "${PELORIX_API_EXPORT_LIST}" "${pelorix_api_map}" "${pelorix_api_def}"
  COMMAND "${CMAKE_COMMAND}" "-DHEADERS=${pelorix_api_header_arg}" "-DEXCLUDE=${pelorix_api_exclude_arg}"
          -DLIBRARY=pelorix_api "-DOUT_LIST=${PELORIX_API_EXPORT_LIST}" "-DOUT_MAP=${pelorix_api_map}"
          "-DOUT_DEF=${pelorix_api_def}" -P "${PROJECT_SOURCE_DIR}/cmake/PelorixExports.cmake"
  DEPENDS ${pelorix_api_headers} "${PROJECT_SOURCE_DIR}/cmake/PelorixExports.cmake"
  COMMENT "Export list of pelorix_api from the public headers"
  VERBATIM)
add_custom_target(pelorix_api_exports
  DEPENDS "${PELORIX_API_EXPORT_LIST}" "${pelorix_api_map}" "${pelorix_api_def}")

add_library(pelorix_api SHARED ${PELORIX_SOURCES})
add_library(Pelorix::api ALIAS pelorix_api)
add_dependencies(pelorix_api pelorix_api_exports)
target_include_directories(pelorix_api PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/pelorix>)
target_compile_definitions(pelorix_api PRIVATE PELORIX_BUILDING_LIBRARY)
target_link_libraries(pelorix_api PRIVATE $<BUILD_INTERFACE:pelorix_warnings> Threads::Threads)
if(NOT WIN32)
  target_link_libraries(pelorix_api PRIVATE m)
endif()
set_target_properties(pelorix_api PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
if(WIN32)
  set_source_files_properties("${pelorix_api_def}" PROPERTIES GENERATED TRUE)
  target_sources(pelorix_api PRIVATE "${pelorix_api_def}")
  set_target_properties(pelorix_api PROPERTIES PREFIX "")  # pelorix_api.dll, also with MinGW
elseif(APPLE)
  message(STATUS "pelorix_api: no export list on this platform; every global symbol is exported")
else()
  target_link_options(pelorix_api PRIVATE "LINKER:--version-script=${pelorix_api_map}")
  set_property(TARGET pelorix_api APPEND PROPERTY LINK_DEPENDS "${pelorix_api_map}")
endif()
