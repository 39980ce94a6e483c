#pragma once
// A movable light: it lights the world around it by redrawing the geometry inside a box about it
// (half-size the template's radius) with the template's redraw materials. Its cull puts one entry
// per pass into the bins; the box redraw is the video layer's. Every setting comes from the
// template. Primary thread only.
//
// Type "eDynamicLight", "Dynamic Light", id 90, made with 16-byte alignment. Its record is a
// version-1 block (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "eengine/eworld/edynamicgeom.h"

class eDynamicLightTemplate;

class alignas(16) eDynamicLight : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Render switch of dynamic lights.
    static constexpr uint32_t RENDER_DYNAMIC_LIGHTS = 0x20;
    // Bins of the entry: every world bin.
    static constexpr uint32_t DRAW_BINS = 127;

    static cType* Type();

    explicit eDynamicLight(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Bin mask 1; the radius the template's fRadius (-1 without a template).
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy.
    void CopyFrom(const cBase* source) override;
    // The local-to-world update when one is pending.
    void Update(float timeStep) override;
    // One entry per pass stamp: no material, bins 127, key SF_LIGHT, sorted by the light's distance,
    // faded by distance and opacity; counted in the frame's dynamic lights. Nothing with the switch
    // off, in or for a redraw pass, at opacity 0, without template or faded out.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The video layer's redraw of the entry.
    void Draw(const eDrawInfo& entry) override;

    const eDynamicLightTemplate* GetSettings() const;

private:
    struct Record;
};
