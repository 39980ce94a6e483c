/*
 * Drives an eGeomCurve from its config and a target. The setters and the replicated read only
 * change m_Target; the next Update resolves it and hands the result to the curve. The same Update
 * then passes on the collision settings, raises the hit events if the curve reports a hit, and
 * ends with the base class update.
 */
#include "gcgamecore/gcentity/gcgeomcurvecontroller.h"

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomcurve.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcgeomcurveconfig.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS(gcGeomCurveController, "Geom Curve Controller", 471,
       cRecord<gcGeomCurveController, gcSubGeomController, gcGeomCurveController::VERSION,
               gcGeomCurveController::VERSION, cOnCopy<&gcGeomCurveController::CopyTarget>>);

const gcGeomCurveConfig* gcGeomCurveController::GetCurveConfig() const {
    return DynamicCast<gcGeomCurveConfig>(m_pConfig);
}

void gcGeomCurveController::SetTargetNode(const cHandleT<gcEntity>& entity, const char* nodeName) {
    m_Target.SetNode(entity, nodeName);
    // Drops the target the curve still holds, so it does not stay on the old one while the new
    // node cannot be resolved.
    if (eGeomCurve* curve = DynamicCast<eGeomCurve>(m_pGeom)) curve->ClearTarget();
}

void gcGeomCurveController::SetTargetPoint(const cHandleT<ePoint>& point) { m_Target.SetPoint(point); }

void gcGeomCurveController::SetCollision(eGeomCurve& curve, const gcGeomCurveConfig& config) const {
    if (!config.m_bCollide) {
        // Sent on each update while collision is off, so settings from an earlier update do not
        // linger.
        curve.SetCollision(false, 0, 0, nullptr, 0);
        return;
    }
    // Gathered each frame: the entities may have gone or changed since the last one.
    eGeom* ignored[gcGeomCurveConfig::MAX_IGNORED] = {};
    int count = 0;
    if (config.m_IgnoreList.GetSize() > 0) {
        // No script runs in the entity pass: the selectors resolve with the owner as initiator.
        gcEventParams params(GetEntity());
        gcScriptFrame frame;
        gcScriptContext context(&params, &frame, nullptr);
        // A selector that finds no entity takes no slot, so the limit counts entities found, not
        // list entries read.
        for (int i = 0; i < config.m_IgnoreList.GetSize() && count < gcGeomCurveConfig::MAX_IGNORED; ++i)
            if (gcEntity* entity = config.m_IgnoreList[i].Resolve(true))
                ignored[count++] = entity->GetModel().GetRoot();
    }
    uint32_t steps = config.m_nCollisionSteps;
    if (steps > gcGeomCurveConfig::MAX_COLLISION_STEPS) {
        // This runs on every update; the flag keeps the report to one per controller, while the
        // clamp below applies each time.
        if (!m_bReportedSteps) {
            const gcEntity* entity = GetEntity();
            gcEntity::Report("Geom curve of entity [%s] asks for [%u] collision steps; [%u] are used.",
                             entity ? entity->GetName() : "<none>", steps,
                             gcGeomCurveConfig::MAX_COLLISION_STEPS);
            m_bReportedSteps = true;
        }
        steps = gcGeomCurveConfig::MAX_COLLISION_STEPS;
    }
    curve.SetCollision(true, static_cast<int32_t>(steps), count, ignored, config.m_CollisionMask.Get());
}

void gcGeomCurveController::RaiseHit(eGeomCurve& curve, const gcGeomCurveConfig& config) {
    mMatrix4 contact = curve.GetHitFrame();
    eGeom* hitGeom = curve.GetHitGeom();
    // The owner of the hit geom need not be an entity; the events then go out with a null hit
    // entity.
    gcEntity* hitEntity = hitGeom ? DynamicCast<gcEntity>(hitGeom->GetOwner()) : nullptr;
    gcEventParams params(GetEntity(), hitEntity, &contact);
    gcScriptFrame frame;
    char16_t text[gcEventParams::STRING_CAPACITY];
    // Leaves a valid empty string when the config has no desired params to fill it.
    text[0] = 0;
    if (const gcDesiredEventParams* desired = config.m_pEventParams.Get())
        desired->Apply(params, frame, text, gcEventParams::STRING_CAPACITY);
    // Set after Apply, so slot 0 holds the config's entry whatever Apply put there.
    frame.EnumEntries[0] = config.m_EnumEntry;
    // The touched surface gets its event before the config's own one, and both receive the same
    // params and frame.
    if (config.m_bTouchSurfaces)
        if (gcSurface* surface = DynamicCast<gcSurface>(curve.GetHitSurface()))
            surface->GetEvent(gcSurface::EVENT_TOUCHED).Raise(params, frame);
    const_cast<gcEvent&>(config.m_OnCollide).Raise(params, frame);
}

void gcGeomCurveController::Update(cTime dt) {
    eGeomCurve* curve = DynamicCast<eGeomCurve>(m_pGeom);
    // Without a geom the base update is skipped too; a geom that is no curve still gets it.
    if (!m_pGeom) return;
    mMatrix4 target;
    // If the target does not resolve, SetTarget is not called and the curve keeps what it had.
    if (curve && m_Target.Resolve(target, true)) curve->SetTarget(target);
    const gcGeomCurveConfig* config = GetCurveConfig();
    if (curve && config) {
        SetCollision(*curve, *config);
        if (config->m_bCollide && curve->HasHit()) RaiseHit(*curve, *config);
    }
    gcSubGeomController::Update(dt);
}

bool gcGeomCurveController::Replicate(gcReplication& replication) {
    // The target has a replication group of its own. The two lambdas are a pair: Read must take
    // exactly what Write puts in the stream.
    return ReplicateWithGroup(
        replication, m_TargetGroup, [this](cBitStreamWriter& writer) { m_Target.Write(writer); },
        [this](cBitStreamReader& reader) { m_Target.Read(reader); });
}
