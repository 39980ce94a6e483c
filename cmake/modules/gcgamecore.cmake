# Game core: subsystems 9 to 15 and the game's network layer, over the engine and the network module,
# one static library per layer in dependency order (kg_add_layer_library, cmake/KelgrinBuild.cmake).
# A library is its folders (common/inc/gcgamecore/<library>, common/src/gcgamecore/<library>), its
# tests are tests/gcgamecore/<library>/*_test.cpp in kg_tests_<library>, and the other sources there
# are kits that its tests and those of the libraries above share. A lower library reaches a higher
# one only through a hook that the higher one installs at start-up, safe when absent.

# gcscript, the script runtime (subsystem 10): events, expression lists, script context and frames,
# state machines, handlers and functions, constants, variables, enumerations, named sets, strings,
# string tables, table templates, object relationships, event parameter blocks, the desired objects
# of script data, and the bases of script values and actions.
kg_add_layer_library(gcgamecore gcscript DEPS ccore mmath STARTUP SCRIPTS SCRIPT_RUNTIME GAME_DATA)

# gcnet: what the game calls of the network game (roles and sends), the replication visitor and the
# game messages' base.
kg_add_layer_library(gcgamecore gcnet DEPS ccore mmath nwnetwork)

# gcgame, the game (subsystem 9): configuration, the game object, maps, regions, players, viewports,
# cameras, cinematics, the loader and the loops; timers, triggers, voice-overs, the desired objects
# of engine data, and the game messages whose subject is the game, a map, a player or a cinematic.
kg_add_layer_library(gcgamecore gcgame DEPS gcscript gcnet eengine nwnetwork STARTUP GAME)

# gcentity: entities, entity templates and controllers (subsystem 11), desired entities, templates,
# cameras, custom animations and attacks and event parameters.
kg_add_layer_library(gcgamecore gcentity DEPS gcgame STARTUP ENTITIES)

# gcui: the user interface (subsystem 12) and the desired dialogs and widgets.
kg_add_layer_library(gcgamecore gcui DEPS gcentity STARTUP INTERFACE)

# gcvalue: script values (subsystem 13).
kg_add_layer_library(gcgamecore gcvalue DEPS gcui STARTUP VALUES)

# gcaction: script actions (subsystems 14 and 15).
kg_add_layer_library(gcgamecore gcaction DEPS gcvalue STARTUP FLOW_ACTIONS WORLD_ACTIONS)

# gcnetgame: the network session and the rest of the game's network messages.
kg_add_layer_library(gcgamecore gcnetgame DEPS gcaction STARTUP NETWORK)

# The umbrella that the program, the tools and the fuzz targets link: every game-core library, and
# the game core's start-up list (common/src/gcgamecore/gcstartup.cpp).
kg_add_layer_umbrella(gcgamecore gcgamecore DEPS gcnetgame FILES common/src/gcgamecore/gcstartup.cpp)
kg_check_layer_files(gcgamecore)
