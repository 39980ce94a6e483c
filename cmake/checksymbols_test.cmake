cmake_minimum_required(VERSION 3.25)
# The link check's own test: a call planted in a game-core file of the script runtime to a function
# that only the game defines fails the check, which names the file and the function.
#   cmake -DTABLE=<kg_layer_archives.cmake> -DCXX=<compiler> -DAR=<ar> -DSCRATCH=<dir> -P checksymbols_test.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
include(${TABLE})

# The planted call, compiled as the object of a script-runtime file.
file(WRITE ${SCRATCH}/gcconstant.cpp
  "class gcControllerInput {\npublic:\n    static float Sample(int kind, int item, int controller);\n};\n"
  "float kgPlantedUpwardCall() { return gcControllerInput::Sample(0, 0, 0); }\n")
execute_process(COMMAND ${CXX} -c ${SCRATCH}/gcconstant.cpp -o ${SCRATCH}/gcconstant.cpp.o RESULT_VARIABLE result
                ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the planted file did not compile: ${err}")
endif()

# A copy of the script runtime's archive with the planted object, in a table of its own.
set(table "")
foreach(entry ${KG_LAYER_ARCHIVES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 archive)
  if(name STREQUAL "gcscript")
    file(COPY_FILE ${archive} ${SCRATCH}/libgcscript.a)
    execute_process(COMMAND ${AR} q ${SCRATCH}/libgcscript.a ${SCRATCH}/gcconstant.cpp.o RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${AR} could not add the planted object")
    endif()
    string(REPLACE "${archive}" "${SCRATCH}/libgcscript.a" entry "${entry}")
  endif()
  string(APPEND table "list(APPEND KG_LAYER_ARCHIVES \"${entry}\")\n")
endforeach()
file(WRITE ${SCRATCH}/table.cmake "${table}")

execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${SCRATCH}/table.cmake -P ${CMAKE_CURRENT_LIST_DIR}/checksymbols.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed with a call from gcconstant.cpp up into the game")
endif()
string(FIND "${out}${err}" "gcscript (gcconstant.cpp.o) takes gcControllerInput::Sample(int, int, int) from gcgame" at)
if(at LESS 0)
  message(FATAL_ERROR "the check did not name gcconstant.cpp and the call:\n${out}${err}")
endif()
