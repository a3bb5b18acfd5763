# Until the demonstration report exists: AGA 8 results of the demonstration gas.
add_executable(pelorix-demo aga8_example.cpp)
target_link_libraries(pelorix-demo PRIVATE pelorix_core pelorix_warnings)
