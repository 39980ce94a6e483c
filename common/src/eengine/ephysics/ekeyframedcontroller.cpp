/*
 * Drives a model's rigid bodies along given target transforms instead of by forces. Initialize
 * fetches the body array from the model through a hook, and the methods that read or move a body
 * reach it through GetState. MoveTo then either puts a body to rest or works out the velocities
 * that carry it to its target, and GetVelocity and GetPointVelocity report them. Forces, impulses
 * and added velocities are ignored.
 */
#include "eengine/ephysics/ekeyframedcontroller.h"

#include <algorithm>
#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esimulatedstate.h"
#include "mmath/mmatrix4.h"
#include "mmath/mquat.h"
#include "mmath/mvector3.h"

cCLASS_NOCOPY(eKeyframedController, "Keyframed Controller", 570,
              cRecord<eKeyframedController, ePhysicsController, eKeyframedController::VERSION,
                      eKeyframedController::VERSION>);

void eKeyframedController::CopyFrom(const cBase* source) {
    const eKeyframedController* other = DynamicCast<eKeyframedController>(source);
    if (!other || other == this) return;
    // Copies the pointer, not the bodies, so both controllers then refer to the same array.
    m_pState = other->m_pState;
    m_nStates = other->m_nStates;
    m_nBaseConfig = other->m_nBaseConfig;
}

void eKeyframedController::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) ePhysicsController::Initialize(pool, true);
    cASSERTMSG(m_pModel != nullptr, "a keyframed controller needs its model");
    m_nStates = 0;
    m_pState = m_pModel && s_pfnModelBodies ? s_pfnModelBodies(m_pModel, m_nStates) : nullptr;
    // The hook may have set a count and still returned null. Zeroing it makes GetState refuse
    // every index.
    if (!m_pState) m_nStates = 0;
}

void eKeyframedController::AddToPhysics(eDynamicModel*) {}

void eKeyframedController::RemoveFromPhysics(eDynamicModel*) {}

void eKeyframedController::GetModelTransform(mMatrix4&, eDynamicModel*) {}

// Besides asserting, it returns null for an index out of range, so callers have to test the
// result.
eRigidBodyState* eKeyframedController::GetState(int sub) const {
    const bool inside = sub >= 0 && sub < m_nStates;
    cASSERTMSG(inside, "sub-object outside the keyframed bodies");
    return inside ? &m_pState[sub] : nullptr;
}

// Gives how far the collider named by the base config reaches below its origin. It is 0 when the
// config index is out of range or no body's shape has that name.
float eKeyframedController::GetBaseOffset() {
    const int configs = m_pTemplate ? m_pTemplate->config.GetSize() : 0;
    if (m_nBaseConfig < 0 || m_nBaseConfig >= configs) return 0.0f;
    const ePhysicsControllerConfig* config = m_pTemplate->config.GetAt(m_nBaseConfig);
    if (!config) return 0.0f;
    // Body i carries collider i: the first body whose shape has the name is the model's collider body.
    for (int i = 0; i < m_nStates; ++i) {
        const eShape* shape = m_pState[i].pShape;
        if (!shape || !(shape->GetShapeName() == config->m_name)) continue;
        float lowest = 0.0f;
        float highest = 0.0f;
        shape->GetProjectionInterval(mVector3(0.0f, 0.0f, 1.0f), shape->GetLocalTransform(), lowest, highest);
        // A shape that spans -0.9 to 0.9 along z gives 0.9.
        return -lowest;
    }
    return 0.0f;
}

// The angular velocity is handed out as stored, in the body's own frame; GetPointVelocity turns it
// into world space first.
void eKeyframedController::GetVelocity(int sub, mVector3& linear, mVector3& angular) {
    const eRigidBodyState* body = GetState(sub);
    linear = body ? body->vLinearVelocity : mVector3::Zero();
    angular = body ? body->vAngularVelocity : mVector3::Zero();
}

void eKeyframedController::GetPointVelocity(int sub, const mVector3& point, mVector3& out) {
    const eRigidBodyState* body = GetState(sub);
    if (!body) {
        out = mVector3::Zero();
        return;
    }
    mVector3 spin;
    spin.Rotate(body->vAngularVelocity, body->transform);
    mVector3 arm;
    arm.Sub(point, body->transform.m_pos);
    mVector3 turn;
    // The spin adds speed in proportion to the arm: 2 radians per second about z, at 3 units along
    // x, adds 6 along y.
    turn.Cross(spin, arm);
    out.Add(body->vLinearVelocity, turn);
}

// Zero inverse mass and inertia stand for an infinitely heavy body, which no impulse can move.
void eKeyframedController::GetInverseMass(int, float& inverseMass, mVector3& inverseInertia) {
    inverseMass = 0.0f;
    inverseInertia = mVector3::Zero();
}

void eKeyframedController::GetTransform(int, mMatrix4& out) { out = mMatrix4::Identity(); }

void eKeyframedController::GetPosition(int, mVector3& out) { out = mVector3::Zero(); }

void eKeyframedController::SetPosition(int, const mVector3&) {}

void eKeyframedController::AddVelocity(int, const mVector3&, const mVector3&) {}

void eKeyframedController::AddForceAndTorque(int, const mVector3&, const mVector3&) {}

void eKeyframedController::AddImpulseAtPoint(int, const mVector3&, const mVector3&) {}

void eKeyframedController::AddForceAtPoint(int, const mVector3&, const mVector3&) {}

void eKeyframedController::Rest(eRigidBodyState& body, const mMatrix4& target) {
    body.vLinearVelocity = mVector3::Zero();
    body.vAngularVelocity = mVector3::Zero();
    body.SetTransform(target, false);
    // The flag is set before RelistPairs because the pairs are filed by it. A body already asleep
    // skips both steps.
    if (!body.HasFlags(RBSF_SLEEPING)) {
        body.SetFlags(RBSF_SLEEPING, 0);
        body.RelistPairs();
    }
    if (!body.HasFlags(RBSF_REDUCEDVOLUME)) body.ReduceVolume();
}

void eKeyframedController::DeriveVelocities(eRigidBodyState& body, const mMatrix4& target, cTime elapsed) {
    // Less than one tick gives a rate of 0 instead of a division by zero. A move of 0.5 in 0.25
    // seconds gives 0.5 * 4 = 2 units per second.
    const float perSecond = elapsed.GetTicks() >= 1 ? 1.0f / elapsed.GetSeconds() : 0.0f;
    body.vLinearVelocity.Sub(target.m_pos, body.transform.m_pos);
    body.vLinearVelocity.Scale(perSecond);
    // The turn of the frame in the body's own frame, as a rate per second.
    mMatrix4 inverse;
    inverse.SetInverse(body.transform);
    inverse.m_pos = mVector3::Zero();
    mMatrix4 turn = target;
    turn.m_pos = mVector3::Zero();
    turn.Multiply(turn, inverse);
    mQuat q;
    turn.GetQuat(q);
    // Rounding can push w slightly past 1, where acos returns NaN.
    const float w = std::clamp(q.w, -1.0f, 1.0f);
    // Turns below about 0.009 radians, half a degree, count as none, since w is the cosine of half
    // the angle. The second test catches w = -1, a full turn, where the division below would be by
    // zero.
    if (std::fabs(w - 1.0f) <= 0.00001f || 1.0f - w * w <= 0.0f) {
        body.vAngularVelocity = mVector3::Zero();
        return;
    }
    mVector3 axis(q.x, q.y, q.z);
    // The vector part of a unit quaternion has length sqrt(1 - w * w), so this makes it a unit
    // axis.
    axis.Scale(1.0f / std::sqrt(1.0f - w * w));
    // The angle is twice acos(w): w = 0.7071 means 1.571 radians, or 3.14 per second over half a
    // second. The minus sign reverses the axis.
    axis.Scale(-2.0f * std::acos(w) * perSecond);
    body.vAngularVelocity = axis;
}

// Wakes the sleeping simulated bodies paired with this one, at most MAX_WAKES per call. They are
// gathered first, so the walk round the ring does not depend on what Wake does to the pairs.
void eKeyframedController::WakePartners(eRigidBodyState& body) {
    eRigidBodyState* sleepers[MAX_WAKES];
    int count = 0;
    // The body's pairs form a ring.
    eCollisionPair* pair = body.pFirstPair;
    while (pair && count < MAX_WAKES) {
        eRigidBodyState* other = pair->pA == &body ? pair->pB : pair->pA;
        if (other && other->HasFlags(RBSF_SIMULATED) && other->HasFlags(RBSF_SLEEPING))
            sleepers[count++] = other;
        pair = body.GetNextPair(pair);
        if (pair == body.pFirstPair) pair = nullptr;
    }
    for (int i = 0; i < count; ++i) {
        // A body may be listed twice, or have been woken by an earlier Wake in this loop.
        if (!sleepers[i]->HasFlags(RBSF_SLEEPING)) continue;
        if (eSimulatedState* state = ePhysics::GetSimulatedState(sleepers[i])) state->Wake();
    }
}

void eKeyframedController::MoveTo(int sub, const mMatrix4& target, cTime elapsed) {
    eRigidBodyState* body = GetState(sub);
    if (!body) return;
    if (body->transform == target) {
        Rest(*body, target);
        return;
    }
    // A body not yet in the world has no meaningful previous place, and its first jump would come
    // out as a huge speed. This has to run before SetTransform, which replaces the old transform
    // it measures from.
    if (body->HasFlags(RBSF_INWORLD)) DeriveVelocities(*body, target, elapsed);
    if (body->HasFlags(RBSF_SLEEPING)) {
        // Awake before the pairs are re-filed, so that they go to the active ring.
        body->SetFlags(0, RBSF_SLEEPING);
        body->RelistPairs();
        WakePartners(*body);
    }
    body->SetTransform(target, true);
    // With RBSF_INWORLD set, the next move derives velocities.
    body->SetFlags(RBSF_INWORLD, RBSF_SLEEPING);
}
