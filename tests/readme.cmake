# Every ```c block of README.md is a complete program: it is compiled as C against
# pelorix_core and run as a test, so the examples cannot drift from the library.
# The blocks are extracted when the project is configured; a change of README.md makes the
# next build configure again.
set(pelorix_readme "${PROJECT_SOURCE_DIR}/README.md")
set(pelorix_readme_dir "${CMAKE_CURRENT_BINARY_DIR}/readme")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pelorix_readme}")

file(READ "${pelorix_readme}" pelorix_readme_rest)
string(PREPEND pelorix_readme_rest "\n")
set(pelorix_readme_count 0)
while(TRUE)
  string(FIND "${pelorix_readme_rest}" "\n```c\n" pelorix_readme_start)
  if(pelorix_readme_start EQUAL -1)
    break()
  endif()
  math(EXPR pelorix_readme_start "${pelorix_readme_start} + 6")
  string(SUBSTRING "${pelorix_readme_rest}" ${pelorix_readme_start} -1 pelorix_readme_rest)
  string(FIND "${pelorix_readme_rest}" "\n```" pelorix_readme_end)
  if(pelorix_readme_end EQUAL -1)
    message(FATAL_ERROR "README.md: a ```c block is not closed")
  endif()
  math(EXPR pelorix_readme_end "${pelorix_readme_end} + 1")
  string(SUBSTRING "${pelorix_readme_rest}" 0 ${pelorix_readme_end} pelorix_readme_code)
  string(SUBSTRING "${pelorix_readme_rest}" ${pelorix_readme_end} -1 pelorix_readme_rest)

  math(EXPR pelorix_readme_count "${pelorix_readme_count} + 1")
  set(name readme_example_${pelorix_readme_count})
  # Written through a copy that changes only with the text, so an unchanged example is not
  # recompiled.
  file(WRITE "${pelorix_readme_dir}/${name}.c.in" "${pelorix_readme_code}")
  configure_file("${pelorix_readme_dir}/${name}.c.in" "${pelorix_readme_dir}/${name}.c" COPYONLY)
  add_executable(${name} "${pelorix_readme_dir}/${name}.c")
  set_target_properties(${name} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_link_libraries(${name} PRIVATE pelorix_core pelorix_warnings)
  add_test(NAME Readme.Example${pelorix_readme_count} COMMAND ${name})
endwhile()

if(pelorix_readme_count EQUAL 0)
  message(FATAL_ERROR "README.md has no ```c example")
endif()
