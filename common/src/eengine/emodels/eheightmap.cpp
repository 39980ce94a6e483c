/*
 * Places a heightmap template in the world as static geometry. Initialize derives the radius and
 * bin mask from the template, and the record hooks save and load the transform followed by the
 * platform data. Collision queries are passed to eStaticShapeQuery with the tile index put in as
 * the surface index. Cull runs at most once per visit stamp and then either hands the patches to
 * CullPatches or draws them with one override material. The grid, tiles and shape stay in the
 * template, which may be null, so methods check for it or pass on null.
 */
#include "eengine/emodels/eheightmap.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/estaticshapequery.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/ematerial.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mfrustum.h"

// clang-format off
struct eHeightmap::Record : cRecord<eHeightmap, eStaticGeom, eHeightmap::VERSION, eHeightmap::VERSION,
#if defined(KG_FINAL)
                                    cRecordStep,
#else
                                    cOnWrite<&eHeightmap::WriteFields>,
#endif
                                    cOnRead<&eHeightmap::ReadFields>> {};
// clang-format on
cCLASS_TYPE(eHeightmap, "Heightmap", 85, eStaticGeom);

eHeightmap::~eHeightmap() { FreeColorStream(); }

#if !defined(KG_FINAL)
void eHeightmap::Write(cFile& file) const { Record::Write(*this, file); }

// The order, transform before platform data, must match ReadFields, since nothing in the stream
// marks where one ends.
void eHeightmap::WriteFields(cWriteBlock& block) const {
    const_cast<eHeightmap*>(this)->GetLocalToWorld().Write(block);
    PlatformWrite(block.GetFile());
}
#endif

bool eHeightmap::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void eHeightmap::ReadFields(cReadBlock& block) {
    mMatrix4 transform;
    transform.Read(block);
    SetLocalToWorld(transform);
    PlatformRead(block.GetFile(), nullptr);
}

void eHeightmap::CopyFrom(const cBase* source) {
    // The cast gives null for a source of another type, and the copy is then skipped.
    if (const eHeightmap* from = DynamicCast<eHeightmap>(source)) eGeom::operator=(*from);
}

eHeightmapTemplate* eHeightmap::GetHeightmapTemplate() const {
    return static_cast<eHeightmapTemplate*>(GetTemplate());
}

// Needs the template to be set beforehand. callBase lets a caller skip the base class's own setup.
void eHeightmap::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eStaticGeom::Initialize(pool, true);
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    if (!heightmapTemplate) {
        // Without a template there is no extent to measure, so the radius is marked with -1 and
        // the bins and colour stream are left alone.
        SetRadius(-1.0f);
        return;
    }
    // N samples span N - 1 spacings. The radius is half the diagonal of a box with that side and
    // the maximum height: 5 samples at spacing 2 give a side of 8, and with height 4 the result is
    // 0.5 * sqrt(128 + 16) = 6.
    const float side = float(heightmapTemplate->m_nSamples - 1) * heightmapTemplate->m_fSpacing;
    SetRadius(0.5f *
              mSqrt(2.0f * side * side + heightmapTemplate->m_fMaxHeight * heightmapTemplate->m_fMaxHeight));
    // The mask is the union of the bins of the tiles' materials; a tile whose material is not an
    // eGeomMtl adds nothing.
    uint32_t bins = 0;
    for (int i = 0; i < heightmapTemplate->m_tiles.GetSize(); ++i)
        if (const eGeomMtl* material = DynamicCast<eGeomMtl>(heightmapTemplate->m_tiles[i].hMaterial.Get()))
            bins |= material->m_nBinBits;
    SetBinMask(bins);
    UpdateColorStream(pool);
}

// An index past the tile records gives null, as does a tile with no surface set, so callers must
// check the result.
eSurface* eHeightmap::GetSurface(uint32_t tile) const {
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    cASSERTEXPR(heightmapTemplate != nullptr, "m_pTemplate != NULL", nullptr);
    const eHeightmapTile* entry = heightmapTemplate ? heightmapTemplate->GetTile(tile) : nullptr;
    return entry ? entry->hSurface.Get() : nullptr;
}

namespace {

// The heightmap's pieces are tiles, and so are their surfaces.
eCollisionInfo TileInfo(const eCollisionInfo& info) {
    // Works on a copy because the caller's info is const. A hit on nTriangle 7 leaves with
    // nSurface 7, so the surface is looked up by tile.
    eCollisionInfo tile = info;
    tile.nSurface = info.nTriangle;
    return tile;
}

// A shape named in the collision info takes precedence over the template's. The result is null
// when neither exists.
const eShape* ShapeOf(const eCollisionInfo& info, const eHeightmapTemplate* heightmapTemplate) {
    if (info.pShape) return info.pShape;
    return heightmapTemplate ? heightmapTemplate->m_pShape : nullptr;
}

}  // namespace

// This and the three queries below differ only in the test they forward to; shape choice and tile
// mapping are shared through ShapeOf and TileInfo.
bool eHeightmap::RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point,
                         mVector3& normal, float& distance) {
    return eStaticShapeQuery::RayTest(ShapeOf(info, GetHeightmapTemplate()), TileInfo(info), segment, point,
                                      normal, distance);
}

bool eHeightmap::SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius, mVector3& point,
                           mVector3& normal, float& distance) {
    return eStaticShapeQuery::SweepTest(ShapeOf(info, GetHeightmapTemplate()), TileInfo(info), segment,
                                        radius, point, normal, distance);
}

bool eHeightmap::SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                const mSegment* sweeps, eContactCollector& collector) {
    return eStaticShapeQuery::SweepTriangles(ShapeOf(info, GetHeightmapTemplate()), TileInfo(info), count,
                                             spheres, sweeps, collector);
}

bool eHeightmap::CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  eContactCollector& collector) {
    return eStaticShapeQuery::CollideTriangles(ShapeOf(info, GetHeightmapTemplate()), TileInfo(info), count,
                                               spheres, collector);
}

void eHeightmap::OnRemovedFromWorld() {
    // The physics system may not exist when a geom is removed, so it is told only if present.
    if (ePhysics* physics = ePhysics::Get()) physics->OnGeomRemoved(this);
}

// Walks up the parents of each material's type, so types derived from the heightmap material match
// too. The search ends at the first match, and null entries are skipped.
eGeomMtl* eHeightmap::FindHeightmapMaterial(int count, eMaterial* const* materials) {
    for (int i = 0; i < count; ++i) {
        if (!materials[i]) continue;
        for (const cType* type = materials[i]->GetType(); type; type = type->GetParent())
            if (type->GetTypeId() == HEIGHTMAP_MTL_TYPE) return DynamicCast<eGeomMtl>(materials[i]);
    }
    return nullptr;
}

void eHeightmap::Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins,
                      uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    // The stamp stops a second draw when the same pass reaches this geom again, so each pass needs
    // a stamp that differs from the last one.
    if (!(eCameraBins::GetRenderFlags() & RENDER_HEIGHTMAPS) || GetVisitStamp() == stamp) return;
    SetVisitStamp(stamp);
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    if (!HasDrawData()) return;
    const float depth = camera->GetScaledDistance(GetLocalToWorld().m_pos);
    // Without a redraw list the patches go out with their own materials. With one, the heightmap
    // is drawn only if the list holds a heightmap material, and otherwise adds nothing.
    if (redrawCount <= 0 || !redrawMaterials) {
        CullPatches(camera, frustum, bins, clipFlags, redrawCount, redrawMaterials, depth, fade);
        return;
    }
    if (eGeomMtl* material = FindHeightmapMaterial(redrawCount, redrawMaterials))
        CullOverride(camera, frustum, bins, material, depth, fade);
}

void eHeightmap::CullOverride(eCamera* camera, const mFrustum* frustum, eCameraBins* bins, eGeomMtl* material,
                              float depth, float fade) {
    // Tiles are laid out in local space, so the frustum is brought there instead of moving every
    // tile to the world.
    mMatrix4 worldToLocal;
    worldToLocal.SetInverseAffine(GetLocalToWorld());
    mFrustum local;
    local.Transform(*frustum, worldToLocal);
    mVector3 corners[8];
    local.GetPlaneCorners(corners);
    // The box around the eight frustum corners is larger than the frustum itself, so some tiles
    // outside the view may be added; the test is coarse but cheap.
    mBox box;
    box.SetEmpty();
    for (const mVector3& c : corners) box.AddPoint(c);
    ForEachTileUnder(box, [&](int index, const eHeightmapTile& tile) {
        const eGeomMtl* tileMaterial = DynamicCast<eGeomMtl>(tile.hMaterial.Get());
        // The override replaces the material, but the bins still come from the tile's own one, so
        // a tile without an eGeomMtl has no bin to go to and is skipped.
        if (!tileMaterial) return;
        // The pass's own program: the list binds it with every patch.
        bins->AddDrawInfo(material, material->m_pVertexShader, tileMaterial->m_nBinBits, 0, camera, this,
                          uint16_t(index), depth, 1.0f, fade);
    });
}
