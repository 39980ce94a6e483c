#pragma once
// Draws a model's back faces pushed out along their normals by a width that depends on the draw's
// depth, which leaves an outline around the model. Type "eSilhouetteModelMtl", "Silhouette Model
// Material", id 128. Its record is a version-2 block (only 2 read): the eModelMtl part, the texture
// (first handle), near width, near distance, far width, far distance (floats), then an empty
// platform block of version 2 (1 and later read), whose reading adds bin bit 0x20.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"

class eSilhouetteModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t PLATFORM_VERSION = 2;
    static constexpr uint8_t BIN_SILHOUETTES = 0x20;

    static cType* Type();

    // The defaults, prepared.
    explicit eSilhouetteModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eModelMtl part only: the distances and widths keep their values.
    void CopyFrom(const cBase* source) override;

    // Cull mode 2 (faces turned away drawn), the texture at stage 0 (shader path) or 1.
    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // The shared constants with the projection, then (shader path) the width in c33.
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // The outline width for the draw's depth: the far width at and beyond the far distance, the
    // near width at and before the near one, linear between; the near width when the two distances
    // are equal.
    float GetOffset(const eDrawInfo& info) const;

    // The state block and the outline programs.
    void PrepareForPlatform();

    float m_fNearWidth = 0.002f;
    float m_fNearDistance = 0.5f;
    float m_fFarWidth = 0.015f;
    float m_fFarDistance = 5.0f;

private:
    struct Record;
    void ReadTexture(cReadBlock& block);
    void ReadPlatformBlock(cReadBlock& block);
};
