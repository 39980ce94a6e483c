/*
 * Collides rays, swept spheres and resting spheres with a square terrain grid that is stored as
 * heights, one block of samples per tile. A query names its tile in info.nTriangle; the tile's
 * vertices are built on the stack from the heights and paired with one index list that all tiles
 * share. The grid's size and spacing come from a hook keyed by m_hTemplate, so without the hook or
 * the template each query finds nothing. Tests against whole shapes are passed on to pair routines
 * that take the other shape first.
 */
#include "eengine/ephysics/eheightmapshape.h"

#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/emeshshape.h"
#include "mmath/mlimits.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"
#include "mmath/mtriangle.h"

// Of the members used here, only m_heights is listed as a field. m_hTemplate is not, and GetGrid
// fails for as long as it is null.
cCLASS_NOCOPY(
    eHeightmapShape, "HeightmapShape", 743,
    cRecord<eHeightmapShape, eShape, eHeightmapShape::VERSION, eHeightmapShape::OLDEST_VERSION,
            cField<&eHeightmapShape::m_heights, 2>, cOnReadFailed<&eHeightmapShape::ReportReadFailed>>);

namespace {

// Splits each cell into two triangles along the diagonal from its lowest corner. Row 1, column 2
// has base 5 * 1 + 2 = 7 and gives (7, 13, 12) and (13, 7, 8), both counterclockwise seen from
// above, so their normals agree. The order, row by row with two triangles a cell, is what RayTest
// relies on to pick out part of a row.
struct cTileIndices {
    uint16_t v[eHeightmapShape::TILE_INDICES];
    constexpr cTileIndices() : v() {
        int n = 0;
        for (int r = 0; r < eHeightmapShape::TILE_CELLS; ++r)
            for (int c = 0; c < eHeightmapShape::TILE_CELLS; ++c) {
                const uint16_t base = uint16_t(eHeightmapShape::TILE_SIDE * r + c);
                // The offsets 5 and 6 are the next row's vertices and hold only while TILE_SIDE is
                // 5.
                const uint16_t cell[6] = {base, uint16_t(base + 6), uint16_t(base + 5), uint16_t(base + 6),
                                          base, uint16_t(base + 1)};
                for (uint16_t i : cell) v[n++] = i;
            }
    }
};
constexpr cTileIndices TILE_INDEX_LIST;

// Triangle k of the tile with its plane from the vertices.
mTriangle TileTriangle(const mVector3* verts, const uint16_t* indices, int k) {
    mTriangle triangle(verts[indices[3 * k]], verts[indices[3 * k + 1]], verts[indices[3 * k + 2]],
                       mTriangle::MASK_ALL);
    triangle.SetPlane();
    return triangle;
}

// The first and last cell along one axis that the span [lo, hi] touches, from the tile's origin and
// spacing; a hair wider, so that a hit on a cell's edge is found in both cells; false when none.
bool CellRange(float lo, float hi, float origin, float spacing, int& first, int& last) {
    // Measured in cells, not world units, because it is applied after the division by the spacing.
    // With origin 0 and spacing 2, the span [2, 3] becomes 0.9999 to 1.5001 and so takes in cells
    // 0 and 1.
    const float margin = 1e-4f;
    const float a = (lo - origin) / spacing - margin, b = (hi - origin) / spacing + margin;
    // The negated comparisons also turn away NaN, which would pass a plain "b < 0" test and then
    // be cast to int. Past this line b is not negative and a is below TILE_CELLS, so both casts
    // below stay within the tile.
    if (!(b >= 0.0f) || !(a < float(eHeightmapShape::TILE_CELLS))) return false;
    first = a <= 0.0f ? 0 : int(a);
    // A span that ends on or beyond the far border belongs to the last cell, as there is no cell
    // numbered TILE_CELLS.
    last = b >= float(eHeightmapShape::TILE_CELLS) ? eHeightmapShape::TILE_CELLS - 1 : int(b);
    return true;
}

// The cells of the tile (verts, row-major from its lowest corner) under the segment's footprint:
// columns c0..c1 and rows r0..r1. Only these can hold a hit: a ray down crosses one of the 16.
struct cCellSpan {
    int c0, c1, r0, r1;
};
bool FootprintCells(const mSegment& segment, const mVector3* verts, cCellSpan& span) {
    // Cells are square, so the x spacing serves for y as well. When either axis misses, span may
    // be partly filled and must not be used.
    const float spacing = verts[1].x - verts[0].x;
    return CellRange(std::min(segment.m_start.x, segment.m_end.x),
                     std::max(segment.m_start.x, segment.m_end.x), verts[0].x, spacing, span.c0, span.c1) &&
           CellRange(std::min(segment.m_start.y, segment.m_end.y),
                     std::max(segment.m_start.y, segment.m_end.y), verts[0].y, spacing, span.r0, span.r1);
}

}  // namespace

void eHeightmapShape::ReportReadFailed(cReadBlock& block, const cType* type, uint32_t oldest) {
    block.ReadFailed(type->GetDisplayName(), oldest);
}

void eHeightmapShape::CopyFrom(const cBase* source) {
    const eHeightmapShape* other = DynamicCast<eHeightmapShape>(source);
    // A source of another type, or the shape itself, leaves everything as it was.
    if (!other || other == this) return;
    CopyCommon(*other);
    m_heights = other->m_heights;
    m_hTemplate = other->m_hTemplate;
}

// Every tile access passes through here. A true result means that the heights match the grid
// exactly, which is what lets BuildTileVertices index m_heights without a further size check. The
// grid may already be filled in when the answer is false, so callers have to look at the result
// first.
bool eHeightmapShape::GetGrid(Grid& grid) const {
    if (m_hTemplate.IsNull() || !s_hooks.pGetGrid || !s_hooks.pGetGrid(m_hTemplate, grid)) return false;
    // Squared in 64 bits: 50000 tiles a side make 2.5 billion, more than a 32-bit int holds.
    const int64_t tiles = int64_t(grid.nTiles) * grid.nTiles;
    return grid.nTiles > 0 && grid.fSpacing > 0.0f && m_heights.GetSize() == tiles * TILE_SAMPLES;
}

bool eHeightmapShape::HasData() const {
    Grid grid;
    return GetGrid(grid);
}

// Writes TILE_SIDE rows of TILE_SIDE vertices, x running fastest, so out needs room for a whole
// tile. On failure it writes nothing.
bool eHeightmapShape::BuildTileVertices(int tileX, int tileY, mVector3* out) const {
    Grid grid;
    if (!GetGrid(grid) || tileX < 0 || tileY < 0 || tileX >= grid.nTiles || tileY >= grid.nTiles)
        return false;
    // Shifts the grid so that the shape's origin lies on a tile corner near its middle. With 4
    // tiles a side, 4 cells a tile and spacing 2, tile 0 starts at (0 - 2) * 4 * 2 = -16 and tile
    // 2 at 0.
    const int half = grid.nTiles / 2;
    const float s = grid.fSpacing, x0 = float(tileX - half) * TILE_CELLS * s,
                y0 = float(tileY - half) * TILE_CELLS * s;
    // Samples are stored tile after tile, not as one large field. Neighbouring tiles therefore
    // each keep their own copy of the border they share, and a changed border height has to be
    // written to both or the surface tears open there.
    const float* h = &m_heights[(tileX + tileY * grid.nTiles) * TILE_SAMPLES];
    for (int i = 0; i < TILE_SIDE; ++i)
        for (int j = 0; j < TILE_SIDE; ++j)
            out[j + TILE_SIDE * i].Set(float(j) * s + x0, float(i) * s + y0, h[j + TILE_SIDE * i]);
    return true;
}

// Returns the triangle count, or 0 for a bad tile or a missing grid, in which case indices is left
// untouched. The vertices belong to the caller, while the index list is static and must not be
// freed.
int eHeightmapShape::GetTileTriangles(uint32_t tile, mVector3* vertices, const uint16_t*& indices) const {
    Grid grid;
    if (!GetGrid(grid) || tile >= uint32_t(grid.nTiles) * uint32_t(grid.nTiles)) return 0;
    // Tiles are numbered along x first: with 4 a side, tile 6 is x = 6 % 4 = 2 and y = 6 / 4 = 1.
    if (!BuildTileVertices(int(tile % uint32_t(grid.nTiles)), int(tile / uint32_t(grid.nTiles)), vertices))
        return 0;
    indices = TILE_INDEX_LIST.v;
    return TILE_TRIANGLES;
}

// The tile number goes to the hook unchecked; null comes back when there is no template or no
// hook.
eSurface* eHeightmapShape::GetTileSurface(uint32_t tile) const {
    if (m_hTemplate.IsNull() || !s_hooks.pGetTileSurface) return nullptr;
    return s_hooks.pGetTileSurface(m_hTemplate, tile);
}

const uint16_t* eHeightmapShape::GetTileIndices() { return TILE_INDEX_LIST.v; }

void eHeightmapShape::GetTriangleFeature(const mVector3* verts, const mVector3* edges, const mVector3& normal,
                                         int flags, const mVector3& direction, eCollisionSupport& feature) {
    eMeshShape::GetTriangleFeature(verts, edges, normal, flags, direction, feature);
}

eCollisionInfo eHeightmapShape::TileInfo(const eCollisionInfo& info) {
    eCollisionInfo tileInfo = info;
    // In a heightmap query nTriangle holds the tile, so the contacts get the tile number as their
    // surface. The change is made on a copy because the caller's info is const.
    tileInfo.nSurface = info.nTriangle;
    return tileInfo;
}

// Finds the nearest hit within one tile by testing only the cells under the segment. point, normal
// and distance are written only when the result is true.
bool eHeightmapShape::RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point,
                              mVector3& normal, float& distance) const {
    mVector3 verts[TILE_SAMPLES];
    const uint16_t* indices = nullptr;
    cCellSpan span;
    if (GetTileTriangles(info.nTriangle, verts, indices) == 0 || !FootprintCells(segment, verts, span))
        return false;
    // Starting from the segment's length drops hits beyond its end; after that each row has to
    // match or beat the nearest hit so far.
    float best = segment.m_fLength;
    bool any = false;
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    // A row's cells are consecutive in the index list, two triangles each.
    for (int r = span.r0; r <= span.r1; ++r) {
        mRayHit hit;
        // With 4 cells a row, row 2 and columns 1 to 3 give first = 2 * (8 + 1) = 18 and count = 2
        // * 3 = 6. The indices then start at 3 * 18 = 54.
        const int first = 2 * (r * TILE_CELLS + span.c0), count = 2 * (span.c1 - span.c0 + 1);
        if (!RayMesh(ray, verts, indices + 3 * first, count, false, hit) || hit.m_fT > best) continue;
        point = hit.m_position;
        normal = hit.m_normal;
        distance = best = hit.m_fT;
        any = true;
    }
    return any;
}

// Tests all the tile's triangles, not just those under the segment as RayTest does, because the
// sphere's radius can reach cells that the segment itself never crosses. The earliest hit wins,
// and of equal ones the first found.
bool eHeightmapShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                                mVector3& point, mVector3& normal, float& distance) const {
    mVector3 verts[TILE_SAMPLES];
    const uint16_t* indices = nullptr;
    const int count = GetTileTriangles(info.nTriangle, verts, indices);
    float best = mFLOAT_MAX;
    bool any = false;
    for (int k = 0; k < count; ++k) {
        mSweepHit hit;
        int32_t code;
        if (!SweepSphereTriangle(sphere, segment, TileTriangle(verts, indices, k), hit, code)) continue;
        any = true;
        if (hit.m_fT >= best) continue;
        best = distance = hit.m_fT;
        point = hit.m_point;
        normal = hit.m_normal;
    }
    return any;
}

// Calls hit(triangle, sphere j) for each of the tile's triangles and each sphere; true when any hit
// answered true.
template <class Hit>
bool EachTileSphere(const eHeightmapShape& shape, const eCollisionInfo& info, int count, Hit hit) {
    mVector3 verts[eHeightmapShape::TILE_SAMPLES];
    const uint16_t* indices = nullptr;
    const int triangles = shape.GetTileTriangles(info.nTriangle, verts, indices);
    bool any = false;
    for (int k = 0; k < triangles; ++k) {
        const mTriangle triangle = TileTriangle(verts, indices, k);
        // The call stands before the "||" on purpose. The other way round, the first hit would
        // short-circuit the rest, and their contacts would never be added to the collector.
        for (int j = 0; j < count; ++j) any = hit(triangle, j) || any;
    }
    return any;
}

// Adds a contact for each sphere and triangle that meet, not just the earliest. Sphere j moves
// along segment j, so both arrays need count entries.
bool eHeightmapShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                   const eCollisionInfo& info, eContactCollector& collector) const {
    const eCollisionInfo tileInfo = TileInfo(info);
    return EachTileSphere(*this, info, count, [&](const mTriangle& triangle, int j) {
        mSweepHit hit;
        int32_t code;
        if (!SweepSphereTriangle(spheres[j], segments[j], triangle, hit, code)) return false;
        AddTriangleHit(collector, eContactCollector::CT_NORMAL, tileInfo, hit.m_point, hit.m_normal, hit.m_fT,
                       code, triangle);
        return true;
    });
}

// The resting counterpart of SweepSpheres: it takes no segments, and the contacts are filed as
// CT_EMBEDDED.
bool eHeightmapShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                   eContactCollector& collector) const {
    const eCollisionInfo tileInfo = TileInfo(info);
    return EachTileSphere(*this, info, count, [&](const mTriangle& triangle, int j) {
        mSweepHit hit;
        int32_t code;
        if (!OverlapSphereTriangle(spheres[j], triangle, hit, code)) return false;
        AddTriangleHit(collector, eContactCollector::CT_EMBEDDED, tileInfo, hit.m_point, hit.m_normal,
                       hit.m_fT, code, triangle);
        return true;
    });
}

// The box is left unwritten, so no caller may count on a bound from here.
void eHeightmapShape::ComputeAABB(mBox&, const mMatrix4&) const {
    cASSERTEXPR(false, "gc_bAssertFalse", "never called");
}

void eHeightmapShape::GetProjectionInterval(const mVector3&, const mMatrix4&, float&, float&) const {
    cASSERTEXPR(false, "gc_bAssertFalse", "never called");
}

void eHeightmapShape::ComputeInertia(float, mVector3& diagonal) const { diagonal = mVector3::Zero(); }

// The heightmap is B here: its pair routines name the other shape first.
bool eHeightmapShape::CollideWithHeightmap(const eShape&, uint32_t, uint32_t, const mMatrix4&,
                                           const mMatrix4&, eCollisionResult&) const {
    return false;
}

bool eHeightmapShape::CollideWithMesh(const eShape&, uint32_t, uint32_t, const mMatrix4&, const mMatrix4&,
                                      eCollisionResult&) const {
    return false;
}

// Own and other trade places in the call, and the two transforms must trade with them or each
// shape would be placed by the other's matrix. The other shape's sub-object is not passed on. The
// routines below follow the same pattern.
bool eHeightmapShape::CollideWithCompound(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                          const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_CompoundHeightmap(other, *this, ownSub, otherTransform, own, result);
}

bool eHeightmapShape::CollideWithConvexHull(const eShape& other, uint32_t ownSub, uint32_t,
                                            const mMatrix4& own, const mMatrix4& otherTransform,
                                            eCollisionResult& result) const {
    return Collision_ConvexHullHeightmap(other, *this, ownSub, otherTransform, own, result);
}

bool eHeightmapShape::CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeHeightmap(other, *this, ownSub, otherTransform, own, result);
}

bool eHeightmapShape::CollideWithCapsule(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                         const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_CapsuleHeightmap(other, *this, ownSub, otherTransform, own, result);
}

bool eHeightmapShape::CollideWithMultiSphere(const eShape& other, uint32_t ownSub, uint32_t,
                                             const mMatrix4& own, const mMatrix4& otherTransform,
                                             eCollisionResult& result) const {
    return Collision_MultiSphereHeightmap(other, *this, ownSub, otherTransform, own, result);
}

bool eHeightmapShape::CollideWithSphere(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_SphereHeightmap(other, *this, ownSub, otherTransform, own, result);
}

bool eHeightmapShape::CollideWithBox(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                     const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxHeightmap(other, *this, ownSub, otherTransform, own, result);
}

// Second half of a double dispatch: the other shape's type picks the routine, and this shape
// becomes its "other". Shapes, sub-objects and transforms are all swapped together. If the other
// shape is a heightmap too, the answer is false.
bool eHeightmapShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                              const mMatrix4& otherTransform, eCollisionResult& result) const {
    return other.CollideWithHeightmap(*this, otherSub, ownSub, otherTransform, own, result);
}
