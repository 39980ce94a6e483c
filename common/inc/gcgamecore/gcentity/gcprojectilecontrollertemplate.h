#pragma once
// The template of the projectile controller: how its entities fly (gravity, bounces, homing), what
// their cast hits and which of the originator's geometries it passes through.
//
// Type "gcProjectileControllerTemplate", "Projectile Controller Template", id 241, parent
// gcEntityControllerTemplate. Record, version 15 (10 to 15 read): the base template block, the
// collision mask, the projectile flags, gravity scale, bounce factor, homing rate, homing pull and
// radius, query flag off (from 11) and ignore originator root (from 13). Below version 12 the mask
// read is replaced by the owning entity template's.

#include <cstdint>

#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"

class gcProjectileController;

class gcProjectileControllerTemplate
    : public gcControllerPairT<gcProjectileControllerTemplate, gcEntityControllerTemplate,
                               gcProjectileController> {
public:
    static constexpr uint32_t VERSION = 15;
    static constexpr uint32_t OLDEST_VERSION = 10;
    // m_nProjectileFlags.
    static constexpr int32_t PF_FACE_TRAVEL = 0x1;
    static constexpr int32_t PF_IGNORE_HITS = 0x2;
    static constexpr int32_t PF_STEERED = 0x4;
    static constexpr int32_t PF_SPHERE = 0x1000;
    static constexpr int32_t PF_HIT_ORIGINATOR = 0x2000;

    static cType* Type();

    explicit gcProjectileControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The base step; a template read from a file older than 12 then takes its entity template's
    // collision mask, which that template reads after its controller templates.
    void Initialize(cMemPool* pool, bool callBase) override;

    bool HasFlags(int32_t flags) const { return (m_nProjectileFlags & flags) != 0; }
    // A sphere template without a radius casts a ray; true the first time it is asked, so that the
    // template is reported once.
    bool TakeRadiusReport() {
        const bool first = !m_bRadiusReported;
        m_bRadiusReported = true;
        return first;
    }

    int32_t m_nProjectileFlags = 0;
    float m_fGravityScale = 0.0f;
    float m_fBounceFactor = 1.0f;
    float m_fHomingRate = 0.0f;
    float m_fHomingPull = 0.0f;
    float m_fRadius = 0.0f;
    eCollisionMask m_CollisionMask = -1;
    bool m_bQueryFlagOff = false;
    bool m_bIgnoreOriginatorRoot = false;

private:
    struct Record;
    // Files older than 12 keep the entity template's mask.
    void TakeEntityTemplateMask();
    void TakeOwnerMask();
    void CopyMaskSource(const gcProjectileControllerTemplate& source);
    bool m_bMaskFromEntityTemplate = false;
    bool m_bRadiusReported = false;
};
