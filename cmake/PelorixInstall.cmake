# Installation rules and package files.
#
#   include/pelorix/            public headers (NGCal.h, Detail.h, Therm.h, FlowCal.h, dll.h, RangeCheck.h,
#                               GasQuality.h, FlowUncertainty.h, InputCheck.h)
#   lib/libpelorix_core.a       every function of the headers          -> Pelorix::core
#   lib/libPelorix.so.*         shared library, exports PelorixCal, Test -> Pelorix::Pelorix
#   lib/libpelorix_api.so.*     shared library, exports every function  -> Pelorix::api
#   bin/pelorix-demo, pelorix   the tools, when they are built
#   lib/cmake/Pelorix/          CMake package (find_package(Pelorix))
#   lib/pkgconfig/pelorix.pc    pkg-config file for the static library
#   lib/pkgconfig/pelorix-api.pc  pkg-config file for the full-API shared library

option(PELORIX_INSTALL "Generate the install rules" ${PELORIX_TOP_LEVEL})
if(NOT PELORIX_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

set(PELORIX_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Pelorix"
    CACHE STRING "Installation directory of the CMake package files, relative to the prefix")
set(PELORIX_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    CACHE STRING "Installation directory of pelorix.pc, relative to the prefix")

# Exported as Pelorix::core and Pelorix::Pelorix, the names of the in-tree aliases.
set_target_properties(pelorix_core PROPERTIES EXPORT_NAME core)
set_target_properties(Pelorix PROPERTIES EXPORT_NAME Pelorix)
set_target_properties(pelorix_api PROPERTIES EXPORT_NAME api)

install(FILES ${PELORIX_PUBLIC_HEADERS}
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/pelorix"
        COMPONENT Development)

install(TARGETS pelorix_core Pelorix pelorix_api
        EXPORT PelorixTargets
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime
                NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development)

# An installed tool finds the shared library of its own prefix through its run path.
file(RELATIVE_PATH pelorix_bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
if(APPLE)
  set(pelorix_tool_rpath "@loader_path/${pelorix_bin_to_lib}")
elseif(UNIX)
  set(pelorix_tool_rpath "$ORIGIN/${pelorix_bin_to_lib}")
else()
  set(pelorix_tool_rpath "")
endif()

# pelorix-demo of the build tree loads the shared library by its absolute path in the build
# tree (which also works under the sanitizers, whose dlopen ignores the caller's run path).
# The installed program is a second build of the same sources without that path, so that it
# loads the library by its soname from its own prefix.
set(pelorix_installed_tools pelorix)
if(TARGET pelorix-demo AND UNIX)
  get_target_property(demo_dir pelorix-demo SOURCE_DIR)
  get_target_property(demo_sources pelorix-demo SOURCES)
  list(TRANSFORM demo_sources PREPEND "${demo_dir}/" REGEX "^[^/$]")
  add_executable(pelorix-demo-installed ${demo_sources})
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_OPTIONS LINK_LIBRARIES LINK_OPTIONS)
    get_target_property(value pelorix-demo ${property})
    if(value)
      set_property(TARGET pelorix-demo-installed PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(demo_definitions pelorix-demo COMPILE_DEFINITIONS)
  if(demo_definitions)
    list(FILTER demo_definitions EXCLUDE REGEX "^PELORIX_DEFAULT_LIBRARY=")
    set_property(TARGET pelorix-demo-installed PROPERTY COMPILE_DEFINITIONS "${demo_definitions}")
  endif()
  add_dependencies(pelorix-demo-installed Pelorix)
  set_target_properties(pelorix-demo-installed PROPERTIES
    OUTPUT_NAME pelorix-demo
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/installed-tools")
  list(APPEND pelorix_installed_tools pelorix-demo-installed)
elseif(TARGET pelorix-demo)
  list(APPEND pelorix_installed_tools pelorix-demo)
endif()
foreach(tool IN LISTS pelorix_installed_tools)
  if(TARGET ${tool})
    set_target_properties(${tool} PROPERTIES INSTALL_RPATH "${pelorix_tool_rpath}")
    install(TARGETS ${tool} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
  endif()
endforeach()

# The libraries are written in C++: a program linked by the C compiler driver needs the C++
# runtime on its link line, that is the C++ compiler's implicit libraries that the C compiler
# does not add (libstdc++ and libm with GCC).
set(PELORIX_CXX_RUNTIME "")
foreach(lib IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(NOT lib IN_LIST CMAKE_C_IMPLICIT_LINK_LIBRARIES AND NOT lib IN_LIST PELORIX_CXX_RUNTIME)
    list(APPEND PELORIX_CXX_RUNTIME ${lib})
  endif()
endforeach()

install(EXPORT PelorixTargets
        NAMESPACE Pelorix::
        DESTINATION "${PELORIX_INSTALL_CMAKEDIR}"
        COMPONENT Development)

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/PelorixConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/PelorixConfig.cmake"
  INSTALL_DESTINATION "${PELORIX_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/PelorixConfigVersion.cmake"
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/PelorixConfig.cmake"
              "${PROJECT_BINARY_DIR}/PelorixConfigVersion.cmake"
        DESTINATION "${PELORIX_INSTALL_CMAKEDIR}"
        COMPONENT Development)

# pkg-config: the static library with the C++ runtime, the maths and the thread library.
set(pelorix_pc_libs ${PELORIX_CXX_RUNTIME})
if(NOT WIN32 AND NOT m IN_LIST pelorix_pc_libs)
  list(APPEND pelorix_pc_libs m)
endif()
set(PELORIX_PC_LIBS "")
foreach(lib IN LISTS pelorix_pc_libs)
  if(lib MATCHES "^-" OR IS_ABSOLUTE "${lib}")
    string(APPEND PELORIX_PC_LIBS " ${lib}")
  else()
    string(APPEND PELORIX_PC_LIBS " -l${lib}")
  endif()
endforeach()
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND PELORIX_PC_LIBS " ${CMAKE_THREAD_LIBS_INIT}")
endif()

# The prefix is found from the file's own place, so the file stays right after
# `cmake --install --prefix` to another directory or a move of the whole tree.
if(IS_ABSOLUTE "${PELORIX_INSTALL_PKGCONFIGDIR}")
  set(PELORIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pelorix_pc_up "/prefix/${PELORIX_INSTALL_PKGCONFIGDIR}" "/prefix")
  string(REGEX REPLACE "/$" "" pelorix_pc_up "${pelorix_pc_up}")
  set(PELORIX_PC_PREFIX "\${pcfiledir}/${pelorix_pc_up}")
endif()
# Absolute install directories are kept as they are; relative ones hang below ${prefix}.
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(PELORIX_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(PELORIX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/pelorix.pc.in" "${PROJECT_BINARY_DIR}/pelorix.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/pelorix.pc"
        DESTINATION "${PELORIX_INSTALL_PKGCONFIGDIR}"
        COMPONENT Development)

# pkg-config for the full-API shared library: it carries its own dependencies.
configure_file("${CMAKE_CURRENT_LIST_DIR}/pelorix-api.pc.in" "${PROJECT_BINARY_DIR}/pelorix-api.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/pelorix-api.pc"
        DESTINATION "${PELORIX_INSTALL_PKGCONFIGDIR}"
        COMPONENT Development)
