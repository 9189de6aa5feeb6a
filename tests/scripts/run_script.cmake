# Runs one script with a throw-away store and compares its output with the .out file beside it.
# The first line of the script may carry the CLI options after "#!casesim".
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
file(STRINGS ${SCRIPT} first LIMIT_COUNT 1)
set(opts "")
if(first MATCHES "^#!casesim(.*)$")
  separate_arguments(opts UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
execute_process(COMMAND ${CASESIM} script --memory ${opts} ${SCRIPT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "casesim exited with ${rc}:\n${err}")
endif()
file(READ ${dir}/${name}.out expected)
if(NOT out STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${out}")
  message(FATAL_ERROR "output differs from ${name}.out; got:\n${out}")
endif()
