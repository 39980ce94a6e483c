#pragma once
// The controller of a particle-system sub-geometry: the base's fade, then emission on or off and
// the attractor, which follows a node of an entity (from the entity's first frame on) or a point.
//
// Type "gcParticleSystemController", "Particle System Controller", id 504, parent
// gcSubGeomController, made by id. Its record is a version-1 block (1 only) holding the base block.
// Replicated: the fade group, then the attractor group (update delay 1): gcSubGeomTarget's form,
// then one bit, emitting.

#include <cstdint>

#include "gcgamecore/gcentity/gcsubgeomcontroller.h"
#include "gcgamecore/gcentity/gcsubgeomtarget.h"

class gcParticleSystemController : public gcSubGeomController {
public:
    static constexpr uint32_t VERSION = 1;
    // The particle flag that stops emission.
    static constexpr uint32_t PARTICLE_FLAG_NO_EMIT = 0x1;

    static cType* Type();

    explicit gcParticleSystemController(cBase* owner = nullptr) : gcSubGeomController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's fields, the attractor and the emitting switch.
    void CopyFrom(const cBase* source) override;

    // The base's update, then emission and the attractor; nothing but the fade without a geom.
    void Update(cTime dt) override;
    // The fade group, then the attractor group.
    bool Replicate(gcReplication& replication) override;

    // Attracts toward the entity's node (-1 when it has none of the name); the point is cleared.
    void SetAttractorNode(const cHandleT<gcEntity>& entity, const char* nodeName) {
        m_Attractor.SetNode(entity, nodeName);
    }
    // Attracts toward the point; the entity is cleared.
    void SetAttractorPoint(const cHandleT<ePoint>& point) { m_Attractor.SetPoint(point); }
    // Applied by the next update.
    void SetEmitting(bool emitting) { m_bEmitting = emitting; }
    bool IsEmitting() const { return m_bEmitting; }
    const gcSubGeomTarget& GetAttractor() const { return m_Attractor; }

private:
    struct Record;
    void CopyOwn(const gcParticleSystemController& source) {
        m_Attractor = source.m_Attractor;
        m_bEmitting = source.m_bEmitting;
    }

    gcSubGeomTarget m_Attractor;
    bool m_bEmitting = true;
    gcReplicationGroup m_AttractorGroup;
};
