# Engine: one static library per subsystem, in dependency order; each sees only its own headers and
# those of the libraries it links (kg_add_layer_library, cmake/KelgrinBuild.cmake). A library is its
# folders: common/inc/eengine/<library>, common/src/eengine/<library>, pc/inc/eengine/<library>,
# pc/src/eengine/<library> and dtw/src/eengine/<library>; its tests are tests/eengine/<library>/*_test.cpp,
# built into kg_tests_<library>, and the other sources there are kits that its tests and those of
# the libraries above share.
#
# A new file goes into the folder of its class's library, by what the class is (not by the
# subsystem a neighbouring file belongs to). Configure fails naming any engine file or engine test
# outside every library's folder. A lower library reaches a higher one only through a hook that the
# higher one installs at start-up.

# ebase: the engine configuration, the viewport, the object serial, the platform block, the start-up
# list header and the video slots.
kg_add_layer_library(eengine ebase DEPS mmath STARTUP BASE)

# eworld, the world and scene (subsystem 5): world, rooms, portals, BSP trees, volumes, fluid
# volumes, room sets, geoms and templates, the draw bins' data, cameras, navigation, paths, points,
# static lights, the light grid and the movement helpers.
kg_add_layer_library(eengine eworld DEPS ebase STARTUP WORLD)

# ephysics: physics and collision (subsystem 7) and the surfaces, with the shape queries against
# the world's trees and portals.
kg_add_layer_library(eengine ephysics DEPS eworld STARTUP PHYSICS)

# einput: input (pads, keyboard, mouse) and local users, over the DirectInput stand-in.
kg_add_layer_library(eengine einput DEPS ebase platform_dinput)

# erender, rendering (subsystem 4): video, buffers, shaders, state blocks, textures, materials'
# base, render targets, filters and the draw bins' submission, over the Direct3D 9 and COM stand-ins.
kg_add_layer_library(eengine erender DEPS eworld einput platform_d3d9 platform_com STARTUP RENDERING)

# eaudio: audio, sounds, sound data and its platform reader, wave files and the world's sound ring,
# over the sound and multimedia stand-ins.
kg_add_layer_library(eengine eaudio DEPS eworld platform_dsound platform_mmio STARTUP AUDIO)

# esave: save storage and the save-space check, over win32 alone.
kg_add_layer_library(eengine esave DEPS ebase)

# emovie: movie playback, over the movie stand-in.
kg_add_layer_library(eengine emovie DEPS erender eaudio esave platform_dshow)

# emodels: models, animation and effects (subsystem 6: meshes, animation, models, effects), the
# drawing halves of models and effects, skins, and the world's hooks into them.
kg_add_layer_library(eengine emodels DEPS erender ephysics STARTUP MODELS)

# The umbrella for the game core, the program and the tools: every engine library, and the engine's
# start-up list (common/src/eengine/estartup.cpp, the one file outside the libraries' folders).
kg_add_layer_umbrella(eengine eengine DEPS ebase eworld ephysics einput erender eaudio esave emovie emodels
  FILES common/src/eengine/estartup.cpp)
kg_check_layer_files(eengine)
