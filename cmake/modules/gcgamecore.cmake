# Game core: subsystems 9 to 15 and the game's network layer, over the engine and the network module.
kg_add_module(gcgamecore DIRS common/src/gcgamecore DEPS mmath eengine nwnetwork)
