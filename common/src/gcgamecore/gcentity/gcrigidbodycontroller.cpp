/*
 * Couples an entity to a physics controller on its model. Activation and becoming primary select
 * that controller, and the opposite hooks remove it. Move turns animated root motion into velocity
 * changes for the first simulated state; PostPhysicsMove brings the model's physical transform
 * back into the entity and raises touch events on the surfaces it met. The network state holds the
 * entity's matrix followed by the simulated bodies, either as whole floats or quantized.
 */
#include "gcgamecore/gcentity/gcrigidbodycontroller.h"

#include <cmath>

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedstate.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mquat.h"

cCLASS(gcRigidBodyController, "Rigid Body Controller", 323,
       cRecord<gcRigidBodyController, gcEntityController, gcRigidBodyController::VERSION, 1>);

namespace {

// Integer and fraction widths of one quantized component. The writer and the reader take them from
// the same constants, which keeps both sides aligned.
struct Bits {
    int nInt;
    int nFrac;
};
constexpr Bits POSITION_BITS{14, 11};
constexpr Bits ROTATION_BITS{9, 2};
constexpr Bits VELOCITY_BITS{12, 10};
// Eight bits hold counts up to 255, the limit WriteNetState applies.
constexpr int COUNT_BITS = 8;
// Rotations closer than this to none have no axis.
constexpr float MIN_ANGLE = 1e-6f;

void WriteVector(cBitStreamWriter& writer, const mVector3& v, bool full, Bits bits) {
    for (int i = 0; i < 3; ++i) {
        // Whole floats ignore the bit widths; these matter only for the quantized form.
        if (full)
            writer.TransferFloat(v[i]);
        else
            writer.TransferQuantized(v[i], bits.nInt, bits.nFrac);
    }
}

// False when a value read is not finite.
bool ReadVector(cBitStreamReader& reader, mVector3& v, bool full, Bits bits) {
    bool finite = true;
    // All three components are read even after a bad one, so the stream position does not depend
    // on the values.
    for (int i = 0; i < 3; ++i) {
        v[i] = full ? reader.ReadFloat() : reader.ReadQuantized(bits.nInt, bits.nFrac);
        finite = finite && std::isfinite(v[i]);
    }
    return finite;
}

void WriteMatrix(cBitStreamWriter& writer, const mMatrix4& m, bool full) {
    // Translation goes first, then the three axis rows; ReadMatrix relies on this order.
    WriteVector(writer, m[3], full, POSITION_BITS);
    for (int row = 0; row < 3; ++row) WriteVector(writer, m[row], full, ROTATION_BITS);
}

bool ReadMatrix(cBitStreamReader& reader, mMatrix4& m, bool full) {
    bool finite = ReadVector(reader, m[3], full, POSITION_BITS);
    // The read stands left of the && on purpose: the other way round, a bad row would skip reading
    // the next ones and shift all that follows.
    for (int row = 0; row < 3; ++row) finite = ReadVector(reader, m[row], full, ROTATION_BITS) && finite;
    return finite;
}

}  // namespace

eSimulatedController* gcRigidBodyController::GetSimulatedController() const {
    gcEntity* entity = GetEntity();
    // Also null when the model's physics controller is of a kind that does not simulate, so
    // callers must check the result.
    return entity ? DynamicCast<eSimulatedController>(entity->GetModel().GetPhysicsController()) : nullptr;
}

// -- Hooks ----------------------------------------------------------------------------------------------

void gcRigidBodyController::OnActivate() {
    // The physics controller is in place before the base class hook runs. OnDeactivate goes the
    // opposite way and removes it only after the base hook.
    SelectPhysicsController(eRigidBodyController::Type());
    gcEntityController::OnActivate();
}

void gcRigidBodyController::OnDeactivate() {
    gcEntityController::OnDeactivate();
    SelectPhysicsController(nullptr);
}

void gcRigidBodyController::OnBecomePrimary() {
    const gcEntity* entity = GetEntity();
    // An entity that is not active yet gets its physics controller later, from OnActivate.
    if (entity && entity->IsActive()) SelectPhysicsController(eRigidBodyController::Type());
    gcEntityController::OnBecomePrimary();
}

void gcRigidBodyController::OnNoLongerPrimary() {
    gcEntityController::OnNoLongerPrimary();
    SelectPhysicsController(nullptr);
}

// -- Moves ----------------------------------------------------------------------------------------------

void gcRigidBodyController::Move(cTime dt) {
    UpdateAnimation(dt);
    gcEntity* entity = GetEntity();
    if (!entity || entity->IsAttached()) return;
    const gcEntityAnimationConfig* config = m_pCurrentConfig;
    eSimulatedController* simulated = GetSimulatedController();
    // Set on each unattached move, so the mark also clears when the current config goes away or
    // lacks the flag.
    if (simulated) simulated->m_bAnimationDriven = config && config->HasFlags(CONFIG_ANIMATION_DRIVEN);
    if (!config || !config->HasFlags(CONFIG_ROOT_MOTION | CONFIG_ROOT_ROTATION)) return;
    mMatrix4 target;
    mVector3 angles;
    MoveByAnimation(dt, target, &angles);
    const float seconds = dt.GetSeconds();
    // The velocity goes to state 0 and is found by dividing by the time, so both must exist.
    if (!simulated || simulated->GetNumStates() == 0 || !(seconds > 0.0f)) return;
    mMatrix4 current;
    entity->GetLocalToWorld(current);
    mVector3 linear;
    // The velocity that would close the gap within this step: 0.5 units in 0.1 s asks for 5 units
    // per second.
    linear.Sub(target[3], current[3]);
    linear.Scale(1.0f / seconds);
    // The turn from the current orientation to the target's.
    mMatrix3 relative;
    // Expressing each target axis in the current frame leaves only the rotation between the two.
    for (int row = 0; row < 3; ++row) relative[row].InverseRotate(target[row], current);
    mVector3 axis;
    float angle = 0.0f;
    relative.GetAxisAngle(axis, angle);
    mVector3 angular = mVector3::Zero();
    if (std::fabs(angle) > MIN_ANGLE && std::isfinite(angle)) {
        angular = axis;
        angular.Scale(angle * 0.5f);
    }
    mVector3 currentLinear;
    mVector3 currentAngular;
    simulated->GetVelocity(0, currentLinear, currentAngular);
    // AddVelocity adds to what the body already has, so only the difference is passed: wanting 5
    // with 3 present adds 2.
    linear.Sub(linear, currentLinear);
    angular.Sub(angular, currentAngular);
    simulated->AddVelocity(0, linear, angular);
}

void gcRigidBodyController::PostPhysicsMove(cTime dt) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    if (const gcEntityMotion* motion = entity->GetMotion())
        if (motion->IsFollowingPath()) UpdatePath(dt);
    eDynamicModel& model = entity->GetModel();
    ePhysicsController* physics = model.GetPhysicsController();
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    // The entity's own transform goes in as the starting value and stays the result when there is
    // no physics controller.
    if (physics) physics->GetModelTransform(transform, &model);
    FinishMove(dt, transform);
    auto* simulated = DynamicCast<eSimulatedController>(physics);
    // Touch events are raised only where the entity is locally controlled; the transform above is
    // taken over in either case.
    if (!simulated || !entity->IsLocallyControlled()) return;
    for (int i = 0; i < simulated->GetNumCollisionReports(); ++i) {
        const eCollisionReport& report = simulated->GetCollisionReport(i);
        // The report keeps the other side's surface.
        auto* surface = DynamicCast<gcSurface>(report.hOther.Get());
        if (!surface) continue;
        mMatrix4 at = mMatrix4::Identity();
        at.SetLookDirection(report.vNormal);
        at[3] = report.vPoint;
        gcEventParams params(entity, report.pOwner, &at);
        // Scripts get the impact's speed and directness as the frame's two values.
        gcScriptFrame frame(report.fSpeed, report.fDirectness);
        surface->GetEvent(gcSurface::EVENT_TOUCHEDRIGIDBODY).Raise(params, frame);
    }
}

// -- Network state --------------------------------------------------------------------------------------

void gcRigidBodyController::WriteNetState(cBitStreamWriter& writer, bool full) {
    gcEntity* entity = GetEntity();
    eSimulatedController* simulated = GetSimulatedController();
    // The leading bit tells the reader whether anything follows, so an entity without simulation
    // costs one bit.
    writer.TransferBool(entity && simulated);
    if (!entity || !simulated) return;
    mMatrix4 matrix;
    entity->GetLocalToWorld(matrix);
    WriteMatrix(writer, matrix, full);
    // States past the 255th are not sent: of 300, the first 255 go out.
    const int count = simulated->GetNumStates() < 255 ? simulated->GetNumStates() : 255;
    writer.TransferU(static_cast<uint32_t>(count), COUNT_BITS, true);
    for (int i = 0; i < count; ++i) {
        const eSimulatedState& state = simulated->GetState(i);
        const bool valid = state.pBody && state.pBody->pShape;
        // An unusable state still takes its bit, which keeps the indexes of the later states the
        // same on both sides.
        writer.TransferBool(valid);
        if (!valid) continue;
        const eRigidBodyState& body = *state.pBody;
        WriteMatrix(writer, body.GetTransform(), full);
        WriteVector(writer, body.vLinearVelocity, full, VELOCITY_BITS);
        WriteVector(writer, body.vAngularVelocity, full, VELOCITY_BITS);
        writer.TransferBool(body.HasFlags(RBSF_SLEEPING));
    }
}

void gcRigidBodyController::ReadNetState(cBitStreamReader& reader, bool snap) {
    if (!reader.ReadBool()) return;
    // The stream does not say which form it has, so the snap passed here must equal the full the
    // writer was given.
    const bool full = snap;
    gcEntity* entity = GetEntity();
    mMatrix4 matrix = mMatrix4::Identity();
    const bool finite = ReadMatrix(reader, matrix, full);
    // The matrix is read in any case to keep the stream in step, but applied only when it is
    // complete and finite.
    if (entity && finite && !reader.IsUnderrun()) entity->SnapTo(matrix, false);
    eSimulatedController* simulated = GetSimulatedController();
    const int count = static_cast<int>(reader.ReadU(COUNT_BITS, true));
    for (int i = 0; i < count && !reader.IsUnderrun(); ++i) {
        if (!reader.ReadBool()) continue;
        mVector3 linear;
        mVector3 angular;
        bool good = ReadMatrix(reader, matrix, full);
        good = ReadVector(reader, linear, full, VELOCITY_BITS) && good;
        good = ReadVector(reader, angular, full, VELOCITY_BITS) && good;
        const bool sleeping = reader.ReadBool();
        // This test comes after the whole body is read, so a rejected state leaves the reader at
        // the start of the next one.
        if (!simulated || i >= simulated->GetNumStates() || !good || reader.IsUnderrun()) continue;
        eSimulatedState& state = simulated->GetState(i);
        if (!state.IsValid()) continue;
        eRigidBodyState& body = *state.pBody;
        body.SetTransform(matrix, false);
        body.vLinearVelocity = linear;
        body.vAngularVelocity = angular;
        if (sleeping)
            state.Sleep();
        else
            state.WakeBody();
        // Sleep empties the velocities: the received ones stay.
        body.vLinearVelocity = linear;
        body.vAngularVelocity = angular;
        // The position is set again after the change of sleep state, and the tree node is updated
        // last, from the final position.
        body.SetPosition(matrix[3]);
        body.UpdateTreeNode();
    }
    // The list is updated once, after the loop has put states to sleep or woken them, and also
    // when the stream ran short.
    if (simulated)
        if (ePhysics* physics = ePhysics::Get()) physics->UpdateSimulatedList(simulated);
}
