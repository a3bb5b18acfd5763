# pelorix-demo: loads the shared library and prints the report of its built-in sample.
add_executable(pelorix-demo pelorix_demo.cpp)
add_dependencies(pelorix-demo Pelorix)
target_include_directories(pelorix-demo PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(pelorix-demo PRIVATE PELORIX_DEFAULT_LIBRARY="$<TARGET_FILE:Pelorix>")
target_link_libraries(pelorix-demo PRIVATE pelorix_warnings ${CMAKE_DL_LIBS})

# AGA 8 results of the demonstration gas, through the library's functions.
add_executable(pelorix-aga8-example aga8_example.cpp)
target_link_libraries(pelorix-aga8-example PRIVATE pelorix_core pelorix_warnings)
