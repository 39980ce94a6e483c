#pragma once
// The material dynamic lights redraw models with: one point light (c13, or the device's point
// light) added over what is drawn, in the material colour, without texture or depth writes. Type
// "eDynamicLightModelMtl", "DynamicLight Model Material", id 96. Its record is a version-1 block
// (only 1 read): the eModelMtl part, then an empty platform block of version 1.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"

class eDynamicLightModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    // Additive, no depth writes, prepared.
    explicit eDynamicLightModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // The shared constants with transforms (and unlit on the fixed path), then the colour with the
    // draw's alpha: c24, or the texture factor.
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // The state block and the point-light programs.
    void PrepareForPlatform();

private:
    struct Record;
};
