#pragma once
// Fixed sizes of the network module.

constexpr int NWCFG_MAX_SOCKETS = 3;
constexpr int NWCFG_MAX_CONNECTIONS = 3;
// Largest datagram built or accepted, in bytes.
constexpr int NWCFG_DATAGRAM_SIZE = 1400;
// The "Network Config" defaults until that record is read.
constexpr int NWCFG_DEFAULT_GAME_VERSION = 101;
constexpr int NWCFG_DEFAULT_BUFFER_SIZE = 16384;
constexpr int NWCFG_DEFAULT_PORT = 9876;
