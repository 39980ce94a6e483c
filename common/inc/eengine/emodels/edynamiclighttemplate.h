#pragma once
// The settings of dynamic lights: the materials the light redraws the geometry in its box with, and
// the box's half-size (also the light's bounding radius). Fully visible up to 50 units.
//
// Type "eDynamicLightTemplate", "Dynamic Light Template", id 91. Its record is a version-1 block
// (only 1 read) around eDynamicGeomTemplate's: the redraw materials (u32 count, references), then
// f32 radius.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "eengine/eworld/egeomtemplate.h"

class eMaterial;

class eDynamicLightTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // Fully visible up to 50.0.
    explicit eDynamicLightTemplate(cBase* owner = nullptr);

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
    // eDynamicLight.
    cType* GetInstanceType() const override;

    cArray<cHandleT<eMaterial>> hRedrawMaterials;  // materials the box is redrawn with
    float fRadius = 1.0f;                          // half-size of the box; the bounding radius

private:
    struct Record;
};
