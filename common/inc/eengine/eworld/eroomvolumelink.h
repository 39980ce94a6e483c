#pragma once
// The link of a volume into one room it reaches: in the room's m_pVolumeList ring and the
// volume's ring of room links. A pool of 200.

#include "eengine/eworld/eroomlink.h"

class eVolume;

class eRoomVolumeLink : public eRoomLinkT<eRoomVolumeLink, 200> {
public:
    eVolume* pVolume;
};
