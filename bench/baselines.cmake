# Extra sources and flags of individual benchmarks.

# bench_mmath_shapes: Bullet's mesh ray tests as a baseline, when the library is installed.
if(TARGET bench_mmath_shapes)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KG_BULLET QUIET IMPORTED_TARGET bullet)
  endif()
  if(KG_BULLET_FOUND)
    target_link_libraries(bench_mmath_shapes PRIVATE PkgConfig::KG_BULLET)
    target_compile_definitions(bench_mmath_shapes PRIVATE KG_BENCH_BULLET)
  else()
    message(STATUS "Bullet not found: bench_mmath_shapes runs without its Bullet baseline")
  endif()
endif()
