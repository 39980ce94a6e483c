#pragma once
// The settings of a dynamic fluid: the box's size along the geom's x (width), y (length) and z
// (height) axes, and the fluid's density and drag.
//
// Type "eDynamicFluidTemplate", "Dynamic Fluid Template", id 600, parent eDynamicGeomTemplate, far
// fade start 50. Record, block version 1 (1 only): the eDynamicGeomTemplate record, then f32 width,
// length, height, density and drag.

#include <cstdint>

#include "eengine/eworld/egeomtemplate.h"

class eDynamicFluidTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // A 4 x 4 x 3 box of density 1 without drag.
    explicit eDynamicFluidTemplate(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eDynamicGeomTemplate part and the five settings.
    void CopyFrom(const cBase* source) override;
    cType* GetInstanceType() const override;

    float m_fWidth = 4.0f;
    float m_fHeight = 3.0f;
    float m_fLength = 4.0f;
    float m_fDensity = 1.0f;
    float m_fDrag = 0.0f;

private:
    struct Record;
};
