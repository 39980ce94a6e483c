#pragma once
// The engine's start-up list: the type records and the global objects of rendering, world and
// scene, models and effects, physics, audio and input. It is a list of one sub-list per subsystem,
// each defined in that subsystem's own file (erenderstartup.cpp, ...); see ccore/cstartup.h.

struct cStartupList;

namespace eStartup {

// The engine's list; the program runs it after the core's.
const cStartupList& GetEngineList();

// The subsystems' sub-lists, in the order they run.
extern const cStartupList RENDERING;    // materials, textures, render targets, the Direct3D 9 layer
extern const cStartupList WORLD;        // world and scene, cameras, lights, navigation, geometry
extern const cStartupList MODELS;       // models, animation and effects
extern const cStartupList PHYSICS;      // physics and collision
extern const cStartupList AUDIO_INPUT;  // audio, input, movies and save storage

}  // namespace eStartup
