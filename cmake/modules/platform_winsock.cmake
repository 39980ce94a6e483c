# The socket stand-in: IPv4 UDP over POSIX sockets.
kg_add_module(platform_winsock DIRS platform/src/winsock DEPS platform)
