#pragma once
// The game core's start-up list: the type records of the game's classes, script actions and values,
// the game's network message types and the globals of game and maps, scripts, entities and the user
// interface, in the order of the game core's source files.

struct cStartupList;

namespace gcStartup {

// The game core's list; the program runs it after the engine's.
const cStartupList& GetGameCoreList();

}  // namespace gcStartup
