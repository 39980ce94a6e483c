/*
 * Moves an entity along its velocity and turns what it runs into into bounces, pass-throughs and
 * script events. Move takes the position from the entity's matrix and the velocity from its
 * gcEntityMotion, then works on position, unit direction and speed as separate values. Gravity
 * comes first, then one cast over the step's path, then homing, and the results are written back
 * at the end. WriteNetState and ReadNetState carry the placement followed by the velocity, so
 * their order and bit widths must change together.
 */
#include "gcgamecore/gcentity/gcprojectilecontroller.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eraycast.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcprojectilecontrollertemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS(gcProjectileController, "Projectile Controller", 242,
       cRecord<gcProjectileController, gcEntityController, gcProjectileController::VERSION, 1>);

namespace {

// Shared by the writer and the reader; ten fraction bits give velocity steps of 1/1024.
constexpr int VELOCITY_INT_BITS = 12;
constexpr int VELOCITY_FRAC_BITS = 10;
// The homing pull's vertical part is stronger.
constexpr float HOMING_VERTICAL = 1.5f;
// Below this the position in the node's space has no direction.
constexpr float HOMING_MIN_DISTANCE = 1e-6f;

eGeom* RootGeom(gcEntity& entity) { return entity.GetGeom()->GetRoot(); }

}  // namespace

gcProjectileControllerTemplate* gcProjectileController::GetProjectileTemplate() const {
    return DynamicCast<gcProjectileControllerTemplate>(m_pTemplate);
}

void gcProjectileController::Move(cTime dt) {
    UpdateAnimation(dt);
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    gcProjectileControllerTemplate* pTemplate = GetProjectileTemplate();
    if (!entity || entity->IsAttached() || !motion || !pTemplate) return;

    mVector3 velocity = motion->m_velocity;
    // Gravity and homing act only on a projectile that already has a speed; one at rest gets its
    // animation update and nothing else.
    if (velocity.Length() <= EPSILON) return;
    const float seconds = dt.GetSeconds();
    mVector3 acceleration = mVector3::Zero();
    if (const gcMap* map = gcMap::Get()) {
        acceleration = map->GetGravity();
        acceleration.Scale(pTemplate->m_fGravityScale);
    }
    mMatrix4 matrix;
    entity->GetLocalToWorld(matrix);
    // A steered projectile keeps its speed but flies along the entity's own row 1 axis, so turning
    // the entity turns its path. Gravity is added afterwards and still bends it.
    if (pTemplate->HasFlags(gcProjectileControllerTemplate::PF_STEERED)) {
        const float current = velocity.Length();
        velocity = matrix[1];
        velocity.Scale(current);
    }
    // The position step uses the velocity after gravity: rising at 10 under a pull of -10 for 0.1
    // s, it moves at 9 and covers 0.9.
    velocity.AddScaled(acceleration, seconds);
    float speed = velocity.Length();

    gcEntity* originator = entity->GetOriginator();
    // Standing in for a missing originator, the entity fails the originator != entity test below,
    // so no second geometry is ignored.
    if (!originator) originator = entity;

    const mVector3 p0 = matrix[3];
    mVector3 p1;
    p1.SetAddScaled(p0, velocity, seconds);
    mVector3 d = velocity;
    d.Normalize();
    float left = mVector3::Distance(p0, p1);
    mVector3 position = p0;

    // A shorter step casts nothing and leaves the position at p0, while the new velocity is still
    // kept.
    if (left > EPSILON) {
        bool sphere = pTemplate->HasFlags(gcProjectileControllerTemplate::PF_SPHERE);
        if (sphere) {
            cASSERTEXPR(pTemplate->m_fRadius > 0.0f, "pTemplate->fRadius > 0.0f", nullptr);
            if (!(pTemplate->m_fRadius > 0.0f)) {
                // A sphere of no size finds nothing: the template's entities cast rays.
                if (pTemplate->TakeRadiusReport())
                    gcEntity::Report(
                        "Projectile template of entity [%s] casts a sphere without a radius: "
                        "it casts a ray instead",
                        entity->GetName());
                sphere = false;
            }
        }
        const uint32_t mask = pTemplate->m_CollisionMask.Get();
        eRayCast cast(mask);
        if (sphere)
            cast.Init(position, p1, pTemplate->m_fRadius, mask, false);
        else
            cast = eRayCast(position, p1, mask, false);
        cast.SetQueryFlag(pTemplate->m_bQueryFlagOff ? 0 : 1);
        // The cast starts at the entity's own position and would otherwise find its own geometry.
        cast.AddIgnoredGeom(RootGeom(*entity));
        if (!pTemplate->HasFlags(gcProjectileControllerTemplate::PF_HIT_ORIGINATOR) && originator != entity) {
            // The sphere and the ray read the switch the opposite ways round.
            const bool root = sphere == pTemplate->m_bIgnoreOriginatorRoot;
            // The root is ignored for a sphere with the switch set or a ray with it clear; the
            // other two cases ignore the geometry itself.
            cast.AddIgnoredGeom(root ? RootGeom(*originator) : originator->GetGeom());
        }
        eWorld* world = entity->GetGeom()->GetWorld();
        eRoom* room = entity->GetGeom()->GetRoom();
        const bool hit = world && (sphere ? cast.SphereCast(world, room) : cast.RayCast(world, room));
        // A missing world counts as no hit. With PF_IGNORE_HITS the projectile goes the full way
        // and no hit event or message is sent.
        if (!hit || pTemplate->HasFlags(gcProjectileControllerTemplate::PF_IGNORE_HITS)) {
            position = p1;
        } else {
            const eRayCastResult& result = cast.m_result;
            // Both the surface event and the entity's message get this placement: at the hit
            // point, facing along the normal.
            mMatrix4 hitTransform = mMatrix4::Identity();
            hitTransform.SetLookDirection(result.vNormal);
            hitTransform[3] = result.vPoint;
            gcEventParams params(entity, result.pGeom ? result.pGeom->GetOwner() : nullptr, &hitTransform);
            gcSurface* surface = DynamicCast<gcSurface>(result.hSurface.Get());
            // The surface's event depends on local control; the SM_PROJECTILE_HIT message below
            // does not.
            if (surface && entity->IsLocallyControlled()) {
                gcScriptFrame empty;
                surface->GetEvent(gcSurface::EVENT_TOUCHEDPROJECTILE).Raise(params, empty);
            }
            // The script gets the cosine between travel and normal: -1 for a head-on hit, near 0
            // for a grazing one.
            gcScriptFrame frame(d.Dot(result.vNormal));
            entity->HandleSystemMessage(true, gcEntity::ROUTE_LOW_HIGH, SM_PROJECTILE_HIT, &params, &frame);
            // A surface with this bit set is reported like the others but does not stop the
            // projectile, which ends the step at p1.
            if (surface && (surface->GetFlags() & 0x1u)) {
                position = p1;
            } else {
                left -= result.fDistance;
                // For a sphere the distance along the path places its centre. A ray ends on the
                // surface itself, so it is lifted along the normal to start the next cast clear of
                // it.
                if (sphere)
                    position.SetAddScaled(position, d, result.fDistance);
                else
                    position.SetAddScaled(result.vPoint, result.vNormal, SURFACE_OFFSET);
                speed *= pTemplate->m_fBounceFactor;
                if (std::fabs(speed) <= EPSILON) speed = 0.0f;
                // The hit message may have destroyed the entity, which then just stops. Otherwise
                // the direction is mirrored about the normal: (0.6, 0, -0.8) on (0, 0, 1) has a
                // dot product of -0.8, so 1.6 is added to z and it leaves as (0.6, 0, 0.8).
                if (entity->IsDestroyed()) {
                    speed = 0.0f;
                } else {
                    // The rest of the step waits for the next frame.
                    d.SetAddScaled(d, result.vNormal, -2.0f * d.Dot(result.vNormal));
                }
            }
        }
    }

    // Homing starts from the position after the hit was handled, and bends the bounced direction
    // rather than the incoming one.
    if (gcEntity* target = gcEntityLayer::Resolve(motion->m_hAttractionTarget)) {
        mMatrix4 node;
        target->GetNodeTransform(motion->m_nAttractionNode, node);
        mVector3 u;
        // In the node's space the position is the offset from the node, so the negative scale
        // below points it back at the node.
        u.InverseTransform(position, node);
        const float distance = u.Length();
        if (distance > HOMING_MIN_DISTANCE) {
            const float h = pTemplate->m_fHomingPull;
            // Dividing by the distance makes the pull equally strong near and far. With a pull of
            // 4 a random value of 0 gives 2 and a value of 1 gives 4.
            u.Scale(-(h * 0.5f + cGameRandFloat() * h * 0.5f) / distance);
            u.z *= HOMING_VERTICAL;
            mVector3 w;
            // The pull must be turned back to world space before it can be added to the velocity.
            w.Rotate(u, node);
            mVector3 v;
            v = d;
            v.Scale(speed);
            v.AddScaled(w, seconds * pTemplate->m_fHomingRate);
            speed = v.Length();
            // If the pull cancels the velocity exactly, d keeps its last direction, since a zero
            // vector cannot be scaled to unit length.
            if (speed > 0.0f) {
                d = v;
                d.Scale(1.0f / speed);
            }
        }
    }

    if (pTemplate->HasFlags(gcProjectileControllerTemplate::PF_FACE_TRAVEL)) {
        matrix.SetLookDirection(d);
    } else {
        mVector3 angles;
        UpdateOrientation(angles, dt);
        matrix.SetHeadingPitchRoll(angles.x, angles.y, angles.z);
    }
    // A negligible move keeps p0 exactly, so rounding does not make the entity creep.
    matrix[3] = mVector3::Distance(position, p0) <= EPSILON ? p0 : position;
    FinishMove(dt, matrix);
    // Written last, this replaces whatever a hit handler stored in m_velocity during the step.
    motion->m_velocity = d;
    motion->m_velocity.Scale(speed);
}

void gcProjectileController::WriteNetState(cBitStreamWriter& writer, bool) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    mMatrix4 matrix;
    entity->GetLocalToWorld(matrix);
    WritePlacement(writer, matrix);
    const gcEntityMotion* motion = entity->GetMotion();
    // Without a motion a zero velocity is still sent, which keeps the layout the same for the
    // reader.
    const mVector3 velocity = motion ? motion->m_velocity : mVector3::Zero();
    for (int i = 0; i < 3; ++i)
        writer.TransferQuantized(velocity[i], VELOCITY_INT_BITS, VELOCITY_FRAC_BITS, true);
}

void gcProjectileController::ReadNetState(cBitStreamReader& reader, bool) {
    mMatrix4 matrix;
    ReadPlacement(reader, matrix);
    mVector3 velocity;
    for (int i = 0; i < 3; ++i)
        velocity[i] = reader.ReadQuantized(VELOCITY_INT_BITS, VELOCITY_FRAC_BITS, true);
    gcEntity* entity = GetEntity();
    // Checked only after everything is read, so a short stream changes neither the velocity nor
    // the placement.
    if (!entity || reader.IsUnderrun()) return;
    if (gcEntityMotion* motion = entity->GetMotion()) motion->m_velocity = velocity;
    entity->SnapTo(matrix, false);
}
