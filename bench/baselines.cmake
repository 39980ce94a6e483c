# Extra sources and flags of individual benchmarks.

# bench_mmath_types: the math kernels' scalar fallback also timed as plain scalar code.
if(TARGET bench_mmath_types)
  set(plain ${CMAKE_CURRENT_SOURCE_DIR}/mmath/types_plain_scalar.cpp)
  target_sources(bench_mmath_types PRIVATE ${plain})
  target_include_directories(bench_mmath_types PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${plain} PROPERTIES COMPILE_OPTIONS "-fno-tree-vectorize;-fno-tree-slp-vectorize")
  else()
    set_source_files_properties(${plain} PROPERTIES COMPILE_OPTIONS "-fno-vectorize;-fno-slp-vectorize")
  endif()
endif()
