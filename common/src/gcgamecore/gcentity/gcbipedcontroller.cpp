/*
 * Moves an entity through the eBipedController of its model, on top of what gcCreatureController
 * does. Activating the controller or making it primary selects the biped physics, and the opposite
 * hooks drop it, so code here looks it up afresh and copes with finding none. A move goes out as a
 * velocity and an orientation in RequestPhysicsMove, and GetReachedTransform reads back where the
 * physics put the model. Touches recorded by the physics become surface events, and the network
 * methods add the physics settings after the base state.
 */
#include "gcgamecore/gcentity/gcbipedcontroller.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "gcgamecore/gcentity/gcbipedcontrollertemplate.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mmatrix4.h"

// clang-format off
cCLASS(gcBipedController, "Biped Controller", 187,
       cRecord<gcBipedController, gcCreatureController, gcBipedController::VERSION, 1,
               cOnCopy<&gcBipedController::CopyBipedFields>>);
// clang-format on

namespace {

// The configuration flags that are the physics controller's two animation switches.
constexpr int32_t CONFIG_NO_GRAVITY = 0x1;
constexpr int32_t CONFIG_FREE_MOVE = 0x2;
// Network forms of the physics fields: the down direction's angles and the collider index.
constexpr int ANGLE_INT_BITS = 9;
// Two fraction bits give steps of a quarter.
constexpr int ANGLE_FRAC_BITS = 2;
constexpr int COLLIDER_BITS = 4;
// Four signed bits hold -8 to 7: 1 << 3 is 8, negated for the minimum and less one for the
// maximum.
constexpr int COLLIDER_MIN = -(1 << (COLLIDER_BITS - 1));
constexpr int COLLIDER_MAX = (1 << (COLLIDER_BITS - 1)) - 1;

}  // namespace

void gcBipedController::CopyBipedFields(const gcBipedController& source) {
    m_nCopied = source.m_nCopied;
    m_desiredAngles = source.m_desiredAngles;
    m_tAirTime = source.m_tAirTime;
    m_fVerticalSpeed = source.m_fVerticalSpeed;
    m_fVerticalRootMotionScale = source.m_fVerticalRootMotionScale;
}

// Null when the template is of another type; callers then treat the orientation as not free.
const gcBipedControllerTemplate* gcBipedController::GetBipedTemplate() const {
    return DynamicCast<gcBipedControllerTemplate>(m_pTemplate);
}

// Null without an entity, or while its model uses a physics controller of another type.
eBipedController* gcBipedController::GetBipedPhysics() const {
    gcEntity* entity = GetEntity();
    return entity ? DynamicCast<eBipedController>(entity->GetModel().GetPhysicsController()) : nullptr;
}

// -- Queries ------------------------------------------------------------------------------------------

bool gcBipedController::IsOnGround() const {
    const eBipedController* biped = GetBipedPhysics();
    return biped && biped->IsOnGround();
}

int gcBipedController::GetColliderIndex() const {
    const eBipedController* biped = GetBipedPhysics();
    // The fallback 0 is also a valid index, so a result of 0 does not prove that biped physics is
    // present.
    return biped ? biped->m_nCollider : 0;
}

bool gcBipedController::SetCollider(int index, const mVector3& offset) {
    eBipedController* pBC = GetBipedPhysics();
    cASSERTEXPR(pBC != nullptr, "pBC != NULL", nullptr);
    // The null test is repeated after the assertion so that a missing controller gives false
    // instead of a crash where assertions do not stop the program.
    return pBC && pBC->SetCollider(index, offset);
}

bool gcBipedController::IsOrientationFree() const {
    const eBipedController* biped = GetBipedPhysics();
    // False without biped physics, which makes Update flatten pitch and roll unless the template
    // frees them.
    return biped && biped->m_bAlignToGround;
}

void gcBipedController::SetOrientationFree(bool free) {
    if (eBipedController* biped = GetBipedPhysics()) biped->SetAlignToGround(free);
}

// Supplies the physics for the airborne queries, or null when the configuration turns gravity off,
// so that such an entity does not count as falling. A requested configuration outranks the current
// one, so a pending change already decides the answer.
const eBipedController* gcBipedController::GetFallingPhysics() const {
    const gcEntityAnimationConfig* config = m_pRequestedConfig ? m_pRequestedConfig : m_pCurrentConfig;
    if (config && config->HasFlags(CONFIG_NO_GRAVITY)) return nullptr;
    return GetBipedPhysics();
}

bool gcBipedController::IsAirborne() const {
    const eBipedController* biped = GetFallingPhysics();
    return biped && biped->IsFalling();
}

bool gcBipedController::IsAirborneTouching() const {
    const eBipedController* biped = GetFallingPhysics();
    return biped && biped->IsFallingInContact();
}

// -- Hooks --------------------------------------------------------------------------------------------

void gcBipedController::SetTargetPitchRollFlat() {
    gcEntity* entity = GetEntity();
    if (gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr) {
        // Leaves x, the heading, untouched, so the entity can still turn.
        motion->m_targetAngles.y = 0.0f;
        motion->m_targetAngles.z = 0.0f;
    }
}

void gcBipedController::OnActivate() {
    // The physics is selected before the base hook runs, so base code already finds it;
    // OnDeactivate undoes this in reverse order.
    SelectPhysicsController(eBipedController::Type());
    gcCreatureController::OnActivate();
}

void gcBipedController::OnDeactivate() {
    gcCreatureController::OnDeactivate();
    SelectPhysicsController(nullptr);
}

void gcBipedController::OnBecomePrimary() {
    gcEntity* entity = GetEntity();
    // An inactive entity gets no physics here; OnActivate selects it later.
    if (entity && entity->IsActive()) SelectPhysicsController(eBipedController::Type());
    gcCreatureController::OnBecomePrimary();
    // Comes after the selection above, because IsOrientationFree asks the physics controller.
    if (!IsOrientationFree()) SetTargetPitchRollFlat();
}

void gcBipedController::OnNoLongerPrimary() {
    // The base hook still runs with the biped physics in place; it is dropped afterwards, and only
    // for an active entity.
    gcCreatureController::OnNoLongerPrimary();
    gcEntity* entity = GetEntity();
    if (entity && entity->IsActive()) SelectPhysicsController(nullptr);
}

void gcBipedController::OnSnapTo(const mMatrix4& transform, bool resetVelocity) {
    gcCreatureController::OnSnapTo(transform, resetVelocity);
    // A snap that keeps velocity also keeps the vertical speed.
    if (resetVelocity) m_fVerticalSpeed = 0.0f;
}

void gcBipedController::Update(cTime dt) {
    gcCreatureController::Update(dt);
    // Air time adds up between ground contacts: three updates of 10 ticks off the ground give 30,
    // and the next one on the ground sets it to 0. Without biped physics IsOnGround is false, so
    // the time keeps growing.
    if (IsOnGround())
        m_tAirTime = cTime(0);
    else
        m_tAirTime += dt.GetTicks();
    const gcBipedControllerTemplate* bipedTemplate = GetBipedTemplate();
    // Either the physics or the template can free the orientation; pitch and roll targets are
    // flattened only when neither does.
    if (!IsOrientationFree() && !(bipedTemplate && bipedTemplate->m_bFreeOrientation))
        SetTargetPitchRollFlat();
}

// -- Moves --------------------------------------------------------------------------------------------

void gcBipedController::BipedMoveByAnimation(cTime dt, mMatrix4& matrix, mVector3& angles) {
    MoveByRootMotion(dt, matrix, &angles, &m_fVerticalRootMotionScale);
}

// Translates a wanted transform into what the physics takes. Just the position of the matrix is
// used; the rotation comes from m_desiredAngles. Without an entity or biped physics nothing is
// requested.
void gcBipedController::RequestPhysicsMove(cTime dt, const mMatrix4& matrix) {
    gcEntity* entity = GetEntity();
    eBipedController* biped = GetBipedPhysics();
    if (!entity || !biped) return;
    const gcEntityAnimationConfig* config = m_pCurrentConfig;
    // Both switches are rewritten on each request, so changing to a configuration without the
    // flags, or to none, turns them off again.
    biped->m_bNoGravity = config && config->HasFlags(CONFIG_NO_GRAVITY);
    biped->m_bFreeMove = config && config->HasFlags(CONFIG_FREE_MOVE);
    mMatrix4 current;
    entity->GetLocalToWorld(current);
    const float seconds = dt.GetSeconds();
    mVector3 velocity = mVector3::Zero();
    // A zero step asks for no move rather than an infinite one.
    if (seconds > 0.0f) {
        velocity.Sub(matrix[3], current[3]);
        // Distance over time: a target 0.5 away with a step of 0.1 seconds asks for a velocity of
        // 5.
        velocity.Scale(1.0f / seconds);
    }
    biped->m_vVelocity = velocity;
    mMatrix4 orientation = mMatrix4::Identity();
    orientation.SetHeadingPitchRoll(m_desiredAngles.x, m_desiredAngles.y, m_desiredAngles.z);
    biped->m_mOrientation = orientation;
}

// On false the output matrix has not been written, so the caller must check the result first.
bool gcBipedController::GetReachedTransform(mMatrix4& out) {
    gcEntity* entity = GetEntity();
    eBipedController* biped = GetBipedPhysics();
    if (!entity || !biped) return false;
    biped->GetModelTransform(out, &entity->GetModel());
    const gcBipedControllerTemplate* bipedTemplate = GetBipedTemplate();
    if (bipedTemplate && bipedTemplate->m_bFreeOrientation) {
        // The position is saved and put back around the new rotation, so the place reached by the
        // physics survives whatever the call does to that row.
        const mVector3 position = out[3];
        out.SetHeadingPitchRoll(m_desiredAngles.x, m_desiredAngles.y, m_desiredAngles.z);
        out[3] = position;
    }
    return true;
}

void gcBipedController::TakeVerticalSpeed() {
    if (const gcEntity* entity = GetEntity()) {
        // Takes z as the vertical part; without an entity the earlier speed stays.
        mVector3 velocity;
        entity->GetVelocity(velocity);
        m_fVerticalSpeed = velocity.z;
    }
}

void gcBipedController::RaiseTouchEvents() {
    gcEntity* entity = GetEntity();
    const eBipedController* biped = GetBipedPhysics();
    // Events are raised just for a locally controlled entity, so a copy driven from another
    // machine stays silent.
    if (!entity || !biped || !entity->IsLocallyControlled()) return;
    const eBipedTouchList& touched = biped->GetTouched();
    // Caps the count at the list's limit, which keeps the loop inside it even if more touches were
    // counted than stored.
    const int count =
        touched.nCount < eBipedTouchList::MAX_TOUCHES ? touched.nCount : eBipedTouchList::MAX_TOUCHES;
    for (int i = 0; i < count; ++i) {
        const eBipedTouch& touch = touched.touches[i];
        gcSurface* surface = DynamicCast<gcSurface>(touch.pSurface);
        // A touch whose surface is not a gcSurface has no event to raise and is skipped.
        if (!surface) continue;
        float heading = 0.0f;
        float pitch = 0.0f;
        // The event's transform stands at the contact point and faces along the surface normal,
        // with no roll.
        touch.vNormal.GetHeadingPitch(heading, pitch);
        mMatrix4 transform = mMatrix4::Identity();
        transform.SetHeadingPitchRoll(heading, pitch, 0.0f);
        transform[3] = touch.vPoint;
        gcEventParams params(entity, touch.pOwner, &transform);
        // A new frame for each touch keeps script temporaries from carrying over to the next one.
        gcScriptFrame frame;
        surface->GetEvent(gcSurface::EVENT_TOUCHED).Raise(params, frame);
    }
}

// -- Network state ------------------------------------------------------------------------------------

void gcBipedController::WriteNetState(cBitStreamWriter& writer, bool full) {
    gcCreatureController::WriteNetState(writer, full);
    eBipedController* biped = GetBipedPhysics();
    // The presence bit tells the reader whether the physics fields follow; ReadNetState stops at a
    // false one.
    writer.TransferBool(biped != nullptr);
    if (!biped) return;
    writer.TransferBool(biped->m_bAlignToGround);
    const int collider = biped->m_nCollider;
    // An index that does not fit is sent as -1: 9 becomes -1, while 3 goes out as 3. The reader
    // leaves its collider alone on a negative value.
    writer.TransferS(collider >= COLLIDER_MIN && collider <= COLLIDER_MAX ? collider : -1, COLLIDER_BITS);
    writer.TransferU(biped->GetCollisionMask(), 32);
    float heading = 0.0f;
    float pitch = 0.0f;
    biped->m_vGravityDir.GetHeadingPitch(heading, pitch);
    writer.TransferQuantized(heading, ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    writer.TransferQuantized(pitch, ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
}

// Reads in exactly the order WriteNetState writes, with equal bit widths; a change to one needs
// the same change in the other.
void gcBipedController::ReadNetState(cBitStreamReader& reader, bool snap) {
    if (!GetEntity()) return;
    NetMotion state;
    ReadNetMotion(reader, state);
    ApplyNetMotion(
        state, snap,
        {false, SNAP_ERROR_ABOVE, &s_fPeakError, "!!! New Peak fDistanceError Interpolation limit: %f"});
    if (!reader.ReadBool()) return;
    // The physics fields are read in full before any is used, so the reader ends at the same bit
    // whether or not this side has biped physics.
    const bool free = reader.ReadBool();
    const int collider = reader.ReadS(COLLIDER_BITS);
    const uint32_t mask = reader.ReadU(32);
    const float heading = reader.ReadQuantized(ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    const float pitch = reader.ReadQuantized(ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    eBipedController* biped = GetBipedPhysics();
    // A stream that ran short leaves the physics settings as they were, though the motion above
    // has already been applied.
    if (!biped || reader.IsUnderrun()) return;
    SetOrientationFree(free);
    // The index comes from another machine: only one of this model's colliders is taken.
    if (collider >= 0 && collider < biped->GetNumColliders() && collider != biped->m_nCollider)
        biped->SetCollider(collider, mVector3::Zero());
    biped->SetCollisionMask(mask);
    biped->m_vGravityDir.SetHeadingPitch(heading, pitch);
}
