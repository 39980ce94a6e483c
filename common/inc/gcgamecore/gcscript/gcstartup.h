#pragma once
// The game core's start-up list: the type records of the game's classes, script actions and values,
// the game's network message types and the globals of game and maps, scripts, entities and the user
// interface. It is a list of one sub-list per subsystem, each defined in that subsystem's own file
// (gcgamestartup.cpp, ...); see ccore/cstartup.h.

struct cStartupList;

namespace gcStartup {

// The game core's list; the program runs it after the engine's.
const cStartupList& GetGameCoreList();

// The subsystems' sub-lists, in the order they run.
extern const cStartupList GAME;            // game and maps
extern const cStartupList SCRIPTS;         // script runtime and game data
extern const cStartupList SCRIPT_RUNTIME;  // events, enumerations, variables, functions, handlers
extern const cStartupList GAME_DATA;       // strings, named sets, tables and state machines
extern const cStartupList ENTITIES;        // entities and controllers
extern const cStartupList INTERFACE;       // user interface
extern const cStartupList VALUES;          // script values
extern const cStartupList FLOW_ACTIONS;    // script actions for flow, interface and game control
extern const cStartupList WORLD_ACTIONS;   // script actions on entities and the world
extern const cStartupList NETWORK;         // the game's network layer

}  // namespace gcStartup
