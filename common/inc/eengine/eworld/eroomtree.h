#pragma once
// The box tree of child rooms that container rooms and room sets keep: nodes with bounds, each
// either internal (bit 15 of count-or-child set: children (count-or-child & 0x7FFF) and the one
// after it) or a leaf listing count-or-child rooms of the handle array from first on. Node 0 is
// the root. A traversal keeps at most 50 nodes pending; a tree read from a file is checked so that
// every traversal stays inside its arrays, meets no node twice and fits that stack.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "mmath/mbox.h"

class cReadBlock;
class cWriteBlock;
class eCamera;
class eCameraBins;
class eMaterial;
class eRoom;
class eRoomSet;
class eVolumeQuery;
class eWorld;
class mFrustum;
class mVector3;

struct eRoomTreeNode {
    static constexpr uint16_t INTERNAL = 0x8000;
    // Stored as two 16-bit values and the box's six floats.
    static constexpr uint32_t STREAM_MIN_BYTES = 28;

    uint16_t m_nFirst = 0;
    uint16_t m_nCountOrChild = 0;
    mBox m_bounds;

    bool IsInternal() const { return (m_nCountOrChild & INTERNAL) != 0; }
    int GetChild() const { return m_nCountOrChild & 0x7FFF; }
    int GetCount() const { return m_nCountOrChild; }

    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};

class eRoomTree {
public:
    // What a walk of the tree asks: whether to go into a node, and what to do with each resolving
    // room of an entered leaf (true stops the walk).
    class Visitor {
    public:
        virtual bool Enter(const eRoomTreeNode& node) = 0;
        virtual bool Leaf(eRoom* room) = 0;

    protected:
        ~Visitor() = default;
    };

    // The most nodes a traversal keeps pending.
    static constexpr int MAX_PENDING = 50;

    // The node array, then the room handle array. A tree that fails its check is reported
    // ("Room tree rejected: ...") and emptied; the read itself goes on.
    bool Read(cReadBlock& block);
#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
    // For tools and tests: the nodes and rooms as built elsewhere (the tree lies in a pool); false
    // and empty when they fail the check.
    bool SetData(const eRoomTreeNode* nodes, int nodeCount, const cHandle* rooms, int roomCount);
    void Clear();

    // The first room of the leaves whose bounds hold the point that answers eRoom::FindRoomAt.
    eRoom* FindRoom(const mVector3& point) const;
    // Culls the contents of every room whose bounds the frustum reaches; portals are not used.
    void CullRooms(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, int redrawCount,
                   eMaterial* const* redrawMaterials, float fade) const;
    // Has the rooms that the query's sphere reaches test their volumes.
    void QueryVolumes(int stamp, eVolumeQuery* query, uint64_t filterId) const;
    // Walks from node 0, the second child of an inner node before the first; at most MAX_PENDING
    // nodes pending.
    void Visit(Visitor& visitor) const;
    // Adds or removes every room of the handle array, in order.
    void AddToWorld(eWorld* world, eRoomSet* roomSet) const;
    void RemoveFromWorld(eWorld* world) const;

    int GetNodeCount() const { return m_nodes.GetSize(); }
    int GetRoomCount() const { return m_rooms.GetSize(); }
    const eRoomTreeNode& GetNode(int index) const { return m_nodes[index]; }
    cHandle GetRoomHandle(int index) const { return m_rooms[index]; }
    const cArray<eRoomTreeNode>& GetNodes() const { return m_nodes; }
    const cArray<cHandle>& GetRooms() const { return m_rooms; }

private:
    // Null when the arrays form a tree every traversal can walk; else what is wrong.
    const char* Check() const;
    // Walks from node 0: enter(node) says whether to go on into a node; leaf(room) is called for
    // each resolving room of an entered leaf and stops the walk by returning true.
    template <class Enter, class Leaf>
    void Walk(Enter&& enter, Leaf&& leaf) const;

    cArray<eRoomTreeNode> m_nodes;
    cArray<cHandle> m_rooms;
};
