/*
 * Spawns an entity from a template and puts it into the world by one of four placements. Execute
 * creates it, starts its fade and calls PlaceByMode, which either attaches it to another entity or
 * goes through Place with a source transform. Place works out the start, the facing, the aim from
 * GetTargetPosition and the launch velocity, and activates the entity last. When a placement
 * fails, Execute discards the new entity, so a half-placed one is not left behind. Each way out of
 * Execute stores its result, null for a failure.
 */
#include "gcgamecore/gcaction/gcdoentityspawn.h"

#include <cmath>

#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cnumeric.h"
#include "ccore/crandom.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcaction/gcactiontemps.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"

cCLASS_STARTUP(gcDoEntitySpawn);

namespace {

// The template's own slot (-1) for a value outside the signed 8-bit slot index of Spawn.
int ControllerSlot(const gcValueRef& value) {
    // An empty value asks for the template's slot in the same way as an explicit -1.
    if (!value.Get()) return -1;
    const int32_t slot = gcValue::ToIndex(value.GetFloat());
    // The upper end of the 8-bit range is 127: a value of 200 would not fit and becomes -1, not a
    // wrapped slot.
    return slot >= -1 && slot <= 127 ? slot : -1;
}

// An angle of a value in (-180, 180]; 0 for an empty or non-finite value.
float Angle(const gcValueRef& value) { return gcEntityAction::Heading(gcEntityAction::Number(value)); }

// A turn limit: NaN and negative limits allow no turn.
float Limit(const gcValueRef& value) {
    const float limit = gcEntityAction::Number(value);
    // The comparison is false for NaN, so NaN gives 0 here just as a negative limit does.
    return limit > 0.0f ? limit : 0.0f;
}

// Null when no event is running or when the event has no transform; the caller must test it.
const mVector3* EventLocation() {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    return params && params->pTransform ? &params->pTransform->m_pos : nullptr;
}

// A failed spawn takes its entity back out of the world: handlers of its added-to-world message
// may have activated or attached it, and the destructor must not find it listed or linked.
void Discard(gcEntity& entity) {
    // Leaving the list and detaching come before the delete, while the entity is still whole.
    entity.LeaveActiveList();
    entity.Detach(true);
    gcEntityTemplate::DeleteSpawned(&entity);
}

}  // namespace

// Returns 1 for a placed entity and 0 for a failure. The result is stored on the failing paths
// too, so the slot does not go on naming an entity from an earlier run.
float gcDoEntitySpawn::Execute() {
    gcEntityTemplate* entityTemplate = m_template.ResolveAs(true);
    if (!entityTemplate) {
        cREPORT("Unable to spawn desiredEntity. Invalid desiredEntity template.");
        StoreResult(nullptr);
        return 0.0f;
    }
    gcEntity* entity = entityTemplate->Spawn(cGUID(), ControllerSlot(m_controllerSlot), -1);
    if (!entity) {
        StoreResult(nullptr);
        return 0.0f;
    }
    // The fade starts before the placement, and so before Place can activate the entity.
    entity->StartFadeIn(gcEntityAction::Ticks(m_fadeIn), true);
    if (!PlaceByMode(*entity)) {
        // The entity exists already at this point, so a failed placement has to remove it, unlike
        // the two failures above.
        Discard(*entity);
        StoreResult(nullptr);
        return 0.0f;
    }
    // The slot is written only after the placement, so handlers that run while the entity is
    // placed or activated do not find it there yet.
    StoreResult(entity);
    return 1.0f;
}

// The slot is left alone when the action was not set to store a result.
void gcDoEntitySpawn::StoreResult(gcEntity* entity) const {
    if (m_bStoreResult) gcActionTemps::Store(*this, m_nResultSlot, entity);
}

// Only the on-entity placement attaches; the other three end in Place. A point or an event
// location has no motion of its own, so both pass a zero reference velocity. An unknown placement
// returns false, which makes Execute discard the entity.
bool gcDoEntitySpawn::PlaceByMode(gcEntity& entity) const {
    const mVector3 still = mVector3::Zero();
    switch (m_nPlacement) {
        case PLACE_EVENT_LOCATION: {
            const gcEventParams* params = gcScriptContext::GetEventParams();
            if (!params || !params->pTransform) {
                gcEntity::Report("Event location not supported for this event, while spawning effect [%s]",
                                 entity.GetName());
                return false;
            }
            return Place(entity, *params->pTransform, still);
        }
        case PLACE_POINT: {
            const ePoint* point = m_sourcePoint.ResolveAs(true);
            if (!point) {
                gcEntity::Report("Unable to spawn desiredEntity [%s]. Invalid point.", entity.GetName());
                return false;
            }
            return Place(entity, point->m_transform, still);
        }
        case PLACE_ON_ENTITY: {
            // This placement uses no launch, offset, aim or spread value: the entity takes its
            // place from the node it is attached to.
            gcEntity* source = m_sourceEntity.ResolveAs(true);
            if (!source) {
                gcEntity::Report(
                    "gcDoEntitySpawn: Unable to spawn desiredEntity [%s]. Invalid/Inactive 'spawn-on' "
                    "desiredEntity",
                    entity.GetName());
                return false;
            }
            // An inactive source is only warned about here, while PlaceFromNode refuses it.
            if (!source->IsActive())
                cLogWarning("gcDoEntitySpawn: Spawning entity [%s] on inactive entity [%s].",
                            entity.GetName(), source->GetName());
            // The originator is set before the attachment, so it is already known to whatever the
            // attachment triggers.
            entity.SetOriginator(source);
            entity.AttachToNode(source, gcEntityAction::BuildNodeName(m_sourceNode, m_sourceNodeIndex).GetString(),
                                m_bActivate);
            return true;
        }
        case PLACE_FROM_NODE:
            return PlaceFromNode(entity);
        default:
            return false;
    }
}

// Uses the node's transform once as the source and does not attach, so the entity moves freely
// afterwards. The source must be active.
bool gcDoEntitySpawn::PlaceFromNode(gcEntity& entity) const {
    gcEntity* source = m_sourceEntity.ResolveAs(true);
    if (!source || !source->IsActive()) {
        gcEntity::Report(
            "gcDoEntitySpawn: Unable to spawn desiredEntity [%s]. Invalid/Inactive 'spawn-from' "
            "desiredEntity.",
            entity.GetName());
        return false;
    }
    // The node is chosen in three steps: the action's own name, then the template's m_SpawnNode,
    // and if that is empty too, no node at all.
    cName node = gcEntityAction::BuildNodeName(m_sourceNode, m_sourceNodeIndex);
    if (node.IsEmpty())
        if (const gcEntityTemplate* entityTemplate = entity.GetTemplate().Get())
            node = entityTemplate->m_SpawnNode;
    mMatrix4 transform;
    if (eDynamicGeom* geom = source->GetGeom()) {
        // An index of -1 is passed on when no node was named. The same -1 for a name that was
        // given means the model lacks it, and that fails the placement.
        const int index = node.IsEmpty() ? -1 : geom->FindSubIndex(node.c_str(), 0);
        if (!node.IsEmpty() && index < 0) {
            gcEntity::Report(
                "gcDoEntitySpawn: Unable to spawn desiredEntity [%s] on desiredEntity [%s] node [%s].",
                entity.GetName(), source->GetName(), node.c_str());
            return false;
        }
        geom->GetSubToWorld(index, transform);
        // Takes scale and skew out of the node's axes, since Place measures its offsets along them
        // and reads its angles from them.
        transform.Orthonormalize();
    } else {
        source->GetLocalToWorld(transform);
    }
    mVector3 velocity;
    // The source's velocity is passed on for leading a target only; Place does not add it to the
    // launch velocity.
    source->GetVelocity(velocity);
    if (!Place(entity, transform, velocity)) return false;
    // The source becomes the originator only after the placement has succeeded.
    entity.SetOriginator(source);
    return true;
}

// Finds the world point to aim at. A false result has been reported, except for an unknown mode,
// and makes the whole placement fail. The start, reference velocity and speed matter only when
// leading a moving target.
bool gcDoEntitySpawn::GetTargetPosition(const gcEntity& entity, const mVector3& start,
                                        const mVector3& referenceVelocity, float speed, mVector3& out) const {
    switch (m_nTargetMode) {
        case TARGET_ENTITY: {
            const gcEntity* target = m_targetEntity.ResolveAs(true);
            // The target must be active as well as resolved, unlike the source of an attachment.
            if (!target || !target->IsActive()) {
                gcEntity::Report(
                    "gcDoEntitySpawn: Unable to spawn desiredEntity [%s]. Invalid/Inactive "
                    "'spawn-target' desiredEntity.",
                    entity.GetName());
                return false;
            }
            mMatrix4 transform;
            target->GetNodeTransform(gcEntityAction::BuildNodeName(m_targetNode, m_targetNodeIndex).GetString(), false,
                                     transform);
            // The node's present position is the aim when no lead is asked for.
            out = transform.m_pos;
            if (m_nLeadTarget != 0) {
                // Leading needs the motion of both sides: the target's velocity and the reference
                // velocity at the start, together with the launch speed.
                mVector3 velocity;
                target->GetVelocity(velocity);
                gcEntity::ComputeInterceptPoint(start, referenceVelocity, transform.m_pos, velocity, speed,
                                                out);
            }
            return true;
        }
        case TARGET_POINT: {
            const ePoint* point = m_targetPoint.ResolveAs(true);
            if (!point) {
                gcEntity::Report(
                    "gcDoEntitySpawn: Unable to spawn desiredEntity [%s]. Invalid 'spawn-target' "
                    "desiredPoint.",
                    entity.GetName());
                return false;
            }
            out = point->m_transform.m_pos;
            return true;
        }
        case TARGET_EVENT_LOCATION: {
            const mVector3* location = EventLocation();
            if (!location) {
                gcEntity::Report(
                    "gcDoEntitySpawn: Unable to spawn desiredEntity [%s]. Invalid EventLocation.",
                    entity.GetName());
                return false;
            }
            out = *location;
            return true;
        }
        // An unknown target mode has no aim: the placement fails as for an unknown placement.
        default:
            return false;
    }
}

// Keeps two pairs of angles: heading and pitch for how the entity faces, launchHeading and
// launchPitch for where it flies. They begin equal and part only when the entity has angles of its
// own or a spread is drawn. Each refusal returns before SnapTo, so a refused entity has not been
// moved. The order of the steps matters, because the aim needs the shifted start and the spread
// must come after the limits.
bool gcDoEntitySpawn::Place(gcEntity& entity, const mMatrix4& source,
                            const mVector3& referenceVelocity) const {
    // 1-2: the source's angles, the launch angles replacing them when given.
    mMatrix4 copy = source;
    const float speed = gcEntityAction::Number(m_launchSpeed);
    float heading, pitch, roll;
    copy.GetHeadingPitchRoll(heading, pitch, roll);
    // The test is whether a value is present, so a launch heading that yields 0 still replaces the
    // source's heading.
    if (m_launchHeading.Get()) heading = Angle(m_launchHeading);
    if (m_launchPitch.Get()) pitch = Angle(m_launchPitch);
    // 3-4: the start along the source's axes; the roll offset.
    mVector3 start = copy.m_pos;
    // The offsets follow the source's own axes, side, forward and up, and not the launch angles
    // that may have replaced its heading and pitch.
    start.AddScaled(copy[0], gcEntityAction::Number(m_sideOffset));
    start.AddScaled(copy[1], gcEntityAction::Number(m_forwardOffset));
    start.AddScaled(copy[2], gcEntityAction::Number(m_upOffset));
    float launchHeading = heading;
    float launchPitch = pitch;
    // Roll changes the facing only; the velocity is later built from heading and pitch alone.
    roll += Angle(m_rollOffset);
    const float headingOffset = Angle(m_headingOffset);
    const float pitchOffset = Angle(m_pitchOffset);
    // Without a target the limits are not applied: the offsets turn the facing and the launch by
    // the same amount.
    if (m_nTargetMode == TARGET_NONE) {
        // 5: the offsets alone.
        heading += mHeadingDelta(heading, heading + headingOffset);
        launchHeading += mHeadingDelta(launchHeading, launchHeading + headingOffset);
        pitch += pitchOffset;
        launchPitch += pitchOffset;
    } else {
        // 6-8: the aim at the target; a target at the start gives no aim beyond the offsets.
        mVector3 target;
        // The shifted start is passed, not the source's position, so the lead is reckoned from
        // where the entity will really begin.
        if (!GetTargetPosition(entity, start, referenceVelocity, speed, target)) return false;
        mVector3 aim;
        aim.Sub(target, start);
        mVector3 direction = aim;
        float aimHeading = launchHeading;
        float aimPitch = launchPitch;
        // A length of 0 has no direction, so the aim angles stay at the launch angles and only the
        // offsets remain as a turn.
        if (direction.Normalize() != 0.0f) {
            direction.GetHeadingPitch(aimHeading, aimPitch);
            const float gravityScale = gcEntityAction::Number(m_gravityScale);
            // A gravity scale of 0 keeps the straight line to the target. Otherwise only the pitch
            // is replaced by the ballistic one; the heading still points at the target.
            if (gravityScale != 0.0f) {
                mVector3 end;
                end.Add(start, aim);
                aimPitch = gcEntity::ComputeBallisticDirection(start, end, speed, gravityScale, m_bHighArc,
                                                               m_bBallisticCorrection);
            }
        }
        // 9-11: the turn toward the aim, refused or clamped at the limits.
        const float headingTurn =
            mHeadingDelta(launchHeading, gcEntityAction::Heading(aimHeading + headingOffset));
        // The turn is measured from the launch pitch: launch 10, aim 35 and offset 5 give 35 - 10
        // + 5 = 30.
        const float pitchTurn = aimPitch - launchPitch + pitchOffset;
        // An empty limit yields 0, so an aim without limits does not turn the launch at all.
        const float headingLimit = Limit(m_headingLimit);
        const float pitchLimit = Limit(m_pitchLimit);
        // With limits of 20 a turn of 30 fails the spawn here; without the flag it is clamped to
        // 20 below, and a launch pitch of 10 becomes 30 instead of 40.
        if (m_bRefuseOutsideLimits &&
            (std::fabs(headingTurn) > headingLimit || std::fabs(pitchTurn) > pitchLimit))
            return false;
        launchHeading += Clamp(headingTurn, -headingLimit, headingLimit);
        launchPitch += Clamp(pitchTurn, -pitchLimit, pitchLimit);
        // With a target the entity also faces the clamped direction, and not the full direction to
        // the target.
        heading = launchHeading;
        pitch = launchPitch;
    }
    // 12-14: the entity's transform, its own angles overriding the facing only; the lift.
    copy.SetHeadingPitchRoll(heading, pitch, roll);
    copy.m_pos = start;
    // From here placed is what the entity gets, while copy goes on to carry the launch direction.
    mMatrix4 placed = copy;
    if (m_entityHeading.Get() || m_entityPitch.Get() || m_entityRoll.Get()) {
        // Each angle is replaced on its own: one that is not given keeps the computed value, not
        // 0.
        placed.SetHeadingPitchRoll(m_entityHeading.Get() ? Angle(m_entityHeading) : heading,
                                   m_entityPitch.Get() ? Angle(m_entityPitch) : pitch,
                                   m_entityRoll.Get() ? Angle(m_entityRoll) : roll);
    }
    // The lift is along the world's z axis, whatever way the entity is turned.
    if (m_bLift) placed.m_pos.z += entity.GetModel().GetBaseOffset();
    // The entity stands at its place before it gets its velocity and before it is activated.
    entity.SnapTo(placed, false);
    // 15-16: the spread (two draws on every placement, heading first) goes into the velocity only.
    launchHeading += cRandSigned() * gcEntityAction::Number(m_headingSpread);
    launchPitch += cRandSigned() * gcEntityAction::Number(m_pitchSpread);
    // Offsets and spread can carry the heading past the half turn, so it is brought back into
    // range: 200 becomes -160. The pitch is passed as it is.
    copy.SetHeadingPitch(gcEntityAction::Heading(launchHeading), launchPitch);
    mVector3 velocity;
    // The velocity runs along the forward axis of the launch direction; an empty speed gives a
    // zero velocity and so leaves the entity at rest.
    velocity.SetScaled(copy[1], speed);
    entity.SetVelocity(velocity);
    // 17: a new entity starts inactive; asking it to stay so would only warn.
    if (m_bActivate) entity.Activate(true);
    return true;
}

#if !defined(KG_FINAL)
void gcDoEntitySpawn::Describe(cTextWriter& text) const {
    if (m_bStoreResult) text.Append("?\?\? = ");
    text.Append("SpawnEntity( ");
    m_template.Describe(text);
    if (m_controllerSlot.Get()) {
        text.Append("[Controller slot ");
        m_controllerSlot.Describe(text);
        text.Append("]");
    }
    text.Append(" ");
    // The word depends on whether a speed value is present: an entity spawns at a place but is
    // launched from it. The two entity placements choose their own words.
    const char* word = m_launchSpeed.Get() ? "from" : "at";
    switch (m_nPlacement) {
        case PLACE_EVENT_LOCATION:
            text.Append(word);
            text.Append(" EventLocation");
            break;
        case PLACE_POINT:
            text.Append(word);
            text.Append(" ");
            m_sourcePoint.Describe(text);
            break;
        case PLACE_ON_ENTITY:
        case PLACE_FROM_NODE:
            text.Append(m_nPlacement == PLACE_ON_ENTITY ? "on " : "from ");
            m_sourceEntity.Describe(text);
            gcEntityAction::DescribeNode(text, m_sourceNode, m_sourceNodeIndex);
            break;
        default:
            break;
    }
    if (m_nTargetMode != TARGET_NONE) {
        text.Append(" to ");
        switch (m_nTargetMode) {
            case TARGET_ENTITY:
                // A target selector with neither a kind nor a relationship picks nothing, so the
                // text says so and leaves out the node as well.
                if (m_targetEntity.m_Helper.m_nKind == gcDesiredEntityHelper::KIND_NONE &&
                    !m_targetEntity.m_pRelationship.Get()) {
                    text.Append("<none>");
                } else {
                    m_targetEntity.Describe(text);
                    gcEntityAction::DescribeNode(text, m_targetNode, m_targetNodeIndex);
                }
                break;
            case TARGET_POINT:
                m_targetPoint.Describe(text);
                break;
            case TARGET_EVENT_LOCATION:
                text.Append("EventLocation");
                break;
            default:
                break;
        }
    }
    // The fade is shown only when a value is present.
    if (m_fadeIn.Get()) {
        text.Append(", over ");
        m_fadeIn.Describe(text);
        text.Append(" seconds");
    }
    text.Append(" )");
}
#endif
