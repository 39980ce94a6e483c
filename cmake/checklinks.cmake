cmake_minimum_required(VERSION 3.25)
# Programs that stand below the device interfaces (the core's and the math library's tests, the
# world's and physics' tests, the physics scene runner) load no device library: none of the outside
# libraries of the platform's device interfaces shows in their ldd.
# LIBRARIES, when given, names the libraries to look for instead.
#   cmake "-DPROGRAMS=<a>;<b>" [-DLIBRARIES=<x>;<y>] -P cmake/checklinks.cmake
set(devices "libGL[.-]" "libGLX" "libOpenGL" "libEGL" "libSDL2" "libopenal" "libavformat" "libavcodec"
  "libswscale" "libavutil" "libpng")
if(LIBRARIES)
  set(devices ${LIBRARIES})
endif()
foreach(program ${PROGRAMS})
  execute_process(COMMAND ldd ${program} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed: ${err}")
  endif()
  foreach(lib ${devices})
    if(out MATCHES "${lib}")
      message(FATAL_ERROR "${program} loads a library it must not (${lib}):\n${out}")
    endif()
  endforeach()
endforeach()
