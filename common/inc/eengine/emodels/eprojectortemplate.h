#pragma once
// The settings of projectors: the projected materials, perspective (field of view in degrees) or
// orthographic (box width and height), and the near and far distances (the far one also the
// bounding radius). Fully visible up to 20 units.
//
// Type "eProjectorTemplate", "Projector Template", id 89. Its record is a version-1 block (only 1
// read) around eDynamicGeomTemplate's: the redraw materials (u32 count, references), the
// orthographic flag (a byte), f32 field of view, the box size (two f32), f32 near, f32 far.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "eengine/eworld/egeomtemplate.h"
#include "mmath/mvector2.h"

class eMaterial;

class eProjectorTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // Fully visible up to 20.0.
    explicit eProjectorTemplate(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eDynamicGeomTemplate part and every field.
    void CopyFrom(const cBase* source) override;
    // The base visit, then the materials.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // eProjector.
    cType* GetInstanceType() const override;

    cArray<cHandleT<eMaterial>> hRedrawMaterials;  // the projected materials
    bool bOrthographic = false;                    // a box instead of a frustum
    float fFieldOfView = 45.0f;                    // degrees
    mVector2 vOrthoSize = mVector2(1.0f, 1.0f);    // the box width and height
    float fNear = 0.1f;
    float fFar = 4.0f;  // also the bounding radius

private:
    struct Record;
};
