# Network module: transport, messages, connections and sockets (subsystem 16).
kg_add_module(nwnetwork DIRS common/src/nwnetwork pc/src/nwnetwork DEPS ccore platform_winsock)
