#pragma once
// The engine's start-up list: the type records and the global objects of the engine libraries. It
// is a list of one sub-list per library that has any, in the order of the libraries
// (cmake/modules/eengine.cmake, where each names its sub-list), each defined in that library's own
// file (eworldstartup.cpp, ...); see ccore/cstartup.h. A library's test program runs the sub-lists
// of the libraries it links, in the same order. A library that gains its first routine adds its
// sub-list here, to estartup.cpp and to its STARTUP in the library list.

struct cStartupList;

namespace eStartup {

// The engine's list; the program runs it after the core's.
const cStartupList& GetEngineList();

// The libraries' sub-lists, in the order they run.
extern const cStartupList BASE;       // ebase: the engine configuration
extern const cStartupList WORLD;      // eworld: world and scene, cameras, lights, navigation, geometry
extern const cStartupList PHYSICS;    // ephysics: physics, collision and surfaces
extern const cStartupList RENDERING;  // erender: materials, textures, render targets, the Direct3D 9 layer
extern const cStartupList AUDIO;      // eaudio: sounds and sound data
extern const cStartupList MODELS;     // emodels: models, animation, effects and skins

}  // namespace eStartup
