#pragma once
// The controller of a curve sub-geometry: the curve follows its target (a node of an entity, once
// that entity has had its first update, or a point), tests for collisions when its configuration
// asks, raises the configuration's OnCollide (and the hit surface's "OnTouched" first when asked)
// on every frame it touches something, then fades as the base does.
//
// Type "gcGeomCurveController", "Geom Curve Controller", id 471, parent gcSubGeomController, made by
// id. Its record is a version-1 block (1 only) holding the base block. Replicated: the fade group,
// then the target group (update delay 1, gcSubGeomTarget's form).

#include <cstdint>

#include "gcgamecore/gcentity/gcsubgeomcontroller.h"
#include "gcgamecore/gcentity/gcsubgeomtarget.h"

class gcGeomCurveConfig;

class gcGeomCurveController : public gcSubGeomController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcGeomCurveController(cBase* owner = nullptr) : gcSubGeomController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's fields and the target.
    void CopyFrom(const cBase* source) override;

    // Targeting and collision, then the base's update. Nothing without a geom.
    void Update(cTime dt) override;
    // The fade group, then the target group.
    bool Replicate(gcReplication& replication) override;

    // Aims at the entity's node (-1 when it has none of the name); the point is cleared and the
    // curve's target dropped until the next update sets it.
    void SetTargetNode(const cHandleT<gcEntity>& entity, const char* nodeName);
    // Aims at the point; the entity is cleared, the curve keeps its target until the next update.
    void SetTargetPoint(const cHandleT<ePoint>& point);
    const gcSubGeomTarget& GetTarget() const { return m_Target; }

private:
    struct Record;
    void CopyTarget(const gcGeomCurveController& source) { m_Target = source.m_Target; }
    const gcGeomCurveConfig* GetCurveConfig() const;
    // The collision settings for this frame, from the configuration.
    void SetCollision(class eGeomCurve& curve, const gcGeomCurveConfig& config) const;
    // The events of a hit the curve's last update reported.
    void RaiseHit(class eGeomCurve& curve, const gcGeomCurveConfig& config);

    gcSubGeomTarget m_Target;
    gcReplicationGroup m_TargetGroup;
    // The configuration's step count was reported as too large.
    mutable bool m_bReportedSteps = false;
};
