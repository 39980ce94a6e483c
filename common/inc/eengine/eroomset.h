#pragma once
// A set of rooms loaded together: its rooms and portals, its room tree and its environment. So far
// only what the world and its rooms call of it.
// TODO(world): the room set itself (type, record, room tree, adding its rooms to the world).

#include "ccore/chandle.h"

class eWorld;

class eRoomSet {
public:
    // The set's own environment; none until room sets are built.
    cHandle GetRoomEnvironment() const;

private:
    friend class eWorld;

    eRoomSet* m_pWorldPrev = nullptr;
    eRoomSet* m_pWorldNext = nullptr;
};
