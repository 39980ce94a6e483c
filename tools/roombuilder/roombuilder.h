#pragma once
// Rooms as boxes (each with a six-plane BSP tree whose inside is the box) joined by
// doors (portals in the shared wall, with the visibility entries of both rooms), all made in a
// pool and registered so that their handles resolve. Every room sees every other portal of its
// own through each door unless a test narrows it. The builder removes what it added to a world and
// deletes everything it made. Its objects are registered under GUIDs of its own, or from first on
// (first's word, serials counting up) when a writer wants them fixed.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eroomvolumelink.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"

class cRoomBuilder {
public:
    explicit cRoomBuilder(cMemPool& pool, const cGUID& first = cGUID())
        : m_pool(pool), m_nWord(first.GetFirst()), m_nSerial(first.GetSecond()) {
        eRoomGeomLink::InitPool();
        eRoomVolumeLink::InitPool();
        m_pSet = static_cast<eRoomSet*>(cNewObject<eRoomSet>(&m_pool, nullptr));
    }
    cRoomBuilder(const cRoomBuilder&) = delete;
    cRoomBuilder& operator=(const cRoomBuilder&) = delete;
    ~cRoomBuilder() {
        RemoveFromWorld();
        delete m_pSet;
        for (eRoom* room : m_rooms) delete room;
        for (ePortal* portal : m_portals) delete portal;
    }

    // The six planes of the box, facing in, as a BSP tree made in the pool for owner.
    eBspTree* MakeBoxTree(const mBox& box, cBase* owner) { return BuildBoxTree(m_pool, box, owner); }
    static eBspTree* BuildBoxTree(cMemPool& pool, const mBox& box, cBase* owner) {
        const mPlane planes[6] = {
            mPlane(mVector3(1, 0, 0), box.m_min.x), mPlane(mVector3(-1, 0, 0), -box.m_max.x),
            mPlane(mVector3(0, 1, 0), box.m_min.y), mPlane(mVector3(0, -1, 0), -box.m_max.y),
            mPlane(mVector3(0, 0, 1), box.m_min.z), mPlane(mVector3(0, 0, -1), -box.m_max.z),
        };
        return BuildConvexTree(pool, planes, owner);
    }
    // The six planes, each facing in, as a BSP tree made in the pool for owner: inside every plane
    // is inside the tree.
    static eBspTree* BuildConvexTree(cMemPool& pool, const mPlane (&planes)[6], cBase* owner) {
        eBspTree* tree = static_cast<eBspTree*>(cNewObject<eBspTree>(&pool, owner));
        eBspNode nodes[6];
        for (int i = 0; i < 6; ++i) {
            nodes[i].nPlane = static_cast<uint8_t>(i);
            nodes[i].nLeft = eBspNode::NODE_OUTSIDE;
            nodes[i].nRight = i == 5 ? eBspNode::NODE_INSIDE : static_cast<uint8_t>(i + 1);
        }
        tree->SetData(nodes, 6, planes, 6);
        return tree;
    }

    // A box room, registered, with no portals yet.
    eRoom* AddBox(const mBox& box, uint32_t roomFlags = 0) {
        eRoom* room = static_cast<eRoom*>(cNewObject<eRoom>(&m_pool, nullptr));
        room->SetShape(roomFlags, box, MakeBoxTree(box, room));
        Register(room);
        m_rooms.push_back(room);
        m_doors.emplace_back();
        return room;
    }

    // A door of width along the unit direction and height up +z from corner; its front side, the
    // one the frame's y row points to (z x along), faces the front room.
    ePortal* AddDoor(eRoom* front, eRoom* back, const mVector3& corner, const mVector3& along, float width,
                     float height) {
        ePortal* portal = static_cast<ePortal*>(cNewObject<ePortal>(&m_pool, nullptr));
        mMatrix4 frame = mMatrix4::Identity();
        frame.m_rows[0] = along;
        frame.m_rows[2] = mVector3(0, 0, 1);
        frame.m_rows[1].Cross(frame.m_rows[2], along);
        frame.m_pos = corner;
        portal->SetGeometry(frame, width, height);
        Register(portal);
        m_portals.push_back(portal);
        DoorsOf(front).push_back({portal, false});
        DoorsOf(back).push_back({portal, true});
        return portal;
    }

    // Writes each room's portals and visibility entries: through each door every other portal.
    void Finish() {
        for (size_t r = 0; r < m_rooms.size(); ++r) {
            std::vector<cHandle> handles;
            std::vector<int16_t> vis;
            const std::vector<Door>& doors = m_doors[r];
            for (size_t i = 0; i < doors.size(); ++i) {
                cHandle h;
                h.Set(doors[i].portal);
                handles.push_back(h);
                const uint32_t others = 0x7FFFu & ~(1u << i);
                vis.push_back(static_cast<int16_t>(others | (doors[i].back ? 0x8000u : 0u)));
            }
            m_rooms[r]->SetPortals(handles.data(), vis.data(), static_cast<int>(handles.size()));
        }
    }

    // The builder's room set joins the world; the builder takes it out again. Its tree is one leaf
    // holding every room (in the order made) or, with leafRooms above 0, split at the median of
    // its longest axis down to leaves of at most leafRooms rooms, as a map's set is.
    void AddToWorld(eWorld& world, int leafRooms = 0) {
        m_pWorld = &world;
        FillSet(*m_pSet, leafRooms);
        m_pSet->AddToWorld(&world);
    }
    // The same tree and rooms into another set (one a writer saves), which stays out of any world.
    void FillSet(eRoomSet& set, int leafRooms = 0) const {
        std::vector<eRoom*> order = m_rooms;
        std::vector<eRoomTreeNode> nodes(1);
        const size_t leaf = leafRooms > 0 ? static_cast<size_t>(leafRooms) : order.size();
        BuildNode(nodes, 0, order, 0, order.size(), leaf);
        std::vector<cHandle> handles;
        for (eRoom* room : order) {
            handles.emplace_back();
            handles.back().Set(room);
        }
        set.SetRooms(nodes.data(), m_rooms.empty() ? 0 : static_cast<int>(nodes.size()), handles.data(),
                     static_cast<int>(handles.size()));
    }
    void RemoveFromWorld() {
        if (!m_pWorld) return;
        m_pSet->RemoveFromWorld();
        m_pWorld = nullptr;
    }

    const std::vector<eRoom*>& Rooms() const { return m_rooms; }
    const std::vector<ePortal*>& Portals() const { return m_portals; }
    eRoomSet* Set() { return m_pSet; }

private:
    struct Door {
        ePortal* portal;
        bool back;
    };

    // Node index covers order[begin, end): a leaf when it has at most leaf rooms, else two
    // children (appended) holding the halves along the longest axis.
    static void BuildNode(std::vector<eRoomTreeNode>& nodes, size_t index, std::vector<eRoom*>& order,
                          size_t begin, size_t end, size_t leaf) {
        mBox bounds;
        for (size_t i = begin; i < end; ++i) bounds.Merge(order[i]->GetBounds());
        nodes[index].m_bounds = bounds;
        if (end - begin <= leaf) {
            nodes[index].m_nFirst = static_cast<uint16_t>(begin);
            nodes[index].m_nCountOrChild = static_cast<uint16_t>(end - begin);
            return;
        }
        mVector3 size;
        size.Sub(bounds.m_max, bounds.m_min);
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
        const size_t middle = begin + (end - begin) / 2;
        std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                         [axis](const eRoom* a, const eRoom* b) {
                             return a->GetBounds().m_min[axis] + a->GetBounds().m_max[axis] <
                                    b->GetBounds().m_min[axis] + b->GetBounds().m_max[axis];
                         });
        const size_t child = nodes.size();
        nodes.resize(child + 2);
        nodes[index].m_nCountOrChild = static_cast<uint16_t>(eRoomTreeNode::INTERNAL | child);
        BuildNode(nodes, child, order, begin, middle, leaf);
        BuildNode(nodes, child + 1, order, middle, end, leaf);
    }
    std::vector<Door>& DoorsOf(eRoom* room) {
        for (size_t i = 0; i < m_rooms.size(); ++i)
            if (m_rooms[i] == room) return m_doors[i];
        return m_doors.back();
    }
    void Register(cObject* object) {
        static uint32_t s_nNext = 0;
        object->SetGUID(m_nWord ? cGUID(m_nWord, m_nSerial++) : cGUID(0x800F1E1D, ++s_nNext));
        cManager::Add(object);
    }

    cMemPool& m_pool;
    uint32_t m_nWord;
    uint32_t m_nSerial;
    std::vector<eRoom*> m_rooms;
    std::vector<ePortal*> m_portals;
    std::vector<std::vector<Door>> m_doors;
    eWorld* m_pWorld = nullptr;
    eRoomSet* m_pSet = nullptr;
};
