cmake_minimum_required(VERSION 3.25)
# The boundary check's own test, on a scratch copy of the tree: an engine header included from a
# core file, a platform interface that the core does not link, a renderer header included from a
# physics file and a game-core header included from a game-core library below it, each fail the
# check by name.
#   cmake -DROOT=<tree> -DTABLE=<kg_boundaries.cmake> -DSCRATCH=<dir> -P checkboundaries_test.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
foreach(top common dtw pc platform)
  if(EXISTS ${ROOT}/${top})
    file(COPY ${ROOT}/${top} DESTINATION ${SCRATCH})
  endif()
endforeach()

# An interface library that nothing links yet.
file(READ ${TABLE} table)
string(APPEND table "list(APPEND KG_HEADER_FOLDERS scratchdev)\n")
string(APPEND table "list(APPEND KG_LIBRARIES \"platform_scratchdev|platform/inc/scratchdev|scratchdev\")\n")
file(WRITE ${SCRATCH}/table.cmake "${table}")

function(expect_check_fails file include)
  file(APPEND ${SCRATCH}/${file} "#include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -DTABLE=${SCRATCH}/table.cmake
                  -P ${CMAKE_CURRENT_LIST_DIR}/checkboundaries.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passed with ${include} in ${file}")
  endif()
  string(FIND "${out}${err}" "${file}: #include \"${include}\"" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not name ${file} and ${include}:\n${out}${err}")
  endif()
endfunction()

expect_check_fails(common/src/ccore/cnamed.cpp eengine/eworld/emovement.h)
expect_check_fails(common/inc/ccore/cbase.h scratchdev/device.h)
expect_check_fails(common/src/eengine/ephysics/eshape.cpp eengine/erender/evideo.h)
expect_check_fails(common/src/gcgamecore/gcscript/gcconstant.cpp gcgamecore/gcgame/gcgame.h)
