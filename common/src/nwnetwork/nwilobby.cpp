/*
 * Defines the lobby interface's defaulted destructor here, outside the header.
 */
#include "nwnetwork/nwilobby.h"

nwILobby::~nwILobby() = default;
