# The batch's output files against outputs recorded before: byte for byte, for one job and for
# several, from a file and from standard input to standard output.
#   cmake -DPELORIX=<program> -DSAMPLES=<tests/cli> -DWORK=<dir> -P batch_recorded.cmake
set(dir ${SAMPLES}/batch)
# name | input | expected output | options separated by blanks
set(cases
  "meter_runs|meter_runs.csv|meter_runs.expected.csv|"
  "meter_runs_us_cstar|meter_runs.csv|meter_runs_us_cstar.expected.csv|--units us --cstar"
  "spreadsheet|spreadsheet.csv|spreadsheet.expected.csv|"
  "gas_cr|gas_cr.csv|gas_cr.expected.csv|--atmospheric-pressure 0.1MPa"
  "bad_rows|../runs_bad_rows.csv|runs_bad_rows.expected.csv|")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 input)
  list(GET parts 2 expected)
  list(LENGTH parts n)
  set(options "")
  if(n GREATER 3)
    list(GET parts 3 options)
    separate_arguments(options UNIX_COMMAND "${options}")
  endif()
  foreach(jobs 1 7)
    set(out ${WORK}/${name}_${jobs}.csv)
    execute_process(COMMAND ${PELORIX} batch --input ${dir}/${input} --output ${out} --jobs ${jobs} ${options}
                    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out} ${dir}/${expected} RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      list(APPEND failures "${name} --jobs ${jobs} (exit ${rc})")
    endif()
  endforeach()
  set(out ${WORK}/${name}_stdin.csv)
  execute_process(COMMAND ${PELORIX} batch --input - --output - --jobs 3 ${options}
                  INPUT_FILE ${dir}/${input} OUTPUT_FILE ${out} ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out} ${dir}/${expected} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND failures "${name} from standard input")
  endif()
endforeach()

# The messages of the bad rows, in the order of the rows, for any number of jobs.
foreach(jobs 1 5)
  execute_process(COMMAND ${PELORIX} batch --input spreadsheet.csv --output ${WORK}/messages.csv --jobs ${jobs}
                  WORKING_DIRECTORY ${dir} OUTPUT_QUIET ERROR_FILE ${WORK}/messages_${jobs}.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/messages_${jobs}.txt ${dir}/spreadsheet.expected.err
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND failures "messages of spreadsheet.csv --jobs ${jobs}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "output differs from the recorded one: ${failures}")
endif()
