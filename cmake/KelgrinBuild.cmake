# Shared build settings and the helpers that define modules, tests and benchmarks.

set(KG_ROOT ${CMAKE_SOURCE_DIR})

# Include folders come with the libraries (kg_add_module, kg_add_platform), not from here.
add_library(kg_options INTERFACE)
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

# Include roots. Every module and platform interface gets roots of its own under the build tree,
# each holding only a link to one of its header folders, so that a target sees the headers of what
# it links and nothing above it. A root keeps the folder's path under the source tree
# (kginc/ccore/common/inc/ccore -> common/inc/ccore), so source paths in assertions read as before.
set(KG_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/kginc)
set_property(GLOBAL PROPERTY KG_BOUNDARY_LINES "")
set_property(GLOBAL PROPERTY KG_HEADER_FOLDERS "")

# kg_include_root(target folder path): target's PUBLIC root for the header folder at path, included
# as "folder/...".
function(kg_include_root target folder path)
  get_filename_component(parent ${path} DIRECTORY)
  set(root ${KG_INCLUDE_ROOTS}/${folder}/${parent})
  file(MAKE_DIRECTORY ${root})
  # A link to a folder that does not exist yet is harmless.
  file(CREATE_LINK ${KG_ROOT}/${path} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# kg_boundary(name FOLDERS own... SOURCES dir... DEPS lib...): records what the boundary check
# allows the files of a library: its own header folders and those of the libraries it links.
function(kg_boundary name)
  cmake_parse_arguments(B "" "" "FOLDERS;SOURCES;DEPS" ${ARGN})
  set(allowed ${B_FOLDERS})
  foreach(dep ${B_DEPS})
    get_property(dep_allowed GLOBAL PROPERTY KG_ALLOWED_${dep})
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY KG_ALLOWED_${name} ${allowed})
  set_property(GLOBAL APPEND PROPERTY KG_HEADER_FOLDERS ${B_FOLDERS})
  list(JOIN B_SOURCES "," sources)
  list(JOIN allowed "," folders)
  set_property(GLOBAL APPEND PROPERTY KG_BOUNDARY_LINES "${name}|${sources}|${folders}")
endfunction()

# kg_sources(out dir...): every .cpp under the folders that exist.
function(kg_sources out)
  set(srcs)
  foreach(d ${ARGN})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${KG_ROOT}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# kg_add_platform(interface [LIBS lib...] [DEPS platform_lib...]): the static library
# platform_<interface> from platform/src/<interface>, with the root of platform/inc/<interface>.
# LIBS are the outside libraries of that interface alone (EGL/GL, OpenAL, SDL2, FFmpeg).
function(kg_add_platform iface)
  cmake_parse_arguments(P "" "" "LIBS;DEPS" ${ARGN})
  set(name platform_${iface})
  kg_sources(srcs platform/src/${iface})
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC kg_engine_options ${P_DEPS} PRIVATE ${P_LIBS})
  kg_include_root(${name} ${iface} platform/inc/${iface})
  kg_boundary(${name} FOLDERS ${iface} SOURCES platform/inc/${iface} platform/src/${iface} DEPS ${P_DEPS})
endfunction()

# kg_add_module(name DIRS dir... DEPS lib...): one static library from every .cpp under DIRS, with
# the roots of common/inc/<name> and pc/inc/<name>. DEPS are modules and platform interfaces below.
function(kg_add_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  kg_sources(srcs ${M_DIRS})
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC kg_engine_options ${M_DEPS})
  kg_include_root(${name} ${name} common/inc/${name})
  kg_include_root(${name} ${name} pc/inc/${name})
  kg_boundary(${name} FOLDERS ${name} SOURCES common/inc/${name} pc/inc/${name} ${M_DIRS} DEPS ${M_DEPS})
endfunction()

# kg_write_boundaries(file): the table that cmake/checkboundaries.cmake reads, one library a line.
function(kg_write_boundaries file)
  get_property(lines GLOBAL PROPERTY KG_BOUNDARY_LINES)
  get_property(folders GLOBAL PROPERTY KG_HEADER_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  set(text "set(KG_HEADER_FOLDERS \"${folders}\")\n")
  foreach(line ${lines})
    string(APPEND text "list(APPEND KG_LIBRARIES \"${line}\")\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# kg_add_test_module(module DEPS lib... [STARTUP CORE|ENGINE|GAMECORE] [FILES dir/pattern]): one
# GoogleTest binary kg_tests_<module> from
# tests/<module>/*.cpp. With STARTUP its main runs the start-up lists of the core and of the modules
# up to the one named before the tests, as the program does before WinMain.
# FILES dir/pattern takes the sources from elsewhere (the platform interfaces share tests/platform).
# LAUNCHER script runs every test through the script (which exits 77 to skip).
function(kg_add_test_module module)
  cmake_parse_arguments(T "" "STARTUP;FILES;LAUNCHER" "DEPS" ${ARGN})
  if(NOT T_FILES)
    set(T_FILES ${module}/*.cpp)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${KG_ROOT}/tests/${T_FILES})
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
    PROPERTIES ENVIRONMENT "KG_TEST_RUN=1" LABELS ${module} SKIP_RETURN_CODE 77)
  # The whole binary in one process, shuffled, under three seeds: state that one test leaves for
  # another shows where it lives. Labelled "whole", which only the test preset "whole" runs.
  foreach(seed 1 2 3)
    add_test(NAME whole.kg_tests_${module}.seed${seed}
      COMMAND kg_tests_${module} --gtest_shuffle --gtest_random_seed=${seed})
    set_tests_properties(whole.kg_tests_${module}.seed${seed} PROPERTIES
      ENVIRONMENT "KG_TEST_RUN=1" LABELS whole SKIP_RETURN_CODE 77 TIMEOUT 3000)
  endforeach()
endfunction()

# kg_add_bench(file DEPS lib...): one Google Benchmark binary.
function(kg_add_bench file)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  get_filename_component(n ${file} NAME_WE)
  add_executable(bench_${n} ${file})
  target_link_libraries(bench_${n} PRIVATE kg_options ${B_DEPS} benchmark::benchmark)
endfunction()
