# Game core: subsystems 9 to 15 and the game's network layer, over the engine and the network module.
set(gcgamecore_deps eengine)
if(TARGET nwnetwork)
  list(APPEND gcgamecore_deps nwnetwork)
endif()
kg_add_module(gcgamecore DIRS common/src/gcgamecore DEPS ${gcgamecore_deps})
