#pragma once
// The template of an interface in the world (gcUIGeom): the canvas in interface units, the width
// of the quad in world units (the canvas scaled uniformly by world width / canvas width), and an
// event raised when a geometry of it enters the world.
//
// Type "gcUIGeomTemplate", "UI Geom Template", id 131, parent eDynamicGeomTemplate (its folder and
// extension), made by id. Its record is a version-1 block (1 only): the eDynamicGeomTemplate
// record, i32 canvas width, i32 canvas height, f32 world width, the event. A canvas of 0 or less
// in either direction is reported at read and draws nothing.

#include <cstdint>

#include "eengine/eworld/egeomtemplate.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcUIGeomTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcUIGeomTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only, then Initialize.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's only when asked; a canvas that cannot be drawn is reported.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The base, then the event.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The base, the three numbers and a deep copy of the event's script.
    void CopyFrom(const cBase* source) override;
    // gcUIGeom.
    cType* GetInstanceType() const override;

    // Both canvas sides above 0: the scale is defined.
    bool HasCanvas() const { return m_nCanvasWidth > 0 && m_nCanvasHeight > 0; }

    int32_t m_nCanvasWidth = 640;
    int32_t m_nCanvasHeight = 480;
    float m_fWorldWidth = 1.0f;
    gcEvent m_OnAdded{this};

    struct Record;
};
