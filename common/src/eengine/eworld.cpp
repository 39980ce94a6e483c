#include "eengine/eworld.h"

// TODO(world): rooms and their portals; until then every point is outside all rooms.
eRoom* eWorld::FindRoom(eRoom*, const mVector3&) const { return nullptr; }
