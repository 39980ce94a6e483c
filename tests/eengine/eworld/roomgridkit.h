#pragma once
// A square grid of box rooms joined by doors, for the cull tests: geoms that record the culls they
// get, placed at fixed pseudo-random points, and what an eye sees of them through the open doors,
// computed from rays against the walls.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ccore/cmempool.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "geomtestkit.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"
#include "roombuilder.h"

// Records each cull, once per stamp, instead of adding draw entries.
class SeenGeom : public TestDynamicGeom {
public:
    void Cull(int stamp, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {
        if (stamp == GetVisitStamp()) return;
        SetVisitStamp(stamp);
        s_seen.insert(this);
    }
    static bool WasCulled(const eGeom* geom) { return s_seen.count(geom) != 0; }
    static inline std::set<const eGeom*> s_seen;
};

class cRoomGrid {
public:
    static constexpr float CELL = 10.0f, HEIGHT = 4.0f;
    static constexpr float DOOR_LOW = 4.0f, DOOR_HIGH = 6.0f, DOOR_TOP = 3.0f;
    // Whether the wall between cells (i0, j0) and (i1, j1), the second one step up in x or y, has a
    // door.
    using DoorRule = std::function<bool(int i0, int j0, int i1, int j1)>;

    // size x size rooms of CELL x CELL x HEIGHT from the origin, cell (i, j) at x = i CELL and
    // y = j CELL; each inner wall that the rule allows has a 2 x 3 door at its middle. The room set
    // joins the world.
    cRoomGrid(cMemPool& pool, eWorld& world, int size, DoorRule hasDoor)
        : m_world(world), m_rooms(pool), m_nSize(size) {
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
                m_grid.push_back(m_rooms.AddBox(
                    mBox(mVector3(i * CELL, j * CELL, 0), mVector3((i + 1) * CELL, (j + 1) * CELL, HEIGHT))));
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                if (i + 1 < size && hasDoor(i, j, i + 1, j))
                    m_doors[{i, j, i + 1, j}] = m_rooms.AddDoor(
                        Room(i, j), Room(i + 1, j), mVector3((i + 1) * CELL, j * CELL + DOOR_LOW, 0),
                        mVector3(0, 1, 0), DOOR_HIGH - DOOR_LOW, DOOR_TOP);
                if (j + 1 < size && hasDoor(i, j, i, j + 1))
                    m_doors[{i, j, i, j + 1}] = m_rooms.AddDoor(
                        Room(i, j), Room(i, j + 1), mVector3(i * CELL + DOOR_HIGH, (j + 1) * CELL, 0),
                        mVector3(-1, 0, 0), DOOR_HIGH - DOOR_LOW, DOOR_TOP);
            }
        m_rooms.Finish();
        m_rooms.AddToWorld(world);
    }
    cRoomGrid(const cRoomGrid&) = delete;
    cRoomGrid& operator=(const cRoomGrid&) = delete;
    // The geoms go before the rooms.
    ~cRoomGrid() { m_geoms.clear(); }

    int GetSize() const { return m_nSize; }
    eRoom* Room(int i, int j) const { return m_grid[j * m_nSize + i]; }
    // The room of the cell holding the point (by x and y); null off the grid.
    eRoom* RoomAt(const mVector3& p) const {
        if (p.x < 0.0f || p.y < 0.0f) return nullptr;
        const int i = int(p.x / CELL), j = int(p.y / CELL);
        return i < m_nSize && j < m_nSize ? Room(i, j) : nullptr;
    }
    // The door between the cells; null when the wall has none.
    ePortal* Door(int i0, int j0, int i1, int j1) const {
        const auto it = m_doors.find({i0, j0, i1, j1});
        return it == m_doors.end() ? nullptr : it->second;
    }

    // perRoom geoms in every room, at pseudo-random points at least 1 from the walls.
    void Fill(int perRoom) {
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / float(1 << 24);
        };
        for (int j = 0; j < m_nSize; ++j)
            for (int i = 0; i < m_nSize; ++i)
                for (int k = 0; k < perRoom; ++k)
                    Add(mVector3(i * CELL + 1 + 8 * next(), j * CELL + 1 + 8 * next(), 0.5f + 2.5f * next()));
    }
    // A geom of radius 0.4 at the point, placed in the world.
    SeenGeom* Add(const mVector3& at) {
        auto g = std::make_unique<SeenGeom>();
        g->Initialize(nullptr, true);
        g->SetScaleAndFlags(0.4f, eGeom::GF_SCALEXYZ);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        g->SetLocalToWorld(m);
        g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        g->SetWorld(&m_world);
        eGeom::UpdateAll();
        m_geoms.push_back(std::move(g));
        return m_geoms.back().get();
    }
    const std::vector<std::unique_ptr<SeenGeom>>& Geoms() const { return m_geoms; }
    void ClearGeoms() { m_geoms.clear(); }

    // True when the segment from the eye crosses every wall inside an open (active) door.
    bool ThroughDoors(const mVector3& eye, const mVector3& p) const {
        for (int axis = 0; axis < 2; ++axis) {
            const float a = eye[axis], b = p[axis];
            for (int k = 1; k < m_nSize; ++k) {
                const float wall = k * CELL;
                if ((a - wall) * (b - wall) >= 0.0f) continue;
                const float t = (wall - a) / (b - a);
                mVector3 hit;
                hit.Lerp(eye, p, t);
                const int other = 1 - axis;
                const int cellOther = int(hit[other] / CELL);
                const float along = hit[other] - cellOther * CELL;
                const int i0 = axis == 0 ? k - 1 : cellOther, j0 = axis == 0 ? cellOther : k - 1;
                const int i1 = axis == 0 ? k : cellOther, j1 = axis == 0 ? cellOther : k;
                const ePortal* door = Door(i0, j0, i1, j1);
                if (!door || !door->IsActive() || along <= DOOR_LOW || along >= DOOR_HIGH ||
                    hit.z >= DOOR_TOP)
                    return false;
            }
        }
        return true;
    }
    // True when a sample point of the geom's sphere lies inside the view and is seen from the eye
    // through the doors.
    bool SeenThroughDoors(eGeom& geom, const mFrustum& frustum, const mVector3& eye) const {
        const mVector3 c = geom.GetLocalToWorld().m_pos;
        const float r = 0.9f * geom.GetScaledRadius();
        const mVector3 offsets[] = {{0, 0, 0},  {r, 0, 0}, {-r, 0, 0}, {0, r, 0},
                                    {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
        for (const mVector3& o : offsets) {
            mVector3 p = c;
            p += o;
            if (frustum.ClipSphere(mSphere(p, 0.01f), mFrustum::CLIP_START) == mFrustum::CLIP_INSIDE &&
                ThroughDoors(eye, p))
                return true;
        }
        return false;
    }
    // The world frustum of an eye looking along the heading and pitch (degrees), 70 x 50 degrees,
    // 0.1 to 100.
    static mFrustum View(const mVector3& eye, float heading, float pitch = 0.0f) {
        mFrustum local;
        local.SetPerspective(70.0f, 50.0f, 0.1f, 100.0f);
        mFrustum world;
        world.Transform(local, Frame(eye, heading, pitch));
        return world;
    }
    // The eye's frame: y along the heading and pitch, x level to the right, z up from both.
    static mMatrix4 Frame(const mVector3& eye, float heading, float pitch = 0.0f) {
        mMatrix4 m = mMatrix4::Identity();
        mVector3 forward;
        forward.SetHeadingPitch(heading, pitch);
        m.m_rows[1] = forward;
        m.m_rows[0].Cross(forward, mVector3(0, 0, 1));
        m.m_rows[0].Normalize();
        m.m_rows[2].Cross(m.m_rows[0], forward);
        m.m_pos = eye;
        return m;
    }

private:
    eWorld& m_world;
    cRoomBuilder m_rooms;
    int m_nSize;
    std::vector<eRoom*> m_grid;
    std::map<std::array<int, 4>, ePortal*> m_doors;
    std::vector<std::unique_ptr<SeenGeom>> m_geoms;
};
