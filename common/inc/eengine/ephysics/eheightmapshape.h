#pragma once
// The collision form of a heightmap: a square of t x t tiles, each a 4 x 4 grid of cells (5 x 5
// height samples) split into 32 one-sided triangles facing up. The heightmap template owns it,
// points it back at itself and fills its heights; every heightmap made from the template collides
// through it. Static and massless, always the second party of a collision. Every per-piece
// operation works on the one tile that the collision info's nTriangle names (x + y x t), in the
// shape's own frame, the grid centred on its origin.
//
// Type "eHeightmapShape", "HeightmapShape", id 743. Record, block version 2 (1 and 2 read): the
// eShape block, then (version 2) the heights as a counted float array; a version-1 record leaves
// the heights empty for the template to refill.
//
// The grid (tiles across, spacing) and the tiles' surfaces belong to the template, a model class:
// the models install the hooks that read them at start-up. Without a template, or when the heights
// do not cover the grid, the shape collides with nothing.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "eengine/ephysics/eshape.h"

class eSurface;

class alignas(16) eHeightmapShape : public eShape {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST_VERSION = 1;
    static constexpr int TILE_CELLS = 4;
    static constexpr int TILE_SIDE = 5;
    static constexpr int TILE_SAMPLES = 25;
    static constexpr int TILE_TRIANGLES = 32;
    static constexpr int TILE_INDICES = 96;
    // Every edge and corner of a tile triangle is active.
    static constexpr int EDGE_FLAGS = 255;

    // What the shape reads of its template.
    struct Grid {
        int nTiles = 0;         // tiles per side
        float fSpacing = 0.0f;  // distance between samples
    };
    struct TemplateHooks {
        // The template's grid; false when the handle names no heightmap template.
        bool (*pGetGrid)(cHandle hTemplate, Grid& grid);
        // The surface of tile i; null without one or past the tiles.
        eSurface* (*pGetTileSurface)(cHandle hTemplate, uint32_t tile);
    };
    static void SetTemplateHooks(const TemplateHooks& hooks) { s_hooks = hooks; }

    // The record of eHeightmapShape.
    static cType* Type();

    // Empty heights, no template.
    explicit eHeightmapShape(cBase* owner = nullptr) : eShape(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 1 and 2; another one reports "Read failed for object of type: [HeightmapShape]".
    bool Read(cFile& file, cMemPool* pool) override;
    // The eShape part, the heights and the template handle.
    void CopyFrom(const cBase* source) override;

    cHandle GetTemplate() const { return m_hTemplate; }
    void SetTemplate(cHandle hTemplate) { m_hTemplate = hTemplate; }
    // 25 heights per tile, tile after tile; sample (j, i) of a tile at j + 5 i.
    cArray<float>& GetHeights() { return m_heights; }
    const cArray<float>& GetHeights() const { return m_heights; }

    // The template's grid when it has one and the heights cover it; false otherwise.
    bool GetGrid(Grid& grid) const;
    // True when the shape has a grid to collide with.
    bool HasData() const;
    // The tile's 25 samples as points, row by row; false (out untouched) without a grid or past it.
    bool BuildTileVertices(int tileX, int tileY, mVector3* out) const;
    // The tile's vertices and the fixed list of 96 indices; 32, or 0 without a grid or past it.
    int GetTileTriangles(uint32_t tile, mVector3* vertices, const uint16_t*& indices) const;
    // The surface of the tile from the template; null without one.
    eSurface* GetTileSurface(uint32_t tile) const;
    // The fixed index list: cell (r, c) with v = 5 r + c gives (v, v + 6, v + 5), (v + 6, v, v + 1).
    static const uint16_t* GetTileIndices();
    // As eMeshShape::GetTriangleFeature.
    static void GetTriangleFeature(const mVector3* verts, const mVector3* edges, const mVector3& normal,
                                   int flags, const mVector3& direction, eCollisionSupport& feature);

    bool IsSphereBased() const override { return false; }
    // The nearest front face of the tile hit by the segment.
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    // The nearest hit of the sweep on the tile's triangles; true on any hit.
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    // Every hit of every sphere on every triangle of the tile, as CT_NORMAL, with the tile's surface.
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // Every overlap of every sphere with every triangle of the tile, as CT_EMBEDDED.
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // Never called for a heightmap: asserts "never called", out untouched.
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    // No mass: zero inertia and volume.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    float GetVolume() const override { return 0.0f; }
    // Never called for a heightmap: asserts "never called", outputs untouched.
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;

private:
    struct Record;
    static void ReportReadFailed(cReadBlock& block, const cType* type, uint32_t oldest);
    // The info with the tile as its surface index (the heightmap's GetSurface takes the tile).
    static eCollisionInfo TileInfo(const eCollisionInfo& info);

    cArray<float> m_heights;
    cHandle m_hTemplate;

    static inline TemplateHooks s_hooks = {};
};
