/*
 * Finds the rooms that matter for a point, a frustum or a sphere by walking a binary tree of
 * bounding boxes. Queries share Walk, which takes one function to accept or skip a node and
 * another to handle each room in a leaf. Walk does not test indices, so Read and SetData run Check
 * first and keep no tree that fails it. FindRoom and eRoom::FindRoomAt call each other, since a
 * container room has a tree of its own.
 */
#include "eengine/eworld/eroomtree.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cstack.h"
#include "ccore/cstreamops.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/evolumequery.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"

void eRoomTreeNode::Write(cWriteBlock& block) const {
    block.WriteU16(m_nFirst);
    // One field serves both kinds of node: a leaf's room count or an internal node's first child,
    // told apart by IsInternal.
    block.WriteU16(m_nCountOrChild);
    m_bounds.Write(block);
}

void eRoomTreeNode::Read(cReadBlock& block) {
    m_nFirst = block.ReadU16();
    m_nCountOrChild = block.ReadU16();
    m_bounds.Read(block);
}

// Starts at node 0 and goes depth first. When enter returns false the whole branch is skipped;
// when leaf returns true the walk ends.
template <class Enter, class Leaf>
void eRoomTree::Walk(Enter&& enter, Leaf&& leaf) const {
    if (m_nodes.GetSize() == 0) return;
    cStack<int32_t, MAX_PENDING> pending;
    pending.Push(0);
    int32_t index = 0;
    // Pop reports an empty stack, so the walk ends on the emptiness test.
    while (!pending.IsEmpty() && pending.Pop(index)) {
        const eRoomTreeNode& node = m_nodes[index];
        if (!enter(node)) continue;
        if (node.IsInternal()) {
            // A full stack is reported by the push; the walk goes on without that branch.
            pending.Push(node.GetChild());
            // Siblings lie side by side, so one index names both. The second is pushed last and
            // visited first: a root with child 1 leads to node 2 and its branch, then to node 1.
            pending.Push(node.GetChild() + 1);
            continue;
        }
        for (int i = 0; i < node.GetCount(); ++i) {
            eRoom* room = DynamicCast<eRoom>(m_rooms[node.m_nFirst + i].Get());
            if (room && leaf(room)) return;
        }
    }
}

void eRoomTree::Visit(Visitor& visitor) const {
    Walk([&](const eRoomTreeNode& node) { return visitor.Enter(node); },
         [&](eRoom* room) { return visitor.Leaf(room); });
}

// Follows the tree as Walk does and returns the fault as text, or null when there is none.
// Refusing a node reached twice rules out cycles, which would keep Walk going forever.
const char* eRoomTree::Check() const {
    const int nodes = m_nodes.GetSize();
    if (nodes == 0) return m_rooms.GetSize() == 0 ? nullptr : "rooms without nodes";
    // Child indices are 15 bits, so no tree reaches past node 32768.
    constexpr int MAX_REACHABLE = 0x8000 + 1;
    uint8_t seen[MAX_REACHABLE / 8 + 1];
    std::memset(seen, 0, sizeof(seen));
    int32_t stack[MAX_PENDING];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const int index = stack[--depth];
        if (seen[index >> 3] & (1u << (index & 7))) return "a node is reached twice";
        // One bit per node: index 13 is bit 5 of byte 1.
        seen[index >> 3] |= static_cast<uint8_t>(1u << (index & 7));
        const eRoomTreeNode& node = m_nodes[index];
        if (node.IsInternal()) {
            // Both children must exist: among 5 nodes, child 3 is accepted as 3 and 4, while child
            // 4 would need node 5.
            if (node.GetChild() + 1 >= nodes) return "a child index lies outside the nodes";
            // Walk pushes in the same order and may skip branches, so it never has more nodes
            // pending than are counted here.
            if (depth + 2 > MAX_PENDING) return "more than 50 nodes pending";
            stack[depth++] = node.GetChild();
            stack[depth++] = node.GetChild() + 1;
        } else if (node.m_nFirst + node.GetCount() > m_rooms.GetSize()) {
            return "a leaf's rooms lie outside the room handles";
        }
    }
    return nullptr;
}

// False means the stream failed. A tree that was read whole but rejected gives true and stays
// empty, so the rest of the record can still be read.
bool eRoomTree::Read(cReadBlock& block) {
    Clear();
    block >> m_nodes >> m_rooms;
    if (block.HasFailed()) {
        Clear();
        return false;
    }
    if (const char* fault = Check()) {
        cLogError("Room tree rejected: %s (%i nodes, %i rooms).", fault, m_nodes.GetSize(),
                  m_rooms.GetSize());
        Clear();
    }
    return true;
}

#if !defined(KG_FINAL)
void eRoomTree::Write(cWriteBlock& block) const { block << m_nodes << m_rooms; }
#endif

// Unlike Read, gives false for a rejected tree too. The inputs must not point into this tree's own
// arrays, which are cleared before the copy.
bool eRoomTree::SetData(const eRoomTreeNode* nodes, int nodeCount, const cHandle* rooms, int roomCount) {
    Clear();
    m_nodes.SetSize(nodeCount, eRoomTreeNode());
    m_rooms.SetSize(roomCount, cHandle());
    if (m_nodes.GetSize() != nodeCount || m_rooms.GetSize() != roomCount) {
        Clear();
        return false;
    }
    for (int i = 0; i < nodeCount; ++i) m_nodes[i] = nodes[i];
    for (int i = 0; i < roomCount; ++i) m_rooms[i] = rooms[i];
    if (Check()) {
        Clear();
        return false;
    }
    return true;
}

void eRoomTree::Clear() {
    m_nodes.SetSize(0, eRoomTreeNode());
    m_rooms.SetSize(0, cHandle());
}

// The first room in walk order that claims the point wins, and the answer may be a child of a room
// listed here.
eRoom* eRoomTree::FindRoom(const mVector3& point) const {
    eRoom* found = nullptr;
    Walk([&](const eRoomTreeNode& node) { return node.m_bounds.ContainsPoint(point) != mVolume::NONE; },
         [&](eRoom* room) {
             found = room->FindRoomAt(point);
             return found != nullptr;
         });
    return found;
}

void eRoomTree::CullRooms(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins,
                          int redrawCount, eMaterial* const* redrawMaterials, float fade) const {
    // Shared by both functions: enter sets it for a node just before leaf sees that node's rooms.
    // A node wholly inside spares its rooms the box test; otherwise the test starts from the
    // node's result.
    int clip = mFrustum::CLIP_START;
    Walk(
        [&](const eRoomTreeNode& node) {
            clip = frustum->ClipBox(node.m_bounds, mFrustum::CLIP_START);
            return clip != mFrustum::CLIP_OUTSIDE;
        },
        [&](eRoom* room) {
            if (clip == mFrustum::CLIP_INSIDE ||
                frustum->ClipBox(room->GetBounds(), clip) != mFrustum::CLIP_OUTSIDE)
                room->CullContents(stamp, camera, frustum, bins, redrawCount, redrawMaterials, fade);
            return false;
        });
}

void eRoomTree::QueryVolumes(int stamp, eVolumeQuery* query, uint64_t filterId) const {
    const mSphere& sphere = query->GetSphere();
    Walk(
        [&](const eRoomTreeNode& node) {
            // Empty bounds are skipped before the sphere test. Rooms in an accepted leaf are asked
            // without a box test of their own.
            return !node.m_bounds.IsEmpty() && node.m_bounds.ClassifySphere(sphere) != mVolume::NONE;
        },
        [&](eRoom* room) {
            room->QueryVolumes(stamp, query, filterId);
            return false;
        });
}

// Goes through the handles and not the nodes, so a room that no leaf names is added as well;
// RemoveFromWorld does the same.
void eRoomTree::AddToWorld(eWorld* world, eRoomSet* roomSet) const {
    for (int i = 0; i < m_rooms.GetSize(); ++i)
        if (eRoom* room = DynamicCast<eRoom>(m_rooms[i].Get())) room->AddToWorld(world, roomSet);
}

void eRoomTree::RemoveFromWorld(eWorld* world) const {
    for (int i = 0; i < m_rooms.GetSize(); ++i)
        if (eRoom* room = DynamicCast<eRoom>(m_rooms[i].Get())) room->RemoveFromWorld(world);
}
