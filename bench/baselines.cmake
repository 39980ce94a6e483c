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

# bench_ccore_crc, bench_gcgamecore_saves: zlib's crc32 as the baseline (benchmark only), and
# libdeflate's when installed.
foreach(t bench_ccore_crc bench_gcgamecore_saves)
  if(TARGET ${t})
    find_package(ZLIB REQUIRED)
    target_link_libraries(${t} PRIVATE ZLIB::ZLIB)
    find_path(KG_LIBDEFLATE_INCLUDE libdeflate.h)
    find_library(KG_LIBDEFLATE_LIBRARY deflate)
    if(KG_LIBDEFLATE_INCLUDE AND KG_LIBDEFLATE_LIBRARY)
      target_include_directories(${t} PRIVATE ${KG_LIBDEFLATE_INCLUDE})
      target_link_libraries(${t} PRIVATE ${KG_LIBDEFLATE_LIBRARY})
      target_compile_definitions(${t} PRIVATE KG_BENCH_LIBDEFLATE)
    else()
      message(STATUS "libdeflate not found: ${t} runs without its libdeflate baseline")
    endif()
  endif()
endforeach()

# Links Bullet into a benchmark as its baseline, when the library is installed (benchmark only).
function(kg_bench_bullet target)
  if(NOT TARGET ${target})
    return()
  endif()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KG_BULLET QUIET IMPORTED_TARGET GLOBAL bullet)
  endif()
  if(KG_BULLET_FOUND)
    target_link_libraries(${target} PRIVATE PkgConfig::KG_BULLET)
    target_compile_definitions(${target} PRIVATE KG_BENCH_BULLET)
  else()
    message(STATUS "Bullet not found: ${target} runs without its Bullet baseline")
  endif()
endfunction()

# bench_mmath_shapes: Bullet's mesh ray tests.
kg_bench_bullet(bench_mmath_shapes)

# bench_eengine_storage: its empty data.pak comes from the project's pack writer.
if(TARGET bench_eengine_storage)
  target_link_libraries(bench_eengine_storage PRIVATE kg_packwriter)
endif()

# bench_ccore_files: its data.pak comes from the project's pack writer.
if(TARGET bench_ccore_files)
  target_link_libraries(bench_ccore_files PRIVATE kg_packwriter)
endif()

# bench_mmath_sweeps: Bullet's convex casts.
kg_bench_bullet(bench_mmath_sweeps)

# bench_ccore_text: expat is the XML reader's baseline.
if(TARGET bench_ccore_text)
  find_package(EXPAT REQUIRED)
  target_link_libraries(bench_ccore_text PRIVATE EXPAT::EXPAT)
endif()

# bench_eengine_navigation: the project's nav-mesh builder makes its floor; Detour's path queries
# are the baseline when the library is installed (benchmark only).
if(TARGET bench_eengine_navigation)
  target_link_libraries(bench_eengine_navigation PRIVATE kg_navbuilder)
  find_path(KG_DETOUR_INCLUDE DetourNavMeshQuery.h PATH_SUFFIXES recastnavigation)
  find_library(KG_DETOUR_LIBRARY Detour)
  if(KG_DETOUR_INCLUDE AND KG_DETOUR_LIBRARY)
    target_include_directories(bench_eengine_navigation SYSTEM PRIVATE ${KG_DETOUR_INCLUDE})
    target_link_libraries(bench_eengine_navigation PRIVATE ${KG_DETOUR_LIBRARY})
    target_compile_definitions(bench_eengine_navigation PRIVATE KG_BENCH_DETOUR)
  else()
    message(STATUS "Detour not found: bench_eengine_navigation runs without its Detour baseline")
  endif()
endif()

# bench_nwnetwork_wire, bench_gcgamecore_replication: the tests' in-memory transport; zlib as the
# range checksum's baseline (benchmark only).
foreach(t bench_nwnetwork_wire bench_gcgamecore_replication)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${KG_ROOT}/tests)
  endif()
endforeach()
if(TARGET bench_gcgamecore_replication)
  find_package(ZLIB REQUIRED)
  target_link_libraries(bench_gcgamecore_replication PRIVATE ZLIB::ZLIB)
endif()

# bench_platform_d3d9gl: the plain OpenGL program beside the stand-in makes its own EGL context.
if(TARGET bench_platform_d3d9gl)
  target_link_libraries(bench_platform_d3d9gl PRIVATE OpenGL::EGL OpenGL::OpenGL)
endif()

# bench_eengine_effects: the plain OpenGL program beside the effects makes its own EGL context; the
# texture writer makes the particles' texture.
if(TARGET bench_eengine_effects)
  target_link_libraries(bench_eengine_effects PRIVATE OpenGL::EGL OpenGL::OpenGL kg_texturewriter)
endif()

# bench_eengine_redraw: the texture writer makes the scene's textures.
if(TARGET bench_eengine_redraw)
  target_link_libraries(bench_eengine_redraw PRIVATE kg_texturewriter)
endif()

# bench_eengine_contacts: Bullet's polygon clip (clipFace) beside the face-face contacts.
kg_bench_bullet(bench_eengine_contacts)

# bench_eengine_shapes: ODE's trimesh mass beside the hull's inertia, Bullet's hull support point.
kg_bench_bullet(bench_eengine_shapes)
if(TARGET bench_eengine_shapes)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KG_ODE QUIET IMPORTED_TARGET GLOBAL ode)
  endif()
  if(KG_ODE_FOUND)
    target_link_libraries(bench_eengine_shapes PRIVATE PkgConfig::KG_ODE)
    target_compile_definitions(bench_eengine_shapes PRIVATE KG_BENCH_ODE)
  else()
    message(STATUS "ODE not found: bench_eengine_shapes runs without its ODE baseline")
  endif()
endif()

# bench_eengine_storage: zlib's crc32 with plain write, rename and read as the baseline.
if(TARGET bench_eengine_storage)
  find_package(ZLIB REQUIRED)
  target_link_libraries(bench_eengine_storage PRIVATE ZLIB::ZLIB)
endif()

# bench_eengine_movie: encodes its clip through the stand-in's FFmpeg and decodes the baseline with
# FFmpeg linked (benchmark only).
if(TARGET bench_eengine_movie)
  target_include_directories(bench_eengine_movie PRIVATE ${KG_ROOT}/tests)
  target_link_libraries(bench_eengine_movie PRIVATE PkgConfig::FFMPEG)
endif()

# bench_eengine_audio: a plain OpenAL Soft batch beside the audio update.
if(TARGET bench_eengine_audio)
  find_package(OpenAL REQUIRED)
  target_link_libraries(bench_eengine_audio PRIVATE OpenAL::OpenAL)
endif()

# bench_eengine_lightgrid: nanoflann's k-d tree (header only; it throws, so this file takes
# exceptions) beside the light grid's query.
if(TARGET bench_eengine_lightgrid)
  find_path(KG_NANOFLANN_INCLUDE nanoflann.hpp)
  if(KG_NANOFLANN_INCLUDE)
    target_include_directories(bench_eengine_lightgrid PRIVATE ${KG_NANOFLANN_INCLUDE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/eengine_lightgrid.cpp PROPERTIES COMPILE_OPTIONS -fexceptions)
  else()
    message(STATUS "nanoflann not found: bench_eengine_lightgrid is not built")
    set_target_properties(bench_eengine_lightgrid PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endif()

# bench_eengine_narrowphase: libccd's GJK and penetration and Bullet's GJK-EPA and box-box
# detector beside ours (benchmark only).
kg_bench_bullet(bench_eengine_narrowphase)
if(TARGET bench_eengine_narrowphase)
  target_include_directories(bench_eengine_narrowphase PRIVATE ${KG_ROOT}/tests)
  find_path(KG_CCD_INCLUDE ccd/ccd.h)
  find_library(KG_CCD_LIBRARY ccd)
  if(KG_CCD_INCLUDE AND KG_CCD_LIBRARY)
    target_include_directories(bench_eengine_narrowphase SYSTEM PRIVATE ${KG_CCD_INCLUDE})
    target_link_libraries(bench_eengine_narrowphase PRIVATE ${KG_CCD_LIBRARY})
    target_compile_definitions(bench_eengine_narrowphase PRIVATE KG_BENCH_CCD)
  else()
    message(STATUS "libccd not found: bench_eengine_narrowphase runs without its libccd baseline")
  endif()
endif()

# bench_eengine_physics: Bullet's dynamic-tree broadphase and discrete dynamics world; our scenes
# come from the scene library.
kg_bench_bullet(bench_eengine_physics)
if(TARGET bench_eengine_physics)
  target_link_libraries(bench_eengine_physics PRIVATE kg_physicsscene)
endif()

# bench_eengine_font: stb_truetype's baked-font path as the baseline (benchmark only, libstb-dev).
if(TARGET bench_eengine_font)
  find_library(KG_STB_LIBRARY stb REQUIRED)
  target_link_libraries(bench_eengine_font PRIVATE ${KG_STB_LIBRARY})
endif()

# bench_eengine_animation: GLM's slerp and mix as the decode floor (header only), and the mesh and
# animation builders for its data.
if(TARGET bench_eengine_animation)
  target_link_libraries(bench_eengine_animation PRIVATE kg_meshbuilder)
endif()

# The benchmark start-up's self-check: a clean benchmark passes, each kind of report fails.
add_executable(bench_support_selftest ${CMAKE_CURRENT_SOURCE_DIR}/support/benchwatch_selftest.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/support/benchmain.cpp)
target_include_directories(bench_support_selftest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(bench_support_selftest PRIVATE kg_options ccore benchmark::benchmark)
add_test(NAME bench.WatchPassesACleanBenchmark COMMAND bench_support_selftest --benchmark_filter=BM_Clean)
foreach(kind Warns Asserts Refused)
  add_test(NAME bench.WatchFails${kind} COMMAND bench_support_selftest --benchmark_filter=BM_${kind})
  set_tests_properties(bench.WatchFails${kind} PROPERTIES PASS_REGULAR_EXPRESSION "ERROR OCCURRED: 'logged [1-9]")
endforeach()

# bench_eengine_models: GLM's slerp, mix and matrices as the node-chain floor (header only), the
# mesh and animation builders for its data, and Ogre's manual skeletons the baseline when
# libogre-1.12-dev is installed (benchmark only; its headers stay in their own file).
# Ogre as a benchmark's baseline (benchmark only), through its own file peer, built with
# exceptions as Ogre's headers need; its headers stay out of our sources.
function(kg_bench_ogre target peer)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KG_OGRE QUIET IMPORTED_TARGET GLOBAL OGRE)
  endif()
  if(NOT KG_OGRE_FOUND)
    message(STATUS "Ogre not found: ${target} runs without its Ogre baseline")
    return()
  endif()
  set(file ${CMAKE_CURRENT_SOURCE_DIR}/${peer})
  target_sources(${target} PRIVATE ${file})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "-fexceptions;-w")
  target_link_libraries(${target} PRIVATE PkgConfig::KG_OGRE)
  target_compile_definitions(${target} PRIVATE KG_BENCH_OGRE)
endfunction()
if(TARGET bench_eengine_models)
  target_link_libraries(bench_eengine_models PRIVATE kg_meshbuilder)
  kg_bench_ogre(bench_eengine_models eengine/skeleton_ogre.cpp)
endif()
# bench_eengine_staticmodels: the mesh builder makes the tree and the heightmap; Bullet's btDbvt
# k-DOP cull and its height field's ray cast are the baselines (benchmark only).
if(TARGET bench_eengine_staticmodels)
  target_link_libraries(bench_eengine_staticmodels PRIVATE kg_meshbuilder)
endif()
kg_bench_bullet(bench_eengine_staticmodels)

# Irrlicht on its null driver as a benchmark's baseline (benchmark only), through its own file
# peer: Irrlicht's headers stay out of our sources, and since Irrlicht 1.8's headers are not valid
# C++20 (template-id constructors), that file is C++17.
function(kg_bench_irrlicht target peer)
  if(NOT TARGET ${target})
    return()
  endif()
  find_path(KG_IRRLICHT_INCLUDE irrlicht/irrlicht.h)
  find_library(KG_IRRLICHT_LIBRARY Irrlicht)
  if(NOT (KG_IRRLICHT_INCLUDE AND KG_IRRLICHT_LIBRARY))
    message(STATUS "Irrlicht not found: ${target} runs without its Irrlicht baseline")
    return()
  endif()
  set(file ${CMAKE_CURRENT_SOURCE_DIR}/${peer})
  target_sources(${target} PRIVATE ${file})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_source_files_properties(${file} PROPERTIES INCLUDE_DIRECTORIES ${KG_IRRLICHT_INCLUDE}
                              COMPILE_OPTIONS "-std=c++17;-w")
  target_link_libraries(${target} PRIVATE ${KG_IRRLICHT_LIBRARY})
  target_compile_definitions(${target} PRIVATE KG_BENCH_IRRLICHT)
endfunction()

# bench_eengine_particles: Irrlicht's particle scene node.
kg_bench_irrlicht(bench_eengine_particles eengine/particles_irrlicht.cpp)
# bench_eengine_heightmap: Irrlicht's terrain scene node.
kg_bench_irrlicht(bench_eengine_heightmap eengine/heightmap_irrlicht.cpp)
# bench_eengine_skinning: the mesh builders make the skinned mesh; a plain GLM loop (header only) over
# the same vertices as floats is the floor, and Ogre's software skinning the baseline when
# libogre-1.12-dev is installed (benchmark only; its headers stay in their own file).
if(TARGET bench_eengine_skinning)
  target_link_libraries(bench_eengine_skinning PRIVATE kg_meshbuilder)
  kg_bench_ogre(bench_eengine_skinning eengine/skinning_ogre.cpp)
  # The mesh load: assimp reads the glTF file that its exporter wrote, and the import command's
  # library makes ours from it (both only with libassimp-dev).
  if(TARGET kg_meshimporter)
    target_link_libraries(bench_eengine_skinning PRIVATE kg_meshimporter kg_packwriter PkgConfig::KG_ASSIMP)
    target_compile_definitions(bench_eengine_skinning PRIVATE KG_BENCH_ASSIMP)
  else()
    message(STATUS "assimp not found: bench_eengine_skinning runs without the mesh load")
  endif()
endif()

# bench_eengine_decals: Bullet's debug drawer (drawBox) beside the box helpers.
kg_bench_bullet(bench_eengine_decals)

# bench_eengine_trails: Eigen's splines (header-only, benchmark only) as the trail strips' baseline.
if(TARGET bench_eengine_trails)
  find_path(KG_EIGEN_INCLUDE unsupported/Eigen/Splines PATH_SUFFIXES eigen3)
  if(KG_EIGEN_INCLUDE)
    target_include_directories(bench_eengine_trails SYSTEM PRIVATE ${KG_EIGEN_INCLUDE})
    target_compile_definitions(bench_eengine_trails PRIVATE KG_BENCH_EIGEN)
  else()
    message(STATUS "Eigen not found: bench_eengine_trails runs without its Eigen baseline")
  endif()
endif()

# bench_eengine_queries: the mesh-shape builder makes the scene's surface in a room of the room
# builder; Bullet's collision world answers the same rays and sphere casts.
if(TARGET bench_eengine_queries)
  target_link_libraries(bench_eengine_queries PRIVATE kg_meshbuilder kg_roombuilder)
endif()
kg_bench_bullet(bench_eengine_queries)

# bench_eengine_biped: builder meshes for the characters and the ground; Bullet's kinematic
# character controller walks the same triangles.
if(TARGET bench_eengine_biped)
  target_link_libraries(bench_eengine_biped PRIVATE kg_meshbuilder)
endif()
kg_bench_bullet(bench_eengine_biped)

# bench_gcgamecore_camera: the room and mesh-shape builders make the chase's boxes; Bullet's convex
# sweeps over the same triangles are the chase's baseline (benchmark only).
if(TARGET bench_gcgamecore_camera)
  target_link_libraries(bench_gcgamecore_camera PRIVATE kg_meshbuilder kg_roombuilder)
endif()
kg_bench_bullet(bench_gcgamecore_camera)

# bench_gcgamecore_loader: the pack writer packs the string tables the batch reads.
if(TARGET bench_gcgamecore_loader)
  target_link_libraries(bench_gcgamecore_loader PRIVATE kg_packwriter)
endif()

# bench_gcgamecore_regionload: the pack writer packs the region file the load reads.
if(TARGET bench_gcgamecore_regionload)
  target_link_libraries(bench_gcgamecore_regionload PRIVATE kg_packwriter)
endif()

# bench_gcgamecore_statemachine: Boost.Statechart (libboost-dev, header-only) is the dispatch's
# baseline; the benchmark needs its headers.
if(TARGET bench_gcgamecore_statemachine)
  find_package(Boost REQUIRED)
  target_link_libraries(bench_gcgamecore_statemachine PRIVATE Boost::headers)
endif()

# bench_gcgamecore_program: runs the built program, with the demo's data.pak beside it, as a child.
if(TARGET bench_gcgamecore_program)
  add_dependencies(bench_gcgamecore_program kelgrin kg_demo_data)
  target_compile_definitions(bench_gcgamecore_program PRIVATE "KG_PROGRAM=\"$<TARGET_FILE:kelgrin>\"")
endif()

# bench_gcgamecore_cinematics: Boost.Asio's waitable timers (libboost-dev, header-only) on a virtual
# clock are the time lines' baseline.
if(TARGET bench_gcgamecore_cinematics)
  find_package(Boost REQUIRED)
  target_link_libraries(bench_gcgamecore_cinematics PRIVATE Boost::headers)
  # The movie's clip is encoded with FFmpeg as the stand-in loads it (tests/common/movieclip.h).
  target_include_directories(bench_gcgamecore_cinematics PRIVATE ${KG_ROOT}/tests)
  target_link_libraries(bench_gcgamecore_cinematics PRIVATE kg_ffmpeg_headers)
endif()

# bench_demo_frame: runs GameMain in-process (a child of its own per run) on the demo's data.pak,
# the one the build writes beside the program, with every module's start-up list; the plain OpenGL
# program replaying the "gl" backend's recorded frame makes its own EGL context.
if(TARGET bench_demo_frame)
  add_dependencies(bench_demo_frame kg_demo_data)
  target_link_libraries(bench_demo_frame PRIVATE gcgamecore eengine nwnetwork OpenGL::EGL OpenGL::OpenGL)
  target_compile_definitions(bench_demo_frame PRIVATE "KG_DEMO_PAK=\"${CMAKE_BINARY_DIR}/app/data.pak\"")
endif()

# bench_gcvalue_values, bench_gcaction_actions: Lua 5.4 running the same expression or script through
# its C API (benchmark only).
foreach(t bench_gcvalue_values bench_gcaction_actions)
  if(TARGET ${t})
    find_path(KG_LUA_INCLUDE lua.h PATH_SUFFIXES lua5.4 REQUIRED)
    find_library(KG_LUA_LIBRARY NAMES lua5.4 REQUIRED)
    target_include_directories(${t} PRIVATE ${KG_LUA_INCLUDE})
    target_link_libraries(${t} PRIVATE ${KG_LUA_LIBRARY})
  endif()
endforeach()

# bench_gcgamecore_entities: the tests' dynamic-model kit and the mesh builder make the spawned
# template's model; the attacks sweep through the tests' query world, built with the room builder.
if(TARGET bench_gcgamecore_entities)
  target_include_directories(bench_gcgamecore_entities PRIVATE ${KG_ROOT}/tests)
  target_link_libraries(bench_gcgamecore_entities PRIVATE kg_meshbuilder kg_roombuilder)
endif()

# bench_nwnetwork_lobby: runs itself under the tests' namespace script (machine 0 hosts).
if(TARGET bench_nwnetwork_lobby)
  target_compile_definitions(bench_nwnetwork_lobby PRIVATE "KG_NETNS_MACHINES=\"${KG_ROOT}/tests/net/netns-machines\"")
endif()

# bench_gcgamecore_ui: Dear ImGui's windows and draw lists as the baseline, when the library is
# installed (benchmark only).
if(TARGET bench_gcgamecore_ui)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KG_IMGUI QUIET IMPORTED_TARGET GLOBAL imgui)
  endif()
  if(KG_IMGUI_FOUND)
    target_link_libraries(bench_gcgamecore_ui PRIVATE PkgConfig::KG_IMGUI)
    target_compile_definitions(bench_gcgamecore_ui PRIVATE KG_BENCH_IMGUI)
  else()
    message(STATUS "Dear ImGui not found: bench_gcgamecore_ui runs without its ImGui baseline")
  endif()
endif()

# bench_gcgamecore_values: the tests' dynamic-model kit and the mesh builder make the entities' model.
if(TARGET bench_gcgamecore_values)
  target_include_directories(bench_gcgamecore_values PRIVATE ${KG_ROOT}/tests)
  target_link_libraries(bench_gcgamecore_values PRIVATE kg_meshbuilder)
endif()
