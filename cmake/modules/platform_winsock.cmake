# The socket stand-in: IPv4 UDP over POSIX sockets.
kg_add_platform(winsock DEPS platform_win32)
