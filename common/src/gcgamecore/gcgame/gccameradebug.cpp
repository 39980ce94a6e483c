// The free-flying debug camera of the Debug and Release builds, with its readout.
#if !defined(KG_FINAL)

#include <charconv>
#include <cstring>

#include "ccore/cprofiler.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "mmath/mmatrix4.h"

namespace {

cProfiler& Readout() {
    static cProfiler s_line(cProfiler::LEVEL_INFO);
    return s_line;
}

// Appends value as printf's "%<width>.<precision>f" would; false when it does not fit before end.
bool AppendFixed(char*& out, char* end, float value, int width, int precision) {
    char digits[48];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return false;
    const int length = int(r.ptr - digits);
    const int pad = width > length ? width - length : 0;
    if (end - out < pad + length) return false;
    for (int i = 0; i < pad; ++i) *out++ = ' ';
    std::memcpy(out, digits, size_t(length));
    out += length;
    return true;
}

bool AppendText(char*& out, char* end, const char* text) {
    const size_t length = std::strlen(text);
    if (size_t(end - out) < length) return false;
    std::memcpy(out, text, length);
    out += length;
    return true;
}

// "Camera[F|R]: Pos[x, y, z] HPR[h, p, r]", formatted without the cost of printf.
void FormatReadout(char* text, size_t size, bool flying, const mVector3& pos, const mVector3& angles) {
    char* out = text;
    char* end = text + size - 1;
    const float values[6] = {pos.x + 0.0f,    pos.y + 0.0f,    pos.z + 0.0f,
                             angles.x + 0.0f, angles.y + 0.0f, angles.z + 0.0f};
    bool ok = AppendText(out, end, flying ? "Camera[F]: Pos[" : "Camera[R]: Pos[");
    for (int i = 0; i < 6 && ok; ++i) {
        ok = AppendFixed(out, end, values[i], i < 3 ? 5 : 4, i < 3 ? 2 : 1);
        ok = ok && AppendText(out, end, i == 2 ? "] HPR[" : i == 5 ? "]" : ", ");
    }
    *out = '\0';
}

// What the readout shows: the view's pose as the last update found it, written when it is read.
struct tReadoutPose {
    mMatrix4 view = mMatrix4::Identity();
    bool bFlying = false;
};
tReadoutPose s_readoutPose;

void WriteReadout(char* text, int size) {
    mVector3 angles;
    s_readoutPose.view.GetAngles(angles);
    FormatReadout(text, size_t(size), s_readoutPose.bFlying, s_readoutPose.view.m_pos, angles);
}

bool Pressed(int kind, int item, int controller) {
    return gcControllerInput::Sample(kind, item, controller) > 0.0f;
}

}  // namespace

const char* gcCamera::GetDebugReadout() { return Readout().GetText(); }

bool gcCamera::UpdateDebugCamera(cTime) {
    const mMatrix4& view = m_view.GetCameraToWorld();
    // Every camera's update writes the one line; only a read formats it.
    s_readoutPose.view = view;
    s_readoutPose.bFlying = m_bDebugCamera && s_bDebugFlying;
    Readout().SetTextLater(WriteReadout);

    // The controller of the player who looks through this camera; controller 0 without one.
    const gcPlayer* player = gcPlayer::FindByCamera(this);
    const int controller = player && player->GetControllerId() >= 0 ? player->GetControllerId() : 0;
    if (Pressed(0, 21, controller) || Pressed(0, 18, controller)) {
        m_bDebugCamera = !m_bDebugCamera;
        if (m_bDebugCamera) {
            m_vDebugPosition = m_vPosition;
            m_vDebugAngles = m_vAngles;
            // It starts resting while a streamed cinematic plays.
            s_bDebugFlying = !gcStreamedCinematic::IsPlaying();
        }
    }
    if (!m_bDebugCamera) return false;

    mVector3 move(gcControllerInput::Sample(5, 0, controller) * 0.1f,
                  gcControllerInput::Sample(5, 2, controller) * 0.1f,
                  gcControllerInput::Sample(5, 2, controller) * 0.1f);
    if (Pressed(1, 14, controller))
        move.y = 0.0f;
    else
        move.z = 0.0f;
    mVector3 turn(gcControllerInput::Sample(5, 1, controller) * -2.0f,
                  gcControllerInput::Sample(5, 3, controller) * -1.0f, 0.0f);
    if (Pressed(1, 11, controller)) {
        move.Scale(10.0f);
        turn.Scale(2.0f);
    }
    for (int axis = 0; axis < 3; ++axis) m_vDebugPosition.AddScaled(view[axis], move[axis]);
    m_vDebugAngles += turn;
    m_vDebugAngles.y = gcCameraAngleFilter::ClampPitch(m_vDebugAngles.y);
    if (Pressed(0, 10, controller)) s_bDebugFlying = !s_bDebugFlying;
    if (!s_bDebugFlying) return false;

    mMatrix4 pose;
    pose.SetHeadingPitchRoll(m_vDebugAngles.x, m_vDebugAngles.y, m_vDebugAngles.z);
    pose.m_pos = m_vDebugPosition;
    m_view.SetCameraToWorld(pose, true);
    // The teleport moves player 0's entity to the camera and switches the free camera off.
    if (Pressed(0, 8, controller)) {
        if (gcEntity* entity = gcEntityLayer::Resolve(gcPlayer::Get(0)->GetEntityHandle()))
            gcEntityLayer::Get()->SnapTo(entity, pose, true);
        m_bDebugCamera = false;
    }
    return true;
}

#endif
