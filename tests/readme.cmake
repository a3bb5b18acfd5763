# Every ```c block of README.md is a complete program: it is compiled as C against
# pelorix_core and run as a test, so the examples cannot drift from the library; a ```cpp
# (or ```c++) block likewise as C++. Blocks of other languages are left alone.
# The blocks are extracted when the project is configured; a change of README.md makes the
# next build configure again.
set(pelorix_readme "${PROJECT_SOURCE_DIR}/README.md")
set(pelorix_readme_dir "${CMAKE_CURRENT_BINARY_DIR}/readme")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pelorix_readme}")

file(READ "${pelorix_readme}" pelorix_readme_rest)
string(PREPEND pelorix_readme_rest "\n")
set(pelorix_readme_count 0)
while(TRUE)
  # Opening fence: a line that starts with ``` followed by the language tag.
  string(FIND "${pelorix_readme_rest}" "\n```" pelorix_readme_open)
  if(pelorix_readme_open EQUAL -1)
    break()
  endif()
  math(EXPR pelorix_readme_open "${pelorix_readme_open} + 4")
  string(SUBSTRING "${pelorix_readme_rest}" ${pelorix_readme_open} -1 pelorix_readme_rest)
  string(FIND "${pelorix_readme_rest}" "\n" pelorix_readme_eol)
  if(pelorix_readme_eol EQUAL -1)
    message(FATAL_ERROR "README.md: a code block is not closed")
  endif()
  string(SUBSTRING "${pelorix_readme_rest}" 0 ${pelorix_readme_eol} pelorix_readme_tag)
  string(STRIP "${pelorix_readme_tag}" pelorix_readme_tag)
  string(SUBSTRING "${pelorix_readme_rest}" ${pelorix_readme_eol} -1 pelorix_readme_rest)

  # Closing fence: the next line that starts with ```.
  string(FIND "${pelorix_readme_rest}" "\n```" pelorix_readme_close)
  if(pelorix_readme_close EQUAL -1)
    message(FATAL_ERROR "README.md: a ```${pelorix_readme_tag} block is not closed")
  endif()
  # The code runs from after the newline that ends the tag line up to and including the
  # newline before the closing fence.
  string(SUBSTRING "${pelorix_readme_rest}" 1 ${pelorix_readme_close} pelorix_readme_code)
  math(EXPR pelorix_readme_after "${pelorix_readme_close} + 4")
  string(SUBSTRING "${pelorix_readme_rest}" ${pelorix_readme_after} -1 pelorix_readme_rest)

  if(pelorix_readme_tag STREQUAL "c")
    set(pelorix_readme_ext c)
  elseif(pelorix_readme_tag STREQUAL "cpp" OR pelorix_readme_tag STREQUAL "c++")
    set(pelorix_readme_ext cpp)
  else()
    continue()
  endif()

  math(EXPR pelorix_readme_count "${pelorix_readme_count} + 1")
  set(name readme_example_${pelorix_readme_count})
  set(source "${pelorix_readme_dir}/${name}.${pelorix_readme_ext}")
  # Written through a copy that changes only with the text, so an unchanged example is not
  # recompiled.
  file(WRITE "${source}.in" "${pelorix_readme_code}")
  configure_file("${source}.in" "${source}" COPYONLY)
  add_executable(${name} "${source}")
  set_target_properties(${name} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_link_libraries(${name} PRIVATE pelorix_core pelorix_warnings)
  add_test(NAME Readme.Example${pelorix_readme_count} COMMAND ${name})
endwhile()

if(pelorix_readme_count EQUAL 0)
  message(FATAL_ERROR "README.md has no ```c example")
endif()
