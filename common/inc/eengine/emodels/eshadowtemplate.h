#pragma once
// The settings of shadows: whether the parent is first drawn into a render target with the fill
// material and that image projected, or the redraw materials projected directly; the near and far
// distances of the box (far also the bounding radius) and, without a render target, the factor on
// the parent's radius that gives the box's half-size. Fully visible up to 20 units.
//
// Type "eShadowTemplate", "Shadow Template", id 87. Its record is a version-5 block (only 5 read)
// around eDynamicGeomTemplate's: the render-target flag (a byte), the render target and fill
// material references, the redraw materials (u32 count, references), f32 near, far and size scale.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "eengine/eworld/egeomtemplate.h"

class eMaterial;
class eRenderTarget;

class eShadowTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 5;

    static cType* Type();

    // Fully visible up to 20.0.
    explicit eShadowTemplate(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eDynamicGeomTemplate part and every field.
    void CopyFrom(const cBase* source) override;
    // The base visit, then the materials and the render target.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // eShadow.
    cType* GetInstanceType() const override;

    bool bUseRenderTarget = true;  // draw the parent into the target and project that
    cHandleT<eRenderTarget> hRenderTarget;
    cHandleT<eMaterial> hFillMaterial;             // the parent is drawn into the target with it
    cArray<cHandleT<eMaterial>> hRedrawMaterials;  // the projected materials
    float fNear = 0.1f;
    float fFar = 4.0f;        // also the bounding radius
    float fSizeScale = 1.0f;  // without a target: the box half-size over the parent's scaled radius

private:
    struct Record;
};
