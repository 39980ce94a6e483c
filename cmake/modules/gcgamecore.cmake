# Game core: subsystems 9 to 15 and the game's network layer.
kg_add_module(gcgamecore DIRS common/src/gcgamecore DEPS ccore nwnetwork)
