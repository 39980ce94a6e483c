#pragma once
// The unit in which rooms enter and leave a world: the rooms of one region in a box tree, with
// every portal of those rooms once. A set is in at most one world at a time. Primary thread only.
//
// Type "eRoomSet", "RoomSet", id 546, folder "RoomSets", extension "rst", flags 3. Its record is a
// version-2 block (versions 1 and 2 read): the cObject part, the room tree (nodes, then room
// handles) and, from version 2, the portal handles. A version-1 set gathers its portals from its
// rooms while reading. The environment is not stored: the set's region names it.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/eworld/eroomtree.h"

class cReadBlock;
class eCamera;
class eCameraBins;
class eMaterial;
class eRoom;
class eVolumeQuery;
class eWorld;
class mFrustum;
class mVector3;

class eRoomSet : public cObject {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST = 1;
    static constexpr const char* TYPE_DIRECTORY = "RoomSets";
    static constexpr const char* TYPE_EXTENSION = "rst";
    static constexpr uint32_t TYPE_FLAGS = 3;
    // The portals a version-1 set gathers from its rooms.
    static constexpr int MAX_PORTALS = 1024;

    static cType* Type();

    explicit eRoomSet(cBase* owner = nullptr);
    eRoomSet(const eRoomSet&) = delete;
    eRoomSet& operator=(const eRoomSet&) = delete;
    // A set that goes away in a world takes its rooms out first.
    ~eRoomSet() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base visit, then the tree's room handles, then the portals.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The tree, portals and environment; never the source's world or ring links.
    void CopyFrom(const cBase* source) override;

    // Joins the world's room-set ring, adds every room of the tree, then has the world re-place
    // its room-less geoms and volumes.
    void AddToWorld(eWorld* world);
    // Every room leaves (handing its contents back to the world), then the set leaves the ring.
    void RemoveFromWorld();

    eRoom* FindRoomAt(const mVector3& point) const { return m_roomTree.FindRoom(point); }
    // Frustum-only cull of every room's contents, for a camera outside all rooms.
    void CullRooms(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, int redrawCount,
                   eMaterial* const* redrawMaterials, float fade) const {
        m_roomTree.CullRooms(stamp, camera, frustum, bins, redrawCount, redrawMaterials, fade);
    }
    void QueryVolumes(int stamp, eVolumeQuery* query, uint64_t filterId) const {
        m_roomTree.QueryVolumes(stamp, query, filterId);
    }

    // The set's own environment: none after loading; the region whose set it is hands its link
    // over once it has read the set.
    cHandle GetRoomEnvironment() const { return m_hEnvironment; }
    void SetRoomEnvironment(cHandle environment) { m_hEnvironment = environment; }
    eWorld* GetWorld() const { return m_pWorld; }
    // The next set of the world's ring (circular); null outside a world.
    eRoomSet* GetWorldNext() const { return m_pWorldNext; }
    const eRoomTree& GetRoomTree() const { return m_roomTree; }
    int GetNumPortals() const { return hPortals.GetSize(); }
    cHandle GetPortalHandle(int index) const { return hPortals[index]; }
    // For tools and tests: the tree as built elsewhere (the set lies in a pool), and its portals
    // gathered from its rooms as a version-1 read does. False when the tree fails its check.
    bool SetRooms(const eRoomTreeNode* nodes, int nodeCount, const cHandle* rooms, int roomCount);

private:
    friend class eWorld;

    // hPortals from the rooms of the tree's handle array, each portal once, at most MAX_PORTALS.
    void GatherPortals();

    eRoomTree m_roomTree;
    cArray<cHandle> hPortals;
    eRoomSet* m_pWorldPrev = nullptr;
    eRoomSet* m_pWorldNext = nullptr;
    cHandle m_hEnvironment;
    eWorld* m_pWorld = nullptr;
};

// The group of eRoomSet: id 547, "RoomSetGroup".
cGROUP_CLASS(eRoomSetGroup, eRoomSet, 547);
