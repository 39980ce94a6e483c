#pragma once
// A shadow hangs under the model that casts it and projects a dark image of it downward onto the
// geometry below, through an orthographic box sized from the model's radius. Its cull puts one
// entry per pass into the bins (pass mode 3), faded out over the unit past the fade distance; the
// projection and drawing are the video layer's. Follows its parent's position only. Primary thread
// only.
//
// Type "eShadow", "Shadow", id 86, made with 16-byte alignment. Its record is a version-1 block
// (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "eengine/eworld/edynamicgeom.h"

class eShadowTemplate;

class alignas(16) eShadow : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Render switch of shadows.
    static constexpr uint32_t RENDER_SHADOWS = 0x08;
    // Bins of the entry: every world bin.
    static constexpr uint32_t DRAW_BINS = 127;

    static cType* Type();

    // Follows its parent's position only (DGF_POSITIONONLY).
    explicit eShadow(cBase* owner = nullptr);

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
    // One entry per pass stamp: no material, bins 127, key SF_BLENDED and pass mode 3, sorted by the
    // distance d, faded by the distance fade times ComputeFadeFactor(fade distance, d, 1). Nothing
    // with the switch off, in or for a redraw pass, at opacity 0, without a parent, under a parent
    // with DGF_NOHIERARCHYCULL or one hanging from a dynamic model without it, without template or
    // faded out.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The video layer's redraw of the entry.
    void Draw(const eDrawInfo& entry) override;

    const eShadowTemplate* GetSettings() const;

private:
    struct Record;
};
