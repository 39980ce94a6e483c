#pragma once
// An interface in the world: a dynamic geometry that owns an in-world manager and draws its
// dialogs onto a quad in its local x-z plane, centred on its origin and sized by its template
// (gcUIGeomTemplate). Its dialogs are updated by the geometry's own update, not by the viewports,
// and drawn only when it is culled visible; pointers reach them through the manager's projection
// onto the quad. Main thread only.
//
// Type "gcUIGeom", "UI Geom", id 130, parent eDynamicGeom, made by id. Its record is a version-1
// block (1 only) around eDynamicGeom's.

#include <cstdint>

#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcui/gcui.h"

class gcUIGeomTemplate;

class gcUIGeom : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // The draw entry: no material, every bin, draw flags 128.
    static constexpr uint32_t BIN_MASK = 127;
    static constexpr uint16_t DRAW_FLAGS = 128;

    static cType* Type();

    explicit gcUIGeom(cBase* owner = nullptr);
    // Closes the dialogs at once (no hide transitions) and destroys their pending copies.
    ~gcUIGeom() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's when asked; with a template, the radius of its square quad.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom part and the manager.
    void CopyFrom(const cBase* source) override;
    // Raises the template's event with the owner as initiator, the manager current.
    void OnAddedToWorld() override;
    // The manager's update (the step in ticks), then the placement when marked.
    void Update(float timeStep) override;
    // Once per stamp while sprites are drawn: one entry at the camera's distance, faded by the
    // template's distance fade, unless a redraw pass asks or the fade is 0.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The manager's dialogs on the quad, through the local-to-world matrix.
    void Draw(const eDrawInfo& entry) override;

    gcUI& GetUI() { return m_UI; }
    const gcUIGeomTemplate* GetSettings() const;

private:
    struct Record;

    gcUI m_UI{this, gcUI::UIF_INWORLD};
};
