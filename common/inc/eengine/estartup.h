#pragma once
// The engine's start-up list: the type records and the global objects of rendering, world and
// scene, models and effects, physics, audio and input, in the order of the engine's source files.

struct cStartupList;

namespace eStartup {

// The engine's list; the program runs it after the core's.
const cStartupList& GetEngineList();

}  // namespace eStartup
