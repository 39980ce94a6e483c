# Runs the program with ARGS and checks its exit code and that its log holds each text of EXPECT.
# cmake -DPROGRAM=<path> -DARGS=<a;b> -DEXIT_CODE=<n> -DEXPECT=<text> -P kelgrin_run_test.cmake
# D3D9_FAIL: the stand-in's failure list, entries separated by commas (a semicolon cannot pass).
if(DEFINED D3D9_FAIL)
  string(REPLACE "," ";" failures "${D3D9_FAIL}")
  set(ENV{KG_D3D9_FAIL} "${failures}")
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 30)
foreach(text IN LISTS EXPECT)
  string(FIND "${out}${err}" "${text}" at)
  if(NOT code STREQUAL "${EXIT_CODE}" OR at EQUAL -1)
    message(FATAL_ERROR "exit code ${code} (expected ${EXIT_CODE}); wanted \"${text}\" in:\n${out}${err}")
  endif()
endforeach()
