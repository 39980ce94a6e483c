#pragma once
// Fills a model's shape with one flat colour, c24 exactly (the shadow's render-target pass draws
// casters with it). Type "eShadowFillModelMtl", "ShadowFill Model Material", id 298. Its record is
// a version-1 block (only 1 read): the eModelMtl part, then an empty platform block of version 1.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"

class eShadowFillModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eShadowFillModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // The shared constants, then (shader path) no ambient, so that the colour is c24.
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // The state block and the flat programs.
    void PrepareForPlatform();

private:
    struct Record;
};
