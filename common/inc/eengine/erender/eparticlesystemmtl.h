#pragma once
// The base of the materials that draw particle systems (and decals): a geom material with a colour
// and the per-draw set-up of the quads the geom has just built. Type "eParticleSystemMtl",
// "Particle System Material", id 50, abstract. Its record is a version-1 block (only 1 read): the
// eGeomMtl part, then the colour (32-bit).

#include <cstdint>

#include "eengine/erender/egeommtl.h"
#include "mmath/mcolor.h"

class mMatrix4;

class eParticleSystemMtl : public eGeomMtl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eParticleSystemMtl(cBase* owner = nullptr) : eGeomMtl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Each concrete class copies through this one: the eGeomMtl copy and the colour.
    void CopyFrom(const cBase* source) override = 0;

    // The batch drawn next, after Select: its local-to-world matrix, the geom's scale and an alpha
    // factor.
    virtual void SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha) = 0;

    mColor m_color{0xFFFFFFFFu};

private:
    struct Record;
};
