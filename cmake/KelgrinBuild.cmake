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

# Line tables only (KG_DEBUG_INFO=lines): sanitizer reports, backtraces and the profiler still name
# function, file and line, but a debugger sees no variables; compiling and linking cost much less.
if(KG_DEBUG_INFO STREQUAL "lines")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(KG_LINE_TABLES -gline-tables-only)
  else()
    set(KG_LINE_TABLES -g1)
  endif()
  set(CMAKE_CXX_FLAGS_DEBUG "${KG_LINE_TABLES}")
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 ${KG_LINE_TABLES}")
elseif(NOT KG_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "KG_DEBUG_INFO is \"${KG_DEBUG_INFO}\": full or lines")
endif()

# lld links the large sanitizer test binaries several times faster than the GNU linker.
if(KG_LLD)
  find_program(KG_LLD_PROGRAM ld.lld)
  if(KG_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "ld.lld not found: linking with the compiler's default linker")
  endif()
endif()

if(KG_SANITIZE)
  target_compile_options(kg_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(kg_options INTERFACE -fsanitize=address,undefined)
  # The undefined-behaviour checks keep one record per checked site, which makes up most of a
  # test binary's writable data (millions of pointers). A position-dependent executable has them
  # laid out by the linker instead of relocated at every start: a third of a short test's time.
  target_link_options(kg_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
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

# kg_boundary(name FOLDERS own... SOURCES dir-or-file... DEPS lib...): records what the boundary check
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

# kg_unity(target): a unity build of the library or test binary when KG_UNITY_MODULES names it or
# holds "all": its sources compiled in batches of 16, each batch one translation unit. A file whose
# file-scope using-directive would reach the files after it in its batch, or that sets a
# configuration macro before its includes, is compiled alone (SKIP_UNITY_BUILD_INCLUSION, which a
# file may also be given by hand where its file-local names clash with a neighbour's).
function(kg_unity target)
  if(NOT (target IN_LIST KG_UNITY_MODULES OR "all" IN_LIST KG_UNITY_MODULES))
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  # GCC takes the files of a batch for headers of it and warns when a class there derives from a type
  # of the anonymous namespace; a file's own such types are fine in a batch.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  foreach(src ${sources})
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} leaks LIMIT_COUNT 1
        REGEX "^(using namespace |#define KG_(FINAL|RELEASE|DEBUG|SANITIZE|TSAN)([ \t]|$))")
      if(leaks)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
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
  kg_unity(${name})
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
  kg_unity(${name})
  target_link_libraries(${name} PUBLIC kg_engine_options ${M_DEPS})
  kg_include_root(${name} ${name} common/inc/${name})
  kg_include_root(${name} ${name} pc/inc/${name})
  kg_boundary(${name} FOLDERS ${name} SOURCES common/inc/${name} pc/inc/${name} ${M_DIRS} DEPS ${M_DEPS})
endfunction()

# The engine and the game core are layers of libraries, each library a folder of its own under each
# of these trees (<top>/<module>/<library>), lowest first (cmake/modules/eengine.cmake, gcgamecore.cmake).
set(KG_LAYER_TOPS common/inc common/src pc/inc pc/src dtw/src)
set_property(GLOBAL PROPERTY KG_LAYER_LIBRARIES "")

# kg_layer_folders(out module name): the library's folders that exist, root-relative.
function(kg_layer_folders out module name)
  set(folders)
  foreach(top ${KG_LAYER_TOPS})
    if(IS_DIRECTORY ${KG_ROOT}/${top}/${module}/${name})
      list(APPEND folders ${top}/${module}/${name})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# kg_add_layer_library(module name DEPS lib... [STARTUP sublist...]): the static library <name> from the
# sources of its folders (<top>/<module>/<name>), with include roots of its own that hold only links to
# its header folders, so that its files and those of the libraries above see "<module>/<name>/x.h"
# and nothing of the libraries it does not link. STARTUP names its start-up sub-lists, in their order. Its tests are
# tests/<module>/<name>/*_test.cpp, built into kg_tests_<name> (kg_add_layer_tests); the other
# sources there are kits that its tests and those of the libraries above share.
function(kg_add_layer_library module name)
  cmake_parse_arguments(L "" "" "DEPS;STARTUP" ${ARGN})
  kg_layer_folders(folders ${module} ${name})
  set(files)
  foreach(dir ${folders})
    file(GLOB found CONFIGURE_DEPENDS RELATIVE ${KG_ROOT} ${KG_ROOT}/${dir}/*.h ${KG_ROOT}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  kg_layer_target(${module} ${name} "${files}" "${L_DEPS}" "${L_STARTUP}")
  # A fresh root each configure: a header that changed library leaves no link behind.
  set(root ${KG_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(dir ${folders})
    if(NOT dir MATCHES "/inc/")
      continue()
    endif()
    string(REGEX REPLACE "/${module}/${name}$" "" top ${dir})
    file(MAKE_DIRECTORY ${root}/${top}/${module})
    file(CREATE_LINK ${KG_ROOT}/${dir} ${root}/${top}/${module}/${name} SYMBOLIC)
    target_include_directories(${name} PUBLIC ${root}/${top})
  endforeach()
endfunction()

# kg_add_layer_umbrella(module name DEPS lib... FILES file...): the library that links every library
# of the layer and holds its start-up list, from the FILES, which lie in the module's folders
# themselves: the only files there outside a library's folder.
function(kg_add_layer_umbrella module name)
  cmake_parse_arguments(U "" "" "DEPS;FILES" ${ARGN})
  kg_layer_target(${module} ${name} "${U_FILES}" "${U_DEPS}" "")
  set_property(GLOBAL PROPERTY KG_LAYER_UMBRELLA_FILES_${module} ${U_FILES})
endfunction()

# kg_layer_target(module name files deps startup): the static library and what the checks and the
# test binaries need to know of it.
function(kg_layer_target module name files deps startup)
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM sources PREPEND ${KG_ROOT}/)
  add_library(${name} STATIC ${sources})
  kg_unity(${name})
  target_link_libraries(${name} PUBLIC kg_engine_options ${deps})
  # What the boundary check allows its files: its own folders and those of what it links; and, for
  # the symbol check, the layer libraries it may take symbols from: itself and those below it.
  set(below ${name})
  foreach(dep ${deps})
    get_property(dep_below GLOBAL PROPERTY KG_LAYER_BELOW_${dep})
    list(APPEND below ${dep} ${dep_below})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY KG_LAYER_BELOW_${name} ${below})
  kg_layer_folders(folders ${module} ${name})
  kg_boundary(${name} FOLDERS ${module}/${name} SOURCES ${files} DEPS ${deps})
  set_property(GLOBAL APPEND PROPERTY KG_LAYER_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY KG_LAYER_LIBRARIES_${module} ${name})
  set_property(GLOBAL PROPERTY KG_LAYER_MODULE_${name} ${module})
  set_property(GLOBAL PROPERTY KG_LAYER_STARTUP_${name} ${startup})
endfunction()

# kg_check_layer_files(module): every header and source under the module's folders and every source
# and header under tests/<module> lies in the folder of one of its libraries (or is one of the
# umbrella's FILES); configure fails otherwise, naming each file.
function(kg_check_layer_files module)
  get_property(libraries GLOBAL PROPERTY KG_LAYER_LIBRARIES_${module})
  get_property(umbrella GLOBAL PROPERTY KG_LAYER_UMBRELLA_FILES_${module})
  set(patterns)
  foreach(top ${KG_LAYER_TOPS} tests)
    list(APPEND patterns ${KG_ROOT}/${top}/${module}/*.h ${KG_ROOT}/${top}/${module}/*.cpp)
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${KG_ROOT} ${patterns})
  set(problems)
  foreach(f ${files})
    if(f IN_LIST umbrella)
      continue()
    endif()
    set(library "")
    if(f MATCHES "^(tests|[a-z]+/[a-z]+)/${module}/([a-z0-9_]+)/[^/]+$")
      set(library ${CMAKE_MATCH_2})
    endif()
    if(library AND library IN_LIST libraries)
      continue()
    endif()
    list(APPEND problems "${f} is outside every ${module} library's folder: move it into the folder of its class's library")
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Files outside the ${module} libraries' folders:\n  ${text}")
  endif()
endfunction()

# kg_write_layer_archives(file): the table that cmake/checksymbols.cmake reads: each layer library's
# archive and the layer libraries it may take symbols from (itself and those below it).
function(kg_write_layer_archives file)
  get_property(libraries GLOBAL PROPERTY KG_LAYER_LIBRARIES)
  set(text "")
  foreach(lib ${libraries})
    get_property(below GLOBAL PROPERTY KG_LAYER_BELOW_${lib})
    list(JOIN below "," below)
    string(APPEND text "list(APPEND KG_LAYER_ARCHIVES \"${lib}|$<TARGET_FILE:${lib}>|${below}\")\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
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

# kg_add_test_module(module DEPS lib... [STARTUP CORE|ENGINE|ENGINE_LISTS|GAMECORE|GAMECORE_LISTS] [FILES dir/pattern...]):
# one GoogleTest binary kg_tests_<module> from
# tests/<module>/*.cpp. With STARTUP its main runs the start-up lists of the core and of the modules
# up to the one named before the tests, as the program does before WinMain (ENGINE_LISTS: the engine
# sub-lists that KG_TEST_LAYER_LISTS names; GAMECORE_LISTS: the engine's and the network's lists when
# the binary links them, then the game-core sub-lists that KG_TEST_LAYER_LISTS names).
# FILES dir/pattern takes the sources from elsewhere (the platform interfaces share tests/platform).
# LAUNCHER script runs every test through the script (which exits 77 to skip). ELSEWHERE filter: the
# cases that tests of their own run (with what they need), left out of the per-case tests.
function(kg_add_test_module module)
  cmake_parse_arguments(T "" "STARTUP;LAUNCHER;ELSEWHERE" "DEPS;FILES" ${ARGN})
  if(NOT T_FILES)
    set(T_FILES ${module}/*.cpp)
  endif()
  list(TRANSFORM T_FILES PREPEND ${KG_ROOT}/tests/)
  file(GLOB srcs CONFIGURE_DEPENDS ${T_FILES})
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
  kg_unity(kg_tests_${module})
  target_include_directories(kg_tests_${module} PRIVATE ${KG_ROOT}/tests)
  target_link_libraries(kg_tests_${module} PRIVATE kg_options ${T_DEPS} GTest::gmock ${main})
  if(KG_PCH)
    target_precompile_headers(kg_tests_${module} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  set_property(GLOBAL APPEND PROPERTY KG_TEST_MODULES ${module})
  if(T_LAUNCHER)
    set_property(TARGET kg_tests_${module} PROPERTY CROSSCOMPILING_EMULATOR ${T_LAUNCHER})
  endif()
  set(filter)
  if(T_ELSEWHERE)
    set(filter TEST_FILTER "-${T_ELSEWHERE}")
  endif()
  gtest_discover_tests(kg_tests_${module} DISCOVERY_TIMEOUT 60 ${filter}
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

# kg_add_layer_tests(module [STARTUP mode]): kg_tests_<library> for each library of the layer with
# tests, from them and the kits of its own library and of the libraries below it, linking only those
# libraries; its main runs the core's list and then the start-up sub-lists of those libraries, in the
# libraries' order (mode ENGINE_LISTS; GAMECORE_LISTS also runs the engine's and the network's
# lists when the binary links them). Its tests carry the label <library>.
function(kg_add_layer_tests module)
  cmake_parse_arguments(T "" "STARTUP;SUBLIST_NAMESPACE" "" ${ARGN})
  get_property(libraries GLOBAL PROPERTY KG_LAYER_LIBRARIES_${module})
  foreach(lib ${libraries})
    file(GLOB kits CONFIGURE_DEPENDS ${KG_ROOT}/tests/${module}/${lib}/*.cpp)
    list(FILTER kits EXCLUDE REGEX "_test\\.cpp$")
    if(kits)
      add_library(kg_testkit_${lib} OBJECT ${kits})
      target_include_directories(kg_testkit_${lib} PRIVATE ${KG_ROOT}/tests)
      target_link_libraries(kg_testkit_${lib} PRIVATE kg_options ${lib} GTest::gmock)
    endif()
  endforeach()
  foreach(lib ${libraries})
    file(GLOB tests CONFIGURE_DEPENDS RELATIVE ${KG_ROOT}/tests ${KG_ROOT}/tests/${module}/${lib}/*_test.cpp)
    if(NOT tests)
      continue()
    endif()
    get_property(below GLOBAL PROPERTY KG_LAYER_BELOW_${lib})
    set(lists)
    set(kits)
    foreach(l ${libraries})
      if(l IN_LIST below)
        get_property(sublists GLOBAL PROPERTY KG_LAYER_STARTUP_${l})
        foreach(sublist ${sublists})
          list(APPEND lists "&${T_SUBLIST_NAMESPACE}::${sublist}")
        endforeach()
        if(TARGET kg_testkit_${l})
          list(APPEND kits kg_testkit_${l})
        endif()
      endif()
    endforeach()
    kg_add_test_module(${lib} FILES ${tests} DEPS ${lib} ${kits} STARTUP ${T_STARTUP})
    # What else the main runs: the engine's and the network module's lists when the binary links them.
    foreach(module eengine nwnetwork)
      if(module IN_LIST below)
        target_compile_definitions(kg_tests_${lib} PRIVATE KG_TEST_LINKS_${module})
      endif()
    endforeach()
    if(lists)
      list(TRANSFORM lists APPEND ",")
      list(JOIN lists "" lists)
      target_compile_definitions(kg_tests_${lib} PRIVATE "KG_TEST_LAYER_LISTS=${lists}")
    endif()
  endforeach()
endfunction()

# kg_add_bench(file DEPS lib...): one Google Benchmark binary. Its main is bench/support's, which
# fails a benchmark that logs a warning or an assertion, so the file has no BENCHMARK_MAIN of its own.
function(kg_add_bench file)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  get_filename_component(n ${file} NAME_WE)
  file(STRINGS ${file} own_main REGEX "^[ \t]*BENCHMARK_MAIN")
  if(own_main)
    message(FATAL_ERROR "${file}: remove BENCHMARK_MAIN(); bench/support/benchmain.cpp is every benchmark's main")
  endif()
  set(support ${CMAKE_SOURCE_DIR}/bench/support)
  add_executable(bench_${n} ${file} ${support}/benchmain.cpp)
  target_include_directories(bench_${n} PRIVATE ${support})
  target_link_libraries(bench_${n} PRIVATE kg_options ${B_DEPS} ccore benchmark::benchmark)
endfunction()
