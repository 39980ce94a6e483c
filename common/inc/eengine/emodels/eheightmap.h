#pragma once
// A placed terrain: a static geom drawn and collided through its heightmap template. Its cull adds
// the visible tiles (through the drawing half in ordinary passes, by the frustum's box in the redraw
// passes of lights, projectors and shadows); its collision operations hand one tile to the
// template's shape.
//
// Type "eHeightmap", "Heightmap", id 85, parent eStaticGeom. Record, block version 1 (1 only): the
// eStaticGeom record, the local-to-world transform (12 floats) and the drawing half's colour chunk.
// Draw entries name their tile by its index (x + y t) in the entry's 16-bit sub-index.

#include <cstdint>

#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mbox.h"

class cReadBlock;
class cWriteBlock;
class eGeomMtl;
struct eHeightmapPCData;

class alignas(16) eHeightmap : public eStaticGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Render switch of heightmaps.
    static constexpr uint32_t RENDER_HEIGHTMAPS = 0x2;
    // The type id of heightmap materials: only they draw a heightmap in redraw passes.
    static constexpr int HEIGHTMAP_MTL_TYPE = 81;

    static cType* Type();

    explicit eHeightmap(cBase* owner = nullptr) : eStaticGeom(owner) {}
    eHeightmap(const eHeightmap&) = delete;
    eHeightmap& operator=(const eHeightmap&) = delete;
    // Releases the drawing data.
    ~eHeightmap() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The radius of the grid's box (-1 without a template), the bin mask of the tile materials,
    // then the drawing half's initialisation.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eStaticGeom part; the drawing data stays with this geom.
    void CopyFrom(const cBase* source) override;

    // The queries, in the heightmap's frame, against the tile the info names.
    bool RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point, mVector3& normal,
                 float& distance) override;
    bool SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius, mVector3& point,
                   mVector3& normal, float& distance) override;
    bool SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres, const mSegment* sweeps,
                        eContactCollector& collector) override;
    bool CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                          eContactCollector& collector) override;
    // Once per stamp under render switch 0x2, with drawing data: the drawing half's tile cull, or in
    // a redraw pass one entry per tile under the frustum's box whose height span it reaches, drawn
    // with the first heightmap material of the list.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The drawing half draws one tile.
    void Draw(const eDrawInfo& entry) override;
    // The surface of the tile; asserts "m_pTemplate != NULL" without a template; null past the tiles.
    eSurface* GetSurface(uint32_t tile) const override;
    // Its static pairs leave the physics world.
    void OnRemovedFromWorld() override;

    eHeightmapTemplate* GetHeightmapTemplate() const;
    // The redraw pass's tiles: visit(tile index, tile) for each tile of the columns and rows the
    // box (in the heightmap's frame) reaches whose height span it reaches too.
    template <class Visit>
    void ForEachTileUnder(const mBox& box, Visit visit) const;

    // The drawing half: its read after the record, its colour stream, what it needs to draw and the
    // ordinary passes' tile cull.
    bool PlatformRead(cFile& file, cMemPool* pool);
#if !defined(KG_FINAL)
    void PlatformWrite(cFile& file) const;
#endif
    void UpdateColorStream(cMemPool* pool);
    void FreeColorStream();
    bool HasDrawData() const;
    void CullPatches(eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
                     int redrawCount, eMaterial* const* redrawMaterials, float depth, float alpha);

    // The first heightmap material of the list; null for none.
    static eGeomMtl* FindHeightmapMaterial(int count, eMaterial* const* materials);

private:
    struct Record;
#if !defined(KG_FINAL)
    void WriteFields(cWriteBlock& block) const;
#endif
    // The transform, then the drawing half's colour chunk.
    void ReadFields(cReadBlock& block);
    // The tiles of the override pass, from the frustum in world space.
    void CullOverride(eCamera* camera, const mFrustum* frustum, eCameraBins* bins, eGeomMtl* material,
                      float depth, float fade);
    // One entry for a visible tile: its own material, or the override, when it has one.
    void SubmitPatch(eCamera* camera, eCameraBins* bins, eGeomMtl* override, int tile, float depth,
                     float alpha);

    eHeightmapPCData* m_pPlatformData = nullptr;
};

template <class Visit>
void eHeightmap::ForEachTileUnder(const mBox& box, Visit visit) const {
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    if (!heightmapTemplate) return;
    int x0, x1, y0, y1;
    heightmapTemplate->GetTileRange(box, x0, x1, y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int index = heightmapTemplate->GetTileIndex(x, y);
            const eHeightmapTile& tile = heightmapTemplate->m_tiles[index];
            if (box.m_max.z < tile.fMinHeight || box.m_min.z > tile.fMaxHeight) continue;
            visit(index, tile);
        }
}
