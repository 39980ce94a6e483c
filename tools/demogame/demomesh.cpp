/*
 * Collects geometry in one triangle list per material slot and derives drawing data from it. Boxes
 * break down into quads, and a quad appends a grid of vertices and its triangles to the slot's
 * list. Chunk copies out the lists that hold triangles; Boxes and Bake walk such a copy, so their
 * results match it list by list and vertex by vertex. Geometry added after a call is missing from
 * that call's result, so these come last.
 */
#include "demomesh.h"

#include <algorithm>
#include <cmath>

#include "eengine/eworld/estaticlight.h"
#include "mmath/mcolor.h"

namespace {

mVector3 Along(const mVector3& corner, const mVector3& right, float s, const mVector3& up, float t) {
    mVector3 p = corner;
    p.AddScaled(right, s);
    p.AddScaled(up, t);
    return p;
}

// Clamping comes first because summed light can pass 1, which would not fit a byte. Rounding is to
// nearest: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float value) {
    const float clamped = std::min(std::max(value, 0.0f), 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

cDemoMesh::cDemoMesh(int slots) : m_lists(static_cast<size_t>(slots)) {
    // Chunk drops empty lists, so a list's place there can differ from its slot. With only slots 0
    // and 2 filled, the second list still carries material 2.
    for (int i = 0; i < slots; ++i) m_lists[static_cast<size_t>(i)].nMaterial = static_cast<uint16_t>(i);
}

void cDemoMesh::AddQuad(int slot, const mVector3& corner, const mVector3& right, const mVector3& up,
                        float tile, float cell) {
    eMeshChunkBuilder::StaticList& list = m_lists[static_cast<size_t>(slot)];
    mVector3 normal;
    normal.Cross(right, up);
    normal.Normalize();
    const float width = right.Length(), height = up.Length();
    // Rounding up keeps cells within the requested size. A quad 2.5 wide and 1 high with cell 1
    // gets 3 by 1 cells, hence 4 by 2 vertices.
    const int across = std::max(1, static_cast<int>(std::ceil(width / cell)));
    const int down = std::max(1, static_cast<int>(std::ceil(height / cell)));
    // Indices count from the start of the slot's list, not of the quad. They are 16 bits wide,
    // which limits a slot to 65536 vertices.
    const auto first = static_cast<uint16_t>(list.verts.size());
    for (int j = 0; j <= down; ++j)
        for (int i = 0; i <= across; ++i) {
            const float s = static_cast<float>(i) / across, t = static_cast<float>(j) / down;
            const mVector3 p = Along(corner, right, s, up, t);
            list.verts.push_back(
                {p.x, p.y, p.z, normal.x, normal.y, normal.z, s * width / tile, (1.0f - t) * height / tile});
        }
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            const auto a = static_cast<uint16_t>(first + j * (across + 1) + i);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + across + 1);
            const auto d = static_cast<uint16_t>(c + 1);
            // c lies one row further along up than a. In a fresh list of 3 by 1 cells the first
            // cell has a=0, b=1, c=4, d=5, giving 0,1,4 and 1,5,4, both counter-clockwise about
            // the normal.
            list.indices.insert(list.indices.end(), {a, b, c, b, d, c});
        }
}

void cDemoMesh::AddBox(int slot, const mBox& box, bool inward, float tile, uint32_t skipFaces, float cell) {
    const mVector3& lo = box.m_min;
    const mVector3& hi = box.m_max;
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    struct Face {
        mVector3 corner, right, up;
    };
    // Each face seen from outside the box.
    const Face faces[6] = {
        {mVector3(lo.x, hi.y, lo.z), mVector3(0, -dy, 0), mVector3(0, 0, dz)},  // -x
        {mVector3(hi.x, lo.y, lo.z), mVector3(0, dy, 0), mVector3(0, 0, dz)},   // +x
        {mVector3(lo.x, lo.y, lo.z), mVector3(dx, 0, 0), mVector3(0, 0, dz)},   // -y
        {mVector3(hi.x, hi.y, lo.z), mVector3(-dx, 0, 0), mVector3(0, 0, dz)},  // +y
        {mVector3(lo.x, hi.y, lo.z), mVector3(dx, 0, 0), mVector3(0, -dy, 0)},  // -z
        {mVector3(lo.x, lo.y, hi.z), mVector3(dx, 0, 0), mVector3(0, dy, 0)},   // +z
    };
    for (int i = 0; i < 6; ++i) {
        // Bit i stands for row i of the table, so the rows must keep their order. A mask of 48 (16
        // + 32) omits -z and +z, for solid boxes too.
        if (skipFaces & (1u << i)) continue;
        const Face& f = faces[i];
        if (!inward) {
            AddQuad(slot, f.corner, f.right, f.up, tile, cell);
            continue;
        }
        // Seen from inside: the same rectangle with its right edge reversed.
        mVector3 corner = f.corner, right = f.right;
        // Starting at the far end and running back covers the same area but flips right x up,
        // which turns both normal and winding inward.
        corner += f.right;
        right.Scale(-1.0f);
        AddQuad(slot, corner, right, f.up, tile, cell);
    }
}

eMeshChunkBuilder::Static cDemoMesh::Chunk() const {
    eMeshChunkBuilder::Static chunk;
    for (const eMeshChunkBuilder::StaticList& list : m_lists)
        if (!list.indices.empty()) chunk.lists.push_back(list);
    return chunk;
}

std::vector<mBox> cDemoMesh::Boxes() const {
    std::vector<mBox> boxes;
    for (const eMeshChunkBuilder::StaticList& list : Chunk().lists) {
        // Seeding with the first vertex keeps the origin out of the box unless the geometry
        // reaches it. Vertex 0 exists because a list with indices has vertices.
        mBox box(mVector3(list.verts[0].x, list.verts[0].y, list.verts[0].z),
                 mVector3(list.verts[0].x, list.verts[0].y, list.verts[0].z));
        for (const eFloatVertex& v : list.verts)
            box.Merge(mBox(mVector3(v.x, v.y, v.z), mVector3(v.x, v.y, v.z)));
        boxes.push_back(box);
    }
    return boxes;
}

float cDemoMesh::Radius() const {
    float radius = 0.0f;
    for (const eMeshChunkBuilder::StaticList& list : m_lists)
        for (const eFloatVertex& v : list.verts)
            radius = std::max(radius, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    return radius;
}

std::vector<uint32_t> cDemoMesh::Bake(const std::vector<const eStaticLight*>& lights,
                                      const mVector3& ambient) const {
    std::vector<uint32_t> colors;
    for (const eMeshChunkBuilder::StaticList& list : Chunk().lists)
        for (const eFloatVertex& v : list.verts) {
            const mVector3 point(v.x, v.y, v.z), normal(v.nx, v.ny, v.nz);
            mVector3 sum = ambient;
            for (const eStaticLight* light : lights) {
                const int samples = light->GetNumSamples();
                mVector3 total(0.0f, 0.0f, 0.0f);
                for (int s = 0; s < samples; ++s) {
                    eStaticLightSample sample;
                    mVector3 emitter = normal, color;
                    light->PrepareSample(sample, emitter, point);
                    light->ComputeLight(color, normal, sample, emitter);
                    total += color;
                }
                // The average keeps a light's strength independent of its sample count: four
                // samples of 0.2 add 0.2, not 0.8.
                sum.AddScaled(total, 1.0f / static_cast<float>(samples));
            }
            colors.push_back(mColor(255, ToByte(sum.x), ToByte(sum.y), ToByte(sum.z)).GetPacked());
        }
    return colors;
}
