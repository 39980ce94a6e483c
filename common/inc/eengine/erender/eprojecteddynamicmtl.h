#pragma once
// The material projector redraws draw dynamic geometry (vertex format 0) with: the first texture
// through the projection, tinted by the material colour. A geom material, not a model one: its
// drawing entry takes the camera, transform, scale and alpha. Type "eProjectedDynamicMtl",
// "Projected Dynamic Material", id 588. Its record is a version-2 block (1 and 2 read): the
// eGeomMtl part, the first texture handle, the colour (32-bit, from version 2), then an empty
// platform block of version 1.

#include <cstdint>

#include "eengine/erender/egeommtl.h"
#include "mmath/mcolor.h"

class eCamera;
class mMatrix4;

class eProjectedDynamicMtl : public eGeomMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST_VERSION = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eProjectedDynamicMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // A version-1 record keeps the colour; the preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // Shader path: c0-c3 the clip matrix of the transform, c24 (alpha, scale, 1, 0), c22 zero.
    // Fixed path: the world transform with its rows scaled, unlit in white with the alpha.
    void SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha);

    // The state block (c23 the colour) and the programs of vertex format 0.
    void PrepareForPlatform();

    mColor m_color{0xFFFFFFFFu};

private:
    void BindStages(eCamera* camera, eWorld* world);
};
