#pragma once
// A movable projector: it projects its template's materials onto the geometry in front of it,
// through a perspective frustum or an orthographic box, by redrawing that geometry. Its cull puts
// one entry per pass into the bins, faded out over the unit past the fade distance; the projection
// and redraw are the video layer's. Primary thread only.
//
// Type "eProjector", "Projector", id 88, made with 16-byte alignment. Its record is a version-1
// block (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "eengine/eworld/edynamicgeom.h"

class eProjectorTemplate;

class alignas(16) eProjector : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Render switch of projectors.
    static constexpr uint32_t RENDER_PROJECTORS = 0x10;
    // Bins of the entry: every world bin.
    static constexpr uint32_t DRAW_BINS = 127;

    static cType* Type();

    explicit eProjector(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Bin mask 1; the radius the template's fFar (-1 without a template).
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy.
    void CopyFrom(const cBase* source) override;
    // The local-to-world update when one is pending.
    void Update(float timeStep) override;
    // One entry per pass stamp: no material, bins 127, key SF_LIGHT, sorted by the distance d, faded
    // by the distance fade times ComputeFadeFactor(fade distance, d, 1). Nothing with the switch
    // off, in or for a redraw pass, without template or faded out.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The video layer's redraw of the entry.
    void Draw(const eDrawInfo& entry) override;

    const eProjectorTemplate* GetSettings() const;

private:
    struct Record;
};
