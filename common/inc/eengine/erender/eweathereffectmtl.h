#pragma once
// The base of the materials that draw weather clouds: a geom material with a colour and the
// per-draw set-up of a cloud's quads. Type "eWeatherEffectMtl", "Weather Effect Material", id 403,
// abstract. Its record is a version-1 block (only 1 read): the eGeomMtl part, then the colour
// (32-bit).

#include <cstdint>

#include "eengine/erender/egeommtl.h"
#include "mmath/mcolor.h"

class mMatrix4;

class eWeatherEffectMtl : public eGeomMtl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eWeatherEffectMtl(cBase* owner = nullptr) : eGeomMtl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Each concrete class copies through this one: the eGeomMtl copy and the colour.
    void CopyFrom(const cBase* source) override = 0;

    // The cloud drawn next, after Select: its world matrix, the alpha factor a, and the two depth
    // ranges over which it fades: in from c to b, out from d to e.
    virtual void BeginWeather(eCamera* camera, const mMatrix4& world, float a, float b, float c, float d,
                              float e) = 0;

    mColor m_color{0xFFFFFFFFu};

private:
    struct Record;
};
