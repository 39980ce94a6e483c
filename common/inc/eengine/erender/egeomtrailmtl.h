#pragma once
// The base of the materials that draw trails, curves and wakes: a geom material with a colour and
// the per-draw set-up of the strip the geom has just built. Type "eGeomTrailMtl", "Geom Trail
// Material", id 54, abstract. Its record is a version-1 block (only 1 read): the eGeomMtl part, then
// the colour (32-bit).

#include <cstdint>

#include "eengine/erender/egeommtl.h"
#include "mmath/mcolor.h"

class eMaterial;
class mMatrix4;

class eGeomTrailMtl : public eGeomMtl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eGeomTrailMtl(cBase* owner = nullptr) : eGeomMtl(owner) {}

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

    // The material as one that ribbons draw through: a trail or a particle-system material; null
    // for any other (such a ribbon is never culled in).
    static eGeomMtl* AsRibbonMaterial(eMaterial* material);
    // SetupDraw of a ribbon material; false for any other.
    static bool SetupRibbonDraw(eMaterial* material, eCamera* camera, const mMatrix4& localToWorld,
                                float scale, float alpha);

    mColor m_color{0xFFFFFFFFu};

private:
    struct Record;
};
