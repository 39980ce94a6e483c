# Shared build settings and the helpers that define modules, tests and benchmarks.

set(KG_ROOT ${CMAKE_SOURCE_DIR})

add_library(kg_options INTERFACE)
target_include_directories(kg_options INTERFACE
  ${KG_ROOT}/common/inc ${KG_ROOT}/pc/inc ${KG_ROOT}/platform/inc)
target_compile_options(kg_options INTERFACE
  -Wall -Wextra
  # Source paths in assertions and allocation tags are root-relative.
  -ffile-prefix-map=${KG_ROOT}/=)
target_compile_definitions(kg_options INTERFACE
  $<$<CONFIG:Debug>:KG_DEBUG>
  $<$<CONFIG:Release>:KG_RELEASE>
  $<$<CONFIG:Final>:KG_FINAL>)

# Final: optimised, assertions and reports compiled out.
set(CMAKE_CXX_FLAGS_FINAL "-O2" CACHE STRING "Final configuration flags" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_FINAL "" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g" CACHE STRING "Release keeps assertions" FORCE)

if(KG_SANITIZE)
  target_compile_options(kg_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(kg_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(kg_options INTERFACE KG_SANITIZE)
endif()
if(KG_TSAN)
  target_compile_options(kg_options INTERFACE -fsanitize=thread)
  target_link_options(kg_options INTERFACE -fsanitize=thread)
  target_compile_definitions(kg_options INTERFACE KG_TSAN)
endif()

# The engine's own code throws no exceptions.
add_library(kg_engine_options INTERFACE)
target_link_libraries(kg_engine_options INTERFACE kg_options)
target_compile_options(kg_engine_options INTERFACE -fno-exceptions)

# kg_add_module(name DIRS dir... DEPS lib...): one static library from every .cpp under DIRS.
function(kg_add_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${KG_ROOT}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC kg_engine_options ${M_DEPS})
endfunction()

# kg_add_test_module(module DEPS lib... [STARTUP CORE|ENGINE|GAMECORE] [LAUNCHER script]): one
# GoogleTest binary from tests/<module>/*.cpp. With STARTUP its main runs the start-up lists of the
# core and of the modules up to the one named before the tests, as the program does before WinMain.
# With LAUNCHER every test runs through the script (which exits 77 to skip).
function(kg_add_test_module module)
  cmake_parse_arguments(T "" "STARTUP;LAUNCHER" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${KG_ROOT}/tests/${module}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(T_STARTUP)
    add_executable(kg_tests_${module} ${srcs} ${KG_ROOT}/tests/support/testmain.cpp)
    target_compile_definitions(kg_tests_${module} PRIVATE KG_TEST_STARTUP_${T_STARTUP})
    set(main GTest::gtest)
  else()
    add_executable(kg_tests_${module} ${srcs})
    set(main GTest::gtest_main)
  endif()
  target_include_directories(kg_tests_${module} PRIVATE ${KG_ROOT}/tests)
  target_link_libraries(kg_tests_${module} PRIVATE kg_options ${T_DEPS} GTest::gmock ${main})
  if(T_LAUNCHER)
    set_property(TARGET kg_tests_${module} PROPERTY CROSSCOMPILING_EMULATOR ${T_LAUNCHER})
  endif()
  gtest_discover_tests(kg_tests_${module} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KG_TEST_RUN=1" SKIP_RETURN_CODE 77)
endfunction()

# kg_add_bench(file DEPS lib...): one Google Benchmark binary.
function(kg_add_bench file)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  get_filename_component(n ${file} NAME_WE)
  add_executable(bench_${n} ${file})
  target_link_libraries(bench_${n} PRIVATE kg_options ${B_DEPS} benchmark::benchmark)
endfunction()
