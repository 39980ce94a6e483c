// The free-flying debug camera of the Debug and Release builds, with its readout.
#if !defined(KG_FINAL)

#include <cstdio>

#include "ccore/cprofiler.h"
#include "gcgamecore/gccamera.h"
#include "gcgamecore/gcentity.h"
#include "gcgamecore/gcplayer.h"
#include "gcgamecore/gcvalcontrollerstate.h"
#include "mmath/mmatrix4.h"

namespace {

// One static line, built on first use and shared by every camera, so GetDebugReadout gives the
// text of whichever camera updated last.
cProfiler& Readout() {
    static cProfiler s_line(cProfiler::LEVEL_INFO);
    return s_line;
}

bool Pressed(int kind, int item, int controller) {
    return gcValControllerState::Sample(kind, item, controller) > 0.0f;
}

}  // namespace

const char* gcCamera::GetDebugReadout() { return Readout().GetText(); }

// Returns true when the free pose was written to m_view, and false when the view was left to
// others.
bool gcCamera::UpdateDebugCamera(cTime) {
    const mMatrix4& view = m_view.GetCameraToWorld();
    mVector3 angles;
    view.GetAngles(angles);
    char text[cProfiler::TEXT_SIZE];
    // Adding 0.0f turns a negative zero into a positive one, so a resting value does not print
    // with a minus sign.
    std::snprintf(text, sizeof(text), "Camera[%s]: Pos[%5.2f, %5.2f, %5.2f] HPR[%4.1f, %4.1f, %4.1f]",
                  m_bDebugCamera && s_bDebugFlying ? "F" : "R", view.m_pos.x + 0.0f, view.m_pos.y + 0.0f,
                  view.m_pos.z + 0.0f, angles.x + 0.0f, angles.y + 0.0f, angles.z + 0.0f);
    Readout().SetText(text);

    // The controller of the player who looks through this camera; controller 0 without one.
    const gcPlayer* player = gcPlayer::FindByCamera(this);
    const int controller = player && player->GetControllerId() >= 0 ? player->GetControllerId() : 0;
    if (Pressed(0, 21, controller) || Pressed(0, 18, controller)) {
        m_bDebugCamera = !m_bDebugCamera;
        if (m_bDebugCamera) {
            // The free camera starts from the camera's present position and angles, so switching
            // it on causes no jump.
            m_vDebugPosition = m_vPosition;
            m_vDebugAngles = m_vAngles;
            // TODO(cinematics): it starts resting while a streamed cinematic plays.
            s_bDebugFlying = true;
        }
    }
    if (!m_bDebugCamera) return false;

    // The same sample feeds y and z; the test below clears one of them, so one stick axis serves
    // two directions.
    mVector3 move(gcValControllerState::Sample(5, 0, controller) * 0.1f,
                  gcValControllerState::Sample(5, 2, controller) * 0.1f,
                  gcValControllerState::Sample(5, 2, controller) * 0.1f);
    if (Pressed(1, 14, controller))
        move.y = 0.0f;
    else
        move.z = 0.0f;
    mVector3 turn(gcValControllerState::Sample(5, 1, controller) * -2.0f,
                  gcValControllerState::Sample(5, 3, controller) * -1.0f, 0.0f);
    if (Pressed(1, 11, controller)) {
        move.Scale(10.0f);
        turn.Scale(2.0f);
    }
    // Movement follows the view's own axes. A sample of 1.0 gives a step of 0.1, or 1.0 while the
    // speed-up is held.
    for (int axis = 0; axis < 3; ++axis) m_vDebugPosition.AddScaled(view[axis], move[axis]);
    m_vDebugAngles += turn;
    m_vDebugAngles.y = gcCameraAngleFilter::ClampPitch(m_vDebugAngles.y);
    if (Pressed(0, 10, controller)) s_bDebugFlying = !s_bDebugFlying;
    // While resting, m_bDebugCamera stays on but m_view is not written, so the caller gets false.
    if (!s_bDebugFlying) return false;

    mMatrix4 pose;
    pose.SetHeadingPitchRoll(m_vDebugAngles.x, m_vDebugAngles.y, m_vDebugAngles.z);
    pose.m_pos = m_vDebugPosition;
    m_view.SetCameraToWorld(pose, true);
    // The teleport moves player 0's entity to the camera and switches the free camera off.
    if (Pressed(0, 8, controller)) {
        if (gcEntity* entity = gcPlayer::Get(0)->GetEntityHandle().Get()) entity->SnapTo(pose, true);
        // Cleared even when there was no entity to move; this call still returns true because the
        // pose is already set.
        m_bDebugCamera = false;
    }
    return true;
}

#endif
