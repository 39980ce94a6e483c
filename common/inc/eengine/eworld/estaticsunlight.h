#pragma once
// A directional light: parallel rays travelling along the heading and pitch, and optionally a lens
// flare drawn against them. Type "eStaticSunLight", "Directional Light", id 79. Its record is a
// version-2 block (version 2 only): the eStaticLight block, the heading and pitch (floats,
// degrees) and the lens flare as a reference. Whether the flare is drawn is not stored. The flare
// (an eLensFlare) and its drawing are the models' (eSunLensFlare, esunlensflare.h).

#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/eworld/estaticlight.h"

class eStaticSunLight : public eStaticLight {
public:
    static constexpr uint32_t VERSION = 2;
    // The flare stands this far from the camera, against the light's direction of travel.
    static constexpr float FLARE_DISTANCE = 1024.0f;

    static cType* Type();

    // Heading and pitch 0 (travelling along +Y), no flare, flare drawing on.
    explicit eStaticSunLight(cBase* owner = nullptr) : eStaticLight(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The record's fields and the flare switch.
    void CopyFrom(const cBase* source) override;
    // Itself, then the lens flare when it resolves (by the rule for referenced objects).
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // rgb x (d x intensity); no falloff.
    void ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                      const mVector3& emitterNormal) const override;
    // Back toward the sun, at infinity.
    void PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                       const mVector3& point) const override;

    // The unit direction in which the light travels.
    mVector3 GetDirection() const;

    float m_fHeading = 0.0f;
    float m_fPitch = 0.0f;
    cHandleT<cObject> m_hLensFlare;  // an eLensFlare
    bool m_bLensFlare = true;

private:
    struct Record;
};
