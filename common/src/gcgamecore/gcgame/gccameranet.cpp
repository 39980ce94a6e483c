// The game camera's state for a peer: the masks, filters, far distance, flags, effect slots, the
// top state with its tracker, the override target and the open dialogs.
#include <cmath>
#include <initializer_list>

#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcuilayer.h"

namespace {

// One NaN or infinite component is enough to reject the whole vector.
bool HasFiniteComponents(const mVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool TransferState(cBitStreamWriter& stream, const gcCameraState& state) {
    // With the transfer to the left of && ok, a field is still written after an earlier one has
    // failed. The field order is the wire layout, so a change here needs the same change in
    // ReadState.
    bool ok = stream.TransferS(state.m_nMode, 32);
    ok = stream.TransferBool(state.m_bTargetSpaceBlend) && ok;
    ok = stream.TransferBool(state.m_bPullBack) && ok;
    for (const mVector3* v :
         {&state.m_vBasePosition, &state.m_vBaseAngles, &state.m_vPosition, &state.m_vAngles})
        ok = v->Transfer(stream) && ok;
    ok = stream.TransferS(state.m_elapsed.GetTicks(), 32) && ok;
    ok = stream.TransferS(state.m_blendTime.GetTicks(), 32) && ok;
    ok = state.m_look.Transfer(stream) && ok;
    return state.m_target.Transfer(stream) && ok;
}

// False for a mode outside 1..6 or a non-finite float.
bool ReadState(cBitStreamReader& stream, gcCameraState& state) {
    // Stored before it is checked, so a false result leaves the state partly overwritten.
    // ReadNetState passes a local state for this reason and copies it only once accepted.
    state.m_nMode = stream.ReadS(32);
    state.m_bTargetSpaceBlend = stream.ReadBool();
    state.m_bPullBack = stream.ReadBool();
    bool ok = true;
    for (mVector3* v : {&state.m_vBasePosition, &state.m_vBaseAngles, &state.m_vPosition, &state.m_vAngles}) {
        v->ReadBits(stream);
        // ReadBits has already run on its own line, so the short circuit skips only the check and
        // the stream stays in step.
        ok = ok && HasFiniteComponents(*v);
    }
    state.m_elapsed = cTime(stream.ReadS(32));
    state.m_blendTime = cTime(stream.ReadS(32));
    ok = state.m_look.ReadBits(stream) && ok;
    ok = state.m_target.ReadBits(stream) && ok;
    // The mode is tested after the last field, so a bad one still consumes the whole state from
    // the stream.
    return ok && state.m_nMode >= gcCameraState::MODE_POINT && state.m_nMode < gcCameraState::NUM_MODES;
}

}  // namespace

bool gcCamera::WriteNetState(cBitStreamWriter& stream) const {
    bool ok = stream.TransferU(m_nSweepMask, 32, true);
    ok = stream.TransferU(m_nObstacleMask, 32, true) && ok;
    ok = stream.TransferFloat(m_fShake, true) && ok;
    // These four are read back by position: lens[0] is the field of view, lens[1] the ortho size,
    // lens[2] the fog start and lens[3] the fog end.
    for (const gcCameraFilter* filter : {&m_fieldOfView, &m_orthoSize, &m_fogStart, &m_fogEnd})
        ok = filter->Transfer(stream) && ok;
    ok = m_fogColor.Transfer(stream) && ok;
    ok = m_fogAmount.Transfer(stream) && ok;
    ok = m_viewColor.Transfer(stream) && ok;
    ok = stream.TransferFloat(m_view.GetFar(), true) && ok;
    ok = stream.TransferBool(m_bScriptLock) && ok;
    ok = stream.TransferBool(m_bOrtho) && ok;
    ok = m_view.GetEffectSlots().Write(stream) && ok;
    // Just the top of the state stack is sent, so m_nStates must be at least 1; with three states
    // this is m_states[2].
    ok = TransferState(stream, m_states[m_nStates - 1]) && ok;
    ok = m_hOverrideTarget.Transfer(stream) && ok;
    // Written last because the reader takes the dialogs only after it has accepted the values
    // before them. No result comes back here, so a full stream shows through IsOverflow below.
    m_pUI->WriteOpenDialogs(stream);
    return ok && !stream.IsOverflow();
}

bool gcCamera::ReadNetState(cBitStreamReader& stream) {
    const uint32_t sweepMask = stream.ReadU(32, true);
    const uint32_t obstacleMask = stream.ReadU(32, true);
    const float shake = stream.ReadFloat(true);
    // The filters, masks and state wait in locals until the check below, so a refused stream does
    // not replace the members they belong to.
    gcCameraFilter lens[4];
    bool ok = std::isfinite(shake);
    for (gcCameraFilter& filter : lens) ok = filter.ReadBits(stream) && ok;
    gcCameraVectorFilter fogColor, viewColor;
    gcCameraFilter fogAmount;
    ok = fogColor.ReadBits(stream) && ok;
    ok = fogAmount.ReadBits(stream) && ok;
    ok = viewColor.ReadBits(stream) && ok;
    const float far = stream.ReadFloat(true);
    const bool scriptLock = stream.ReadBool();
    const bool ortho = stream.ReadBool();
    m_view.GetEffectSlots().Read(stream);
    gcCameraState state;
    ok = ReadState(stream, state) && ok && std::isfinite(far);
    cHandleT<gcEntity> overrideTarget;
    overrideTarget.ReadBits(stream);
    if (!ok || stream.IsUnderrun()) {
        // A peer's bad mode would index the mode table; its non-finite floats would reach the view.
        cLogWarning("Camera: refused a network state with a bad mode or a value that is not a number");
        return false;
    }
    m_nSweepMask = sweepMask;
    m_nObstacleMask = obstacleMask;
    m_fShake = shake;
    m_fieldOfView = lens[0];
    m_orthoSize = lens[1];
    m_fogStart = lens[2];
    m_fogEnd = lens[3];
    m_fogColor = fogColor;
    m_fogAmount = fogAmount;
    m_viewColor = viewColor;
    SetFarDistance(far);
    m_bScriptLock = scriptLock;
    m_bOrtho = ortho;
    m_bSnapPending = true;
    // The stack shrinks to the one state that was sent; states this side had stacked are no longer
    // counted.
    m_nStates = 1;
    m_states[0] = state;
    // The camera's own pose is copied from the new top state, so the two agree before ApplyPose
    // runs.
    m_vPosition = state.m_vPosition;
    m_vAngles = state.m_vAngles;
    m_hOverrideTarget = overrideTarget;
    m_pUI->ReadOpenDialogs(stream);
    ApplyPose(true);
    return true;
}
