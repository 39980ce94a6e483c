#pragma once
// The world of a running map: so far the room query that cameras use, and the ring of active
// positional sounds with its audibility pass. Main thread only.

class eGeom;
class eRoom;
class eSound;
class mMatrix4;
class mVector3;

// TODO(world and scene): the world itself (rooms, portals, culling, volumes); only its sound ring
// and the room query live here until it is built.
class eWorld {
public:
    eWorld() = default;
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;
    // Unlinks the sounds still in the ring.
    ~eWorld();

    // Links the sound at the ring's end (nothing when it is linked already).
    void AddSound(eSound* sound);
    // Unlinks the sound and stops its channel.
    void RemoveSound(eSound* sound);
    // Walks the ring from its head: a sound whose data has a maximum distance above 0 and lies
    // within it of some listener's position is appended to out; one that no listener hears but that
    // owns a playing channel is stopped. Ends at the ring's end or with max sounds; their count.
    int GetAudibleSounds(int listenerCount, const mMatrix4* listeners, int max, eSound** out);
    // The room holding the point, starting the search at the hint; null outside all rooms.
    eRoom* FindRoom(eRoom* hint, const mVector3& point) const;
    eSound* GetFirstSound() const { return m_pSoundHead; }

    // Places the geom by its sphere (centre its position, radius its scaled radius) and stores
    // that sphere grown by eGeom::LOCATION_SLACK as its location sphere.
    void UpdateGeomLocation(eGeom* geom);
    // Takes the geom out of the world's outside-rooms and bin lists; nothing when it is in none.
    void RemoveGeomFromLists(eGeom* geom);
    int GetSoundCount() const { return m_nSounds; }

private:
    eSound* m_pSoundHead = nullptr;
    int m_nSounds = 0;
};
