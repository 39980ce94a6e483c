# The fuzz targets that read records have seeds: cmake -DROOT=<source root> -P checkfuzzcorpus.cmake.
# A target reads records when it puts its input into an object file (WriteFuzzObjectFile or
# WriteFuzzRecordFile) or says so in a line "// Reads records" (a target that writes its files its
# own way). Such a target needs at least one seed in tests/fuzz/corpus/<name>, written by the
# classes' own Write (tools/fuzzseeds); one that cannot have any says why in a line
# "// No seeds: <why>". Every target missing its seeds is named.
file(GLOB targets ${ROOT}/tests/fuzz/*.cpp)
set(missing "")
set(readers 0)
foreach(f ${targets})
  get_filename_component(n ${f} NAME_WE)
  file(READ ${f} text)
  if(NOT text MATCHES "WriteFuzzObjectFile|WriteFuzzRecordFile|\n// Reads records")
    continue()
  endif()
  math(EXPR readers "${readers} + 1")
  if(text MATCHES "\n// No seeds: [^\n]+")
    continue()
  endif()
  file(GLOB seeds ${ROOT}/tests/fuzz/corpus/${n}/*)
  if(NOT seeds)
    list(APPEND missing ${n})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " names)
  message(FATAL_ERROR "Fuzz targets that read records without seeds in tests/fuzz/corpus: ${names}")
endif()
message(STATUS "${readers} record-reading fuzz targets, each with seeds")
