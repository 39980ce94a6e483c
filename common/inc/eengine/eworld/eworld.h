#pragma once
// The world of a running map: the rings of its room sets, rooms, room-less geoms (the outside ring
// and three bin rings), room-less volumes and positional sounds; the query stamp; the default room
// environment; and the lock that refuses geom changes during a cull. Every ring is circular and
// intrusive (two links inside each member); nothing is allocated. Main thread only. The sound ring
// runs through the sounds' own links, which are the audio system's: it links, unlinks and walks
// the ring (eWorldSounds, eworldsounds.h), and releases the sounds a world leaves behind through a
// hook that it installs at start-up.

#include <cstdint>

#include "ccore/chandle.h"

class eCamera;
class eCameraBins;
class eGeom;
class eMaterial;
class eRoom;
class eRoomSet;
class eSound;
class eVolume;
class eVolumeQuery;
class mFrustum;
class mMatrix4;
class mVector3;

class eWorld {
public:
    // The bin rings: bin 2 holds the world-bin geoms, bin 1 the weather effects.
    static constexpr int WGB_MAXBINS = 3;
    static constexpr int WGB_WORLD = 2;
    // A list with this bin takes no bin rings.
    static constexpr uint32_t BIN_NOWORLDBINS = 0x10;
    // The profiler's warning line while a camera stands outside all rooms.
    static constexpr const char* OUTSIDE_WARNING = "Performance warning: Camera is outside all rooms";

    eWorld() = default;
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;
    // Asserts that every ring is empty; whatever is still linked is unlinked, so nothing keeps a
    // pointer to a world that is gone.
    ~eWorld();

    // The next value of the process-wide query stamp (the first is 1).
    static int NextQueryStamp();

    // The sound ring's head and count, as the audio system sets them.
    void SetSoundRing(eSound* first, int count) {
        m_pFirstSound = first;
        m_nSounds = count;
    }
    // The audio system's start-up: empties the sound ring of a world that goes, leaving each sound
    // in no world.
    static void SetSoundRelease(void (*release)(eWorld& world)) { s_pReleaseSounds = release; }

    // The room ring (rooms add themselves as they enter the world).
    void AddRoom(eRoom* room);
    void RemoveRoom(eRoom* room);
    // The room-set ring.
    void AddRoomSet(eRoomSet* roomSet);
    void RemoveRoomSet(eRoomSet* roomSet);

    // A geom in no room: refused while locked; nothing for an invisible geom or a negative radius;
    // a world-bin geom goes to bin 2, any other to the outside ring's tail.
    void AddGeom(eGeom* geom, const mVector3& sphere);
    // Out of bin 2 or the outside ring; refused while locked.
    void RemoveGeom(eGeom* geom);
    // A bin ring's tail, or out of it; the geom must be in no room.
    void AddGeomToBin(eGeom* geom, int bin);
    void RemoveGeomFromBin(eGeom* geom, int bin);
    // Takes the geom out of its room or out of the world's rings; nothing when it is in none.
    void RemoveGeomFromLists(eGeom* geom);
    // Places the geom by its sphere (centre its position, radius its scaled radius) and stores
    // that sphere grown by eGeom::LOCATION_SLACK as its location sphere.
    void UpdateGeomLocation(eGeom* geom);

    // A volume in no room: nothing when it is inactive or the radius is negative.
    void AddVolume(eVolume* volume, const mVector3& sphere);
    void RemoveVolume(eVolume* volume);
    // Places the volume by its sphere (centre its position, radius its bounding radius).
    void UpdateVolumeLocation(eVolume* volume);

    // Re-places every room-less geom and volume (after a room set arrived), in batches of at most
    // RELOCATE_BATCH, each object once.
    void RelocateAll();
    static constexpr int RELOCATE_BATCH = 4096;

    // The room holding the point: the hint first, then each room set's tree in ring order; null
    // outside all rooms.
    eRoom* FindRoom(eRoom* hint, const mVector3& point) const;
    // The fluid test of the room holding the point; false outside all rooms.
    bool IsPointInFluid(eRoom* hint, const mVector3& point) const;
    // Has the query's volume, or every room-less volume and those of the rooms its sphere reaches,
    // classify the query's move; each volume once.
    void QueryVolumes(eVolumeQuery* query, uint64_t filterId);

    // Fills the draw list with what the camera at eye sees through the frustum, the world locked
    // throughout: for an ordinary pass (no redraw materials) whose list lacks bin 0x10 the three
    // bins first (layers 0 and 6, then the world bin's geoms at most the draw distance beyond the
    // near plane); the rooms seen from the camera's room through portals, or with the camera
    // outside all rooms every room by the frustum alone; the room-less geoms; and for an ordinary
    // pass whose list has the screen bin the camera's effects.
    void Cull(eCamera* camera, const mFrustum* frustum, const mVector3& eye, eCameraBins* bins,
              int redrawCount, eMaterial* const* redrawMaterials, float fade);

    // The environment of rooms whose own and whose set's are missing.
    void SetDefaultEnvironment(cHandle environment) { m_hDefaultEnvironment = environment; }
    cHandle GetDefaultEnvironment() const { return m_hDefaultEnvironment; }

    bool IsLocked() const { return m_nLockCount > 0; }
    int GetLockCount() const { return m_nLockCount; }

    eSound* GetFirstSound() const { return m_pFirstSound; }
    int GetSoundCount() const { return m_nSounds; }
    eGeom* GetFirstGeom() const { return m_pFirstGeom; }
    eGeom* GetFirstBinGeom(int bin) const { return m_pFirstBinGeom[bin]; }
    eRoom* GetFirstRoom() const { return m_pFirstRoom; }
    eRoomSet* GetFirstRoomSet() const { return m_pFirstRoomSet; }
    eVolume* GetFirstVolume() const { return m_pFirstVolume; }

private:
    friend class eWorldLock;

    // The new centre lies within the clearance kept for the geom's remembered sphere.
    static bool StaysInClearance(const eGeom* geom, float distanceSq);
    // Keeps the room's clearance about the remembered sphere's centre, rounded down, unless known.
    static void KeepClearance(eGeom* geom, const eRoom* room);

    // The rings of geoms, rooms, room sets and volumes run through each member's m_pWorldPrev and
    // m_pWorldNext: appended at the tail, or unlinked (nothing when the member is in no ring).
    template <class T>
    static void RingAppend(T*& head, T* item);
    template <class T>
    static void RingUnlink(T*& head, T* item);
    // Calls fn for each member of a ring, from its head; fn may not change the ring.
    template <class T, class F>
    static void ForEachInRing(T* head, F&& fn);
    // Every member unlinked, with the fix-up for each.
    template <class T, class F>
    static void RingClear(T*& head, F&& onUnlinked);
    // RelocateAll for one ring: batches of objects not yet stamped, each stamped, then placed.
    template <class T, class Place>
    static void RelocateRing(T*& head, Place&& place);
    // Out of whichever geom ring holds it (the head found among the rings' heads).
    void UnlinkFromGeomRing(eGeom* geom);
    // The parts of Cull: the bin rings, the rooms, and the room-less ring.
    void CullBins(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, float fade);
    void CullRooms(int stamp, eCamera* camera, const mFrustum* frustum, const mVector3& eye,
                   eCameraBins* bins, int redrawCount, eMaterial* const* redrawMaterials, float fade);
    void CullOutside(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, int redrawCount,
                     eMaterial* const* redrawMaterials, float fade);

    eGeom* m_pFirstGeom = nullptr;
    eGeom* m_pFirstBinGeom[WGB_MAXBINS] = {};
    eRoom* m_pFirstRoom = nullptr;
    eRoomSet* m_pFirstRoomSet = nullptr;
    eSound* m_pFirstSound = nullptr;
    eVolume* m_pFirstVolume = nullptr;
    cHandle m_hDefaultEnvironment;
    int32_t m_nLockCount = 0;
    int m_nSounds = 0;

    // Unsigned, so that it wraps rather than overflows.
    static inline uint32_t s_nQueryStamp = 1;
    static inline void (*s_pReleaseSounds)(eWorld& world) = nullptr;
};

// Holds the world locked for its scope: geoms may not be added, moved or removed meanwhile.
class eWorldLock {
public:
    explicit eWorldLock(eWorld* world);
    eWorldLock(const eWorldLock&) = delete;
    eWorldLock& operator=(const eWorldLock&) = delete;
    ~eWorldLock();

private:
    eWorld* m_pWorld;
};
