#pragma once
// The world of a running map. So far only the room query that cameras use.

class eRoom;
class mVector3;

class eWorld {
public:
    // The room holding the point, starting the search at the hint; null outside all rooms.
    eRoom* FindRoom(eRoom* hint, const mVector3& point) const;
};
