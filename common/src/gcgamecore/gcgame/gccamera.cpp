/*
 * Drives the view from a stack of camera states, each with a mode, a target and a blend time.
 * PushState adds a state that starts from the current pose. Update advances the states from the
 * bottom up, blends each over the result of those below and drops the lower ones when a blend is
 * complete. The final pose goes to m_view, and the fog, weather and lens filters then move towards
 * their targets. Entities are sent messages on the way, and their scripts may push states while
 * the stack is being walked.
 */
#include "gcgamecore/gcgame/gccamera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "ccore/crandom.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/emodels/eraycast.h"
#include "eengine/eworld/edynamicgeom.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"
#include "gcgamecore/gcgame/gccamerascope.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mcolor.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"

namespace {

constexpr float LENS_ACCEL_GAIN = 0.5f;
constexpr float LENS_VELOCITY_GAIN = 0.85f;
constexpr float FOG_EPSILON = 0.001f;

// With no map to ask, the camera counts as running.
bool IsMapPaused() {
    const gcMap* map = gcMap::GetUnlessLoading();
    return map && map->IsPaused();
}

mVector3 Unpack(uint32_t packed) {
    mVector3 rgb(0.0f, 0.0f, 0.0f);
    mColor(packed).GetRGB(rgb);
    return rgb;
}

uint32_t Pack(const mVector3& rgb) {
    mColor color;
    color.SetFloat(1.0f, std::clamp(rgb.x, 0.0f, 1.0f), std::clamp(rgb.y, 0.0f, 1.0f),
                   std::clamp(rgb.z, 0.0f, 1.0f));
    return color.GetPacked();
}

// a + b, heading and roll wrapped and pitch clamped (w 0). The angles are stored lane by lane
// into their place: a vector made of four float stores and then copied whole has to wait for the
// stores to drain.
void AddAngles(const mVector3& a, const mVector3& b, mVector3& out) {
    mVector3 sum;
    sum.Add(a, b);
    out.x = gcCameraAngleFilter::Wrap(sum.x);
    out.y = gcCameraAngleFilter::ClampPitch(sum.y);
    out.z = gcCameraAngleFilter::Wrap(sum.z);
    out.w = 0.0f;
}

mVector3 AddAngles(const mVector3& a, const mVector3& b) {
    mVector3 out;
    AddAngles(a, b, out);
    return out;
}

// gcCamera::AngleLerp into out, lane by lane; out may be from.
void LerpAngles(const mVector3& from, const mVector3& to, mVector3& delta, float t, mVector3& out) {
    const float heading = gcCameraAngleFilter::Turn(from.x, to.x);
    // delta remembers the way round that the blend has taken, so it has to live as long as the
    // blend. Say it is 170 and the target moves on until the short turn is -170: the correction is
    // 20 and delta becomes 190. The blend goes on in the same direction, where a fresh short turn
    // would flip it to the other side.
    delta.x += gcCameraAngleFilter::Turn(gcCameraAngleFilter::Wrap(delta.x), heading);
    const float x = gcCameraAngleFilter::Wrap(from.x + delta.x * t);
    const float roll = gcCameraAngleFilter::Turn(from.z, to.z);
    delta.z += gcCameraAngleFilter::Turn(gcCameraAngleFilter::Wrap(delta.z), roll);
    const float z = gcCameraAngleFilter::Wrap(from.z + delta.z * t);
    // Pitch is clamped and doesn't wrap, so the plain difference is enough and nothing is
    // remembered from the last call.
    delta.y = to.y - from.y;
    const float y = gcCameraAngleFilter::ClampPitch(from.y + delta.y * t);
    out.x = x;
    out.y = y;
    out.z = z;
    out.w = 0.0f;
}

// gcCamera::BlendFraction, inline for the stack's update.
inline float Fraction(const gcCameraState& upper) {
    // A blend time of 0 above the bottom (merged or read from a peer) counts as blended.
    const int32_t blend = upper.m_blendTime.GetTicks();
    // With a blend time of 100 ticks, 25 elapsed gives the smooth step of 0.25. Anything over 100
    // is cut to 100, so the fraction stays at 1 once the blend is complete.
    return blend <= 0 ? 1.0f
                      : mSmoothStep(static_cast<float>(std::min(upper.m_elapsed.GetTicks(), blend)) /
                                    static_cast<float>(blend));
}

// A missing room, a missing object and an object of another type all give null, so callers have
// one case to test.
const eRoomEnvironment* FindEnvironment(const eRoom* room) {
    if (!room) return nullptr;
    cObject* object = room->GetRoomEnvironment(true).Get();
    return object && object->IsA(eRoomEnvironment::Type()) ? static_cast<const eRoomEnvironment*>(object)
                                                           : nullptr;
}

}  // namespace

gcCamera::gcCamera() : m_pUI(gcUILayer::Create()) { Init(); }

gcCamera::~gcCamera() { delete m_pUI; }

gcCamera* gcCamera::GetCurrent() { return gcCameraScope::GetCurrent(); }

// The mode is tested as well as the entity, because PushState stores the entity in a state of any
// mode, also one below MODE_TARGET_BLEND.
bool gcCamera::TargetsEntity(const gcEntity* entity) const {
    return entity && GetTopMode() >= gcCameraState::MODE_TARGET_BLEND && GetTopTarget() == entity;
}

void gcCamera::Init() {
    m_view.Reset();
    const eConfigBase* config = eConfigBase::Instance();
    m_fieldOfView.Snap(config ? config->m_fFieldOfView : eCamera::DEFAULT_FIELD_OF_VIEW);
    m_orthoSize.Snap(1.0f);
    m_fogStart.Snap(m_view.GetDrawDistance());
    m_fogEnd.Snap(m_view.GetDrawDistance());
    m_fogColor.Snap(mVector3::Zero());
    m_fogAmount.Snap(0.0f);
    // Only the two gains are replaced; each filter keeps the maximum rate it already had.
    for (gcCameraFilter* filter : {&m_fieldOfView, &m_orthoSize, &m_fogStart, &m_fogEnd, &m_fogAmount})
        filter->m_gains.Set(LENS_ACCEL_GAIN, LENS_VELOCITY_GAIN, filter->m_gains.m_fMaxRate);
    m_fogColor.m_gains.Set(LENS_ACCEL_GAIN, LENS_VELOCITY_GAIN, m_fogColor.m_gains.m_fMaxRate);
    m_viewColor.m_gains.Set(LENS_ACCEL_GAIN, LENS_VELOCITY_GAIN, m_viewColor.m_gains.m_fMaxRate);
    m_nSweepMask = ~0u;
    m_nObstacleMask = ~0u;
    m_fShake = 0.0f;
    m_bDebugCamera = false;
    m_bScriptLock = false;
    m_bOrtho = false;
    m_bSnapPending = false;
    m_vPosition = mVector3::Zero();
    m_vAngles = mVector3::Zero();
    // Comes after the position and angles are zeroed, since the bottom state copies its base pose
    // from them.
    ResetStack();
    m_pUI->ResetFades();
}

void gcCamera::ResetStack() {
    // One state is always left at the bottom: other methods read m_states[m_nStates - 1] without
    // testing for an empty stack.
    m_nStates = 1;
    m_states[0] = gcCameraState();
    m_states[0].m_nMode = gcCameraState::MODE_POINT;
    m_states[0].m_vBasePosition = m_vPosition;
    m_states[0].m_vBaseAngles = m_vAngles;
}

void gcCamera::OnPoolReset(cMemPool* pool, uint32_t mask) {
    // A room that lies inside the pool goes away with the pool's contents, so the view must not
    // keep a pointer to it.
    if (pool && m_view.GetRoom() && cMemPool::Contains(m_view.GetRoom(), pool, 0)) m_view.ForgetRoom();
    m_pUI->OnPoolReset(pool, mask);
}

mVector3 gcCamera::Forward(float heading, float pitch) {
    mVector3 forward = mVector3::Zero();
    forward.SetHeadingPitch(heading, pitch);
    return forward;
}

void gcCamera::SendMessage(gcEntity* entity, int message, float param1) {
    // While the override target resolves, it gets the messages in place of the entity. When
    // neither is there, nothing is sent.
    gcEntity* addressee = gcEntityLayer::Resolve(m_hOverrideTarget);
    if (!addressee) addressee = entity;
    if (!addressee) return;
    // Makes this camera the one that GetCurrent returns to the script that the message runs.
    gcCameraScope scope(this);
    gcEntityLayer* entities = gcEntityLayer::Get();
    gcEventParams params(entities->AsObject(addressee));
    gcScriptFrame frame(param1);
    entities->HandleSystemMessage(addressee, 1, 0, message, &params, &frame);
}

gcCameraState& gcCamera::PushState(int mode, cTime blend, gcEntity* entity) {
    int slot;
    // Three cases choose the slot. Without a blend time it is a cut: the stack shrinks to the new
    // state and the next update snaps. If the current state has already run, the new one goes on
    // top of it. If it has had no time yet, it has contributed nothing to the view and is
    // overwritten in its place.
    if (blend.GetTicks() <= 0) {
        slot = 0;
        m_nStates = 1;
        m_bSnapPending = true;
    } else if (GetCurrentState().m_elapsed.GetTicks() > 0) {
        if (m_nStates < MAX_STATES) {
            slot = m_nStates++;
        } else {
            // A full stack merges its two oldest states; nothing is refused.
            m_states[0] = BlendStates(m_states[0], m_states[1], m_view.GetNear());
            // The remaining states move down by one to close the gap. With room for four, states 2
            // and 3 go to 1 and 2, and the new state takes 3.
            for (int i = 2; i < MAX_STATES; ++i) m_states[i - 1] = m_states[i];
            slot = MAX_STATES - 1;
        }
    } else {
        slot = m_nStates - 1;
    }

    gcCameraState& state = m_states[slot];
    state = gcCameraState();
    state.m_nMode = mode;
    state.m_blendTime = blend;
    // Starting from the last pose means that a state whose base is not set by anything else stays
    // where the camera was.
    state.m_vBasePosition = m_vPosition;
    state.m_vBaseAngles = m_vAngles;
    state.m_look.m_gains.Set(0.7f, 0.7f, 15.0f);
    gcCameraTarget& target = state.m_target;
    gcEntityLayer::Assign(target.m_hEntity, entity);
    target.m_distance.Snap(gcCameraTarget::DEFAULT_DISTANCE);
    target.m_heightOffset.m_gains.Set(0.75f, 0.75f, 5.0f);
    target.m_height.m_gains.Set(0.1f, 0.7f, 7.5f);
    target.m_distance.m_gains.Set(0.25f, 0.25f, 5.0f);
    target.m_orbit.m_gains.Set(0.1f, 0.1f, 30.0f);
    target.m_orbit.m_vTarget.x = m_vAngles.x;
    target.m_orbit.m_vTarget.y = m_vAngles.y;
    target.m_facing.m_gains.Set(0.5f, 0.85f, 240.0f);
    target.m_inputOffset.m_gains.Set(0.925f, 0.925f, 10.0f);
    if (m_nStates > 1) {
        // A state pushed sooner than half a second after the one below waits for it.
        const int64_t below = m_states[slot - 1].m_elapsed.GetTicks();
        // A negative clock is a wait, as UpdateStates stops at such a state. If the delay were 30
        // ticks, a state below with 10 elapsed would give -20, a wait of 20 ticks; one with 50
        // would give 20, cut to 0, and no wait.
        state.m_elapsed =
            cTime(static_cast<int32_t>(std::clamp<int64_t>(below - PUSH_DELAY_TICKS, INT32_MIN, 0)));
    }
    // Sent last, when the state is filled in, because the entity's script runs inside this call
    // and may look at the stack or change it. The parameter is 1 for a cut and 0 for a blend.
    SendMessage(entity, MSG_STATE_PUSHED, blend.GetTicks() <= 0 ? 1.0f : 0.0f);
    return state;
}

mVector3 gcCamera::AngleLerp(const mVector3& from, const mVector3& to, mVector3& delta, float t) {
    mVector3 out;
    LerpAngles(from, to, delta, t, out);
    return out;
}

float gcCamera::BlendFraction(const gcCameraState& upper) { return Fraction(upper); }

// Asked anew at each update: when the target entity disappears in the middle of a blend, the blend
// goes on between the two poses instead.
bool gcCamera::BlendsInWorldSpace(const gcCameraState& upper) {
    return !upper.m_bTargetSpaceBlend || !upper.m_target.GetEntity();
}

// upper is not const because its m_vBlendDelta keeps the direction of the turn from one update to
// the next.
void gcCamera::BlendPose(const mVector3& position, const mVector3& angles, gcCameraState& upper, float t,
                         mVector3& outPosition, mVector3& outAngles) {
    outPosition.Lerp(position, upper.m_vPosition, t);
    LerpAngles(angles, upper.m_vAngles, upper.m_vBlendDelta, t, outAngles);
}

gcCameraState gcCamera::BlendStates(const gcCameraState& lower, gcCameraState& upper, float nearDist) {
    const float t = BlendFraction(upper);
    gcCameraState result;
    if (BlendsInWorldSpace(upper)) {
        // The world-space blend keeps nothing of either state but the pose.
        result.m_nMode = gcCameraState::MODE_POINT;
        BlendPose(lower.m_vPosition, lower.m_vAngles, upper, t, result.m_vPosition, result.m_vAngles);
        result.m_vBasePosition = result.m_vPosition;
        result.m_vBaseAngles = result.m_vAngles;
        return result;
    }
    // In target space the parameters are blended and the camera is then placed from them, so that
    // it swings round the entity. Blending the two positions would take it along the straight line
    // between them.
    result.m_nMode = gcCameraState::MODE_TARGET_BLEND;
    // The entity, node and gains all come from the upper state; only the current values below are
    // mixed with those of the lower one.
    result.m_target = upper.m_target;
    gcCameraTarget& target = result.m_target;
    const gcCameraTarget& from = lower.m_target;
    const gcCameraTarget& to = upper.m_target;
    target.m_distance.m_fValue =
        from.m_distance.m_fValue + (to.m_distance.m_fValue - from.m_distance.m_fValue) * t;
    target.m_heightOffset.m_fValue =
        from.m_heightOffset.m_fValue + (to.m_heightOffset.m_fValue - from.m_heightOffset.m_fValue) * t;
    target.m_height.m_fValue = from.m_height.m_fValue + (to.m_height.m_fValue - from.m_height.m_fValue) * t;
    target.m_orbit.m_vValue =
        AngleLerp(from.m_orbit.m_vValue, to.m_orbit.m_vValue, upper.m_vOrbitBlendDelta, t);
    result.m_bTargetSpaceBlend = true;
    result.m_bPullBack = upper.m_bPullBack;
    target.ComputePlacement(mVector3::Zero(), result.m_vBasePosition, result.m_vBaseAngles);
    result.m_look.m_vValue =
        AngleLerp(lower.m_look.m_vValue, upper.m_look.m_vValue, upper.m_vLookBlendDelta, t);
    result.m_vAngles = AddAngles(result.m_vBaseAngles, result.m_look.m_vValue);
    // The pull-back is eased as well. With a near distance of 0.2, only the lower state pulled
    // back and t at 0.25, the camera sits 0.2 - 0.05 = 0.15 behind its base.
    const float a = lower.m_bPullBack ? nearDist : 0.0f;
    const float b = upper.m_bPullBack ? nearDist : 0.0f;
    result.m_vPosition.SetAddScaled(result.m_vBasePosition, Forward(result.m_vAngles.x, result.m_vAngles.y),
                                    -(a + (b - a) * t));
    return result;
}

void gcCamera::UpdateStates(cTime step) {
    gcCameraScope scope(this);
    const float dt = step.GetSeconds();
    const float nearDist = m_view.GetNear();
    // The blend so far: a whole state (the bottom one itself, or what a target-space blend made),
    // or (after a world-space blend, the common case) only its pose over a default state, which
    // BlendStates would build and copy at every level.
    const gcCameraState* whole = nullptr;
    mVector3 position = mVector3::Zero(), angles = mVector3::Zero();
    int i = 0;
    while (i < m_nStates) {
        gcCameraState& state = m_states[i];
        const bool known = state.m_nMode > 0 && state.m_nMode < gcCameraState::NUM_MODES;
        cASSERTMSG(known && s_Update[state.m_nMode] != nullptr, "s_Update[state.mode] != NULL");
        // A peer's state may arrive with any elapsed time: the clock stops at its last tick.
        const int64_t elapsed = int64_t(state.m_elapsed.GetTicks()) + step.GetTicks();
        state.m_elapsed = cTime(static_cast<int32_t>(std::clamp<int64_t>(elapsed, INT32_MIN, INT32_MAX)));
        // A state that is still waiting ends the walk: it takes no part in the pose, and the
        // clocks of the states above it stand still too.
        if (state.m_elapsed.GetTicks() < 0) break;
        if (whole == &m_states[0] && !state.m_target.m_hEntity.IsNull()) {
            // The entity's message (and what its script does, a push among it) may change the
            // stack under the bottom state: the blend goes on from a copy.
            m_blend = *whole;
            whole = &m_blend;
        }
        // Only the top state's entity hears of the update. The script may change the stack here,
        // which is why m_nStates is read again at each turn of the loop.
        if (i == m_nStates - 1 && !m_bScriptLock && state.m_target.GetEntity())
            SendMessage(state.m_target.GetEntity(), MSG_UPDATE, 0.0f);
        // Runs before the look is added and the final angles are made, so that what it writes to
        // the base pose already counts in this update.
        if (known && s_Update[state.m_nMode]) s_Update[state.m_nMode](*this, state, step);
        state.m_look.Update(dt);
        AddAngles(state.m_vBaseAngles, state.m_look.m_vValue, state.m_vAngles);
        state.m_vPosition = state.m_vBasePosition;
        // Moving the eye back by the near distance puts the near plane, not the eye, at the base
        // position.
        if (state.m_bPullBack)
            state.m_vPosition.AddScaled(Forward(state.m_vAngles.x, state.m_vAngles.y), -nearDist);
        if (i == 0) {
            // The bottom state has nothing under it to blend with. It is pointed to, not copied,
            // which keeps the usual stack of one state cheap.
            whole = &state;
            ++i;
            continue;
        }
        if (BlendsInWorldSpace(state)) {
            // The blend reads each lane before it writes it: from may be the pose it writes.
            BlendPose(whole ? whole->m_vPosition : position, whole ? whole->m_vAngles : angles, state,
                      Fraction(state), position, angles);
            whole = nullptr;
        } else {
            if (!whole) {
                m_blend = gcCameraState();
                m_blend.m_nMode = gcCameraState::MODE_POINT;
                m_blend.m_vPosition = m_blend.m_vBasePosition = position;
                m_blend.m_vAngles = m_blend.m_vBaseAngles = angles;
                whole = &m_blend;
            }
            // BlendStates reads its lower state whole before it writes the result.
            m_blend = BlendStates(*whole, state, nearDist);
            whole = &m_blend;
        }
        if (state.m_elapsed.GetTicks() >= state.m_blendTime.GetTicks()) {
            // The state has taken over: the ones under it go.
            for (int k = i; k < m_nStates; ++k) m_states[k - i] = m_states[k];
            // With four states and the blend at i = 2 complete, states 2 and 3 have moved to 0 and
            // 1. The count becomes 2 and the walk goes on at 1, the state next in line. The blend
            // so far is in m_blend or in the local pose by now, so moving the states does not
            // disturb it.
            m_nStates -= i;
            i = 1;
        } else {
            ++i;
        }
    }
    if (whole) {
        position = whole->m_vPosition;
        angles = whole->m_vAngles;
    }
    // The shake is added to the blended result and not to any state. The states work out their own
    // angles without it, so it does not build up in them.
    ApplyShake(angles);
    m_vPosition = position;
    m_vAngles = angles;
    ApplyPose(m_bSnapPending);
}

void gcCamera::ApplyShake(mVector3& angles) {
    if (m_fShake == 0.0f) return;
    // A random unit direction: its angle from the y axis and its azimuth drawn at random.
    const float fromY = cRandSigned() * 180.0f;
    const float azimuth = cRandFloat() * 360.0f;
    float sy, cy, sa, ca;
    mSinCos(fromY, sy, cy);
    mSinCos(azimuth, sa, ca);
    // At the cap of 1 that AddShake sets, the scale is four times the random draw; at 0.25 it is
    // the draw itself.
    const float scale = cRandSigned() * m_fShake * 4.0f;
    angles.x = gcCameraAngleFilter::Wrap(angles.x + sy * ca * scale);
    angles.y = gcCameraAngleFilter::ClampPitch(angles.y + cy * scale);
    angles.z = gcCameraAngleFilter::Wrap(angles.z + sy * sa * scale);
    // One update uses the shake up, so a lasting one has to be added again for each update.
    m_fShake = 0.0f;
}

void gcCamera::ApplyPose(bool immediate) {
    mMatrix4 cameraToWorld;
    cameraToWorld.SetHeadingPitchRoll(m_vAngles.x, m_vAngles.y, m_vAngles.z);
    cameraToWorld.m_pos = m_vPosition;
    m_view.SetCameraToWorld(cameraToWorld, immediate);
}

void gcCamera::Update(cTime step) {
    // An empty step returns before anything is touched, so a pending snap waits for the next real
    // step.
    if (step.GetTicks() < 1) return;
#if !defined(KG_FINAL)
    if (UpdateDebugCamera(step)) return;
    // A resting free camera holds the view still unless it is asked to step.
    if (m_bDebugCamera && !(gcControllerInput::Sample(1, 12, -1) > 0.0f) &&
        !(gcControllerInput::Sample(0, 13, -1) > 0.0f))
        return;
#endif
    const float dt = step.GetSeconds();
    // While the map is paused the pose, fog and weather hold still, but the effects, the lens and
    // the UI go on.
    const bool posed = !IsMapPaused();
    if (posed) {
        // Noted before the states move the view, which can take it into another room. The
        // comparison afterwards is what starts a change of fog and weather.
        const eRoom* room = m_view.GetRoom();
        UpdateStates(step);
        UpdateEnvironment(dt, m_view.GetRoom() != room);
    }
    m_view.GetEffectSlots().Update(step);
    UpdateLens(dt, posed);
    m_view.ResumeTracking();
    m_pUI->Update(step);
    // Both the pose and the environment read this flag during the update, so it can't be cleared
    // any earlier.
    m_bSnapPending = false;
}

void gcCamera::UpdateLens(float dt, bool posed) {
    if (m_bOrtho) {
        m_orthoSize.Update(dt);
        m_view.SetOrthoSize(m_orthoSize.m_fValue);
    } else {
        m_fieldOfView.Update(dt);
        ApplyPerspective(posed);
    }
}

void gcCamera::ApplyPerspective(bool posed) {
    const eConfigBase* config = eConfigBase::Instance();
    tLens lens;
    lens.fFieldOfView = m_fieldOfView.m_fValue;
    lens.fNear = m_view.GetNear();
    lens.fFar = m_view.GetFar();
    // Not passed to SetPerspective, but still part of the comparison: a change of the configured
    // field of view makes the frustum anew.
    lens.fConfigFieldOfView = config ? config->m_fFieldOfView : 0.0f;
    lens.nWidth = m_view.GetViewport().nWidth;
    lens.nHeight = m_view.GetViewport().nHeight;
    // The same lens over the frustum it made gives the same frustum again, and the pose just
    // applied already moved it into the world: nothing would change.
    if (posed && m_lens.bValid && lens.fFieldOfView == m_lens.fFieldOfView && lens.fNear == m_lens.fNear &&
        lens.fFar == m_lens.fFar && lens.fConfigFieldOfView == m_lens.fConfigFieldOfView &&
        lens.nWidth == m_lens.nWidth && lens.nHeight == m_lens.nHeight &&
        std::memcmp(&m_view.GetFrustum(), &m_lens.frustum, sizeof(mFrustum)) == 0)
        return;
    m_view.SetPerspective(lens.fFieldOfView, lens.fNear, lens.fFar);
    // Kept as SetPerspective left it. The comparison of bytes then notices when the view has since
    // been given another frustum, even though the lens values are the same.
    lens.frustum = m_view.GetFrustum();
    lens.bValid = true;
    m_lens = lens;
}

void gcCamera::ApplyEnvironment() {
    const float far = m_view.GetFar();
    const eRoomEnvironment* environment = FindEnvironment(m_view.GetRoom());
    if (environment && environment->IsFogEnabled()) {
        m_fogStart.Snap(environment->GetFogStart());
        m_fogEnd.Snap(environment->GetFogEnd());
        m_fogColor.Snap(Unpack(environment->GetFogColor()));
    } else {
        // A fog that starts and ends at the far distance stands for no fog, as UpdateEnvironment
        // switches it on only when the start is nearer. The colour isn't touched, since it does
        // not show.
        m_fogStart.Snap(far);
        m_fogEnd.Snap(far);
    }
    m_fogAmount.Snap(environment && environment->IsWeatherEnabled() ? 1.0f : 0.0f);
}

void gcCamera::UpdateEnvironment(float dt, bool roomChanged) {
    // After a cut the room's values apply at once. If the room changed as well, the targets set
    // below are the values already reached, so nothing is seen to move.
    if (m_bSnapPending) ApplyEnvironment();
    const float far = m_view.GetFar();
    if (roomChanged) {
        const eRoomEnvironment* environment = FindEnvironment(m_view.GetRoom());
        if (environment) {
            const cTime time = environment->GetTransitionTime();
            if (environment->IsFogEnabled()) {
                // A fog fading in from nothing takes its colour at once.
                const bool fromNothing = std::fabs(m_fogStart.m_fValue - far) <= FOG_EPSILON;
                m_fogStart.SetTarget(environment->GetFogStart(), time);
                m_fogEnd.SetTarget(environment->GetFogEnd(), time);
                if (fromNothing)
                    m_fogColor.Snap(Unpack(environment->GetFogColor()));
                else
                    m_fogColor.SetTarget(Unpack(environment->GetFogColor()), time);
            } else {
                // The fog thins out by moving to the far distance over the transition. Its colour
                // is left alone, so that it doesn't shift while the fog can still be seen.
                m_fogStart.SetTarget(far, time);
                m_fogEnd.SetTarget(far, time);
            }
            m_fogAmount.SetTarget(environment->IsWeatherEnabled() ? 1.0f : 0.0f, time);
        } else {
            // Without an environment there is no transition time to use, so fog and weather stop
            // at once.
            m_fogStart.Snap(far);
            m_fogEnd.Snap(far);
            m_fogAmount.Snap(0.0f);
        }
    }
    m_fogStart.Update(dt);
    m_fogEnd.Update(dt);
    m_fogColor.Update(dt);
    m_fogAmount.Update(dt);
    m_viewColor.Update(dt);
    // The margin keeps a fog that has all but reached the far distance from staying on. With far
    // at 500, a start of 499.5 is still fog and one of 500 is not.
    const bool fog = m_fogStart.m_fValue < far - FOG_EPSILON;
    m_view.SetFog(fog, Pack(m_fogColor.m_vValue), m_fogStart.m_fValue, m_fogEnd.m_fValue);
    m_view.SetWeatherAmount(m_fogAmount.m_fValue);
    m_view.SetViewColor(m_viewColor.m_vValue);
}

void gcCamera::Snap() {
    if (m_nStates > 1) {
        // The top state can be moved down as it is: a bottom state is not blended, so its blend
        // time no longer has any effect on the pose.
        m_states[0] = m_states[m_nStates - 1];
        m_nStates = 1;
    }
    const gcCameraState& bottom = m_states[0];
    const bool known = bottom.m_nMode > 0 && bottom.m_nMode < gcCameraState::NUM_MODES;
    // The table may have no entry for a mode; such a state just goes on from where it is.
    if (known && s_Restart[bottom.m_nMode]) s_Restart[bottom.m_nMode](*this, bottom.m_target.GetEntity());
}

void gcCamera::SetOrtho(bool ortho) {
    if (ortho == m_bOrtho) return;
    m_bOrtho = ortho;
    // The view's own frustum is asked as well as the flag, so one that already has the right kind
    // is not rebuilt. The change is made here and not at the next update, so that a caller can use
    // the new frustum straight away.
    const bool isOrtho = m_view.GetFrustum().IsOrtho();
    if (ortho && !isOrtho) {
        m_view.SetOrthoSize(m_orthoSize.m_fValue);
    } else if (!ortho && isOrtho) {
        const eConfigBase* config = eConfigBase::Instance();
        // Near and far come from the configuration and not from the orthographic frustum that is
        // being replaced.
        m_view.SetPerspective(m_fieldOfView.m_fValue,
                              config ? config->m_fNearDistance : eCamera::DEFAULT_NEAR,
                              config ? config->m_fFarDistance : eCamera::DEFAULT_FAR);
    }
}

void gcCamera::SetFieldOfView(float fieldOfView, cTime time) {
    SetOrtho(false);
    if (!m_fieldOfView.SetTarget(fieldOfView, time)) {
        cLogWarning("Camera: ignored a field of view that is not a number");
        return;
    }
    const float toward = m_fieldOfView.m_fTarget - m_fieldOfView.m_fValue;
    // Speed left over from an earlier move the other way would first carry the lens away from its
    // new target. Going from 60 to 40 at a velocity of +5, toward is -20, the signs differ and the
    // velocity starts again from 0.
    if ((toward >= 0.0f) != (m_fieldOfView.m_fVelocity >= 0.0f)) m_fieldOfView.m_fVelocity = 0.0f;
}

void gcCamera::SetOrthoSize(float size, cTime time) {
    SetOrtho(true);
    if (!m_orthoSize.SetTarget(size, time))
        cLogWarning("Camera: ignored an orthographic size that is not a number");
}

void gcCamera::SetViewColor(uint32_t color, cTime time) { m_viewColor.SetTarget(Unpack(color), time); }

void gcCamera::SetFarDistance(float distance) {
    if (!std::isfinite(distance)) {
        cLogWarning("Camera: ignored a far distance that is not a number");
        return;
    }
    if (m_view.GetFrustum().IsOrtho()) {
        float nearDist, farDist, left, right, top, bottom;
        // An orthographic frustum can't be rebuilt from a field of view, so its near distance and
        // its four sides are read back and only the far distance is replaced.
        m_view.GetFrustum().GetOrtho(nearDist, farDist, left, right, top, bottom);
        mFrustum frustum;
        frustum.SetOrtho(nearDist, distance, left, right, top, bottom);
        m_view.SetFrustum(frustum);
    } else {
        m_view.SetPerspective(m_fieldOfView.m_fValue, m_view.GetNear(), distance);
    }
}

void gcCamera::SetOverrideTarget(gcEntity* entity) { gcEntityLayer::Assign(m_hOverrideTarget, entity); }

void gcCamera::AddShake(float amount) {
    // The shake adds up but stops at 1: 0.7 and then 0.5 gives 1, not 1.2. An amount that is not
    // finite is dropped, because it would spoil the sum.
    if (std::isfinite(amount)) m_fShake = std::min(m_fShake + amount, 1.0f);
}

bool gcCamera::Sweep(gcEntity* entity, uint32_t mask, const mVector3& from, mVector3& to, float radius,
                     uint32_t flags, mVector3* normal) {
    cASSERTMSG(entity != nullptr, "pEntity != NULL");
    if (!entity || mask == 0 || !m_view.GetWorld()) return false;
    // Flags ask for the sphere to move and slide along what it touches; without them it stops at
    // the first contact.
    eRayCast cast(mask);
    cast.Init(from, to, radius, mask, flags != 0);
    // The entity's own geometry and its parents' never stop the camera; the cast takes four.
    int ignored = 0;
    const gcEntityLayer* entities = gcEntityLayer::Get();
    // Walks up from the entity through its parents. Only geometry that is found uses up one of the
    // cast's places, so a parent without any costs nothing.
    for (gcEntity* e = entity; e && ignored < eRayCast::MAX_IGNORED_GEOMS; e = entities->GetParent(e))
        if (eDynamicGeom* geom = entities->GetGeom(e)) {
            cast.AddIgnoredGeom(geom);
            ++ignored;
        }
    // Without a contact, to and normal stay as the caller set them, so the wished position can be
    // used as it is.
    if (!cast.SphereCast(m_view.GetWorld(), m_view.GetRoom())) return false;
    // After a slide the cast's own end point counts, which may lie off the straight line.
    // Otherwise the sphere stays on the line: going from x = 0 to x = 10 with a distance of 4
    // gives x = 4.
    if (flags != 0) {
        to = cast.m_result.vPoint;
    } else {
        mVector3 direction;
        direction.Sub(to, from);
        direction.Normalize();
        to.SetAddScaled(from, direction, cast.m_result.fDistance);
    }
    if (normal) *normal = cast.m_result.vNormal;
    return true;
}

float gcCamera::GetClipRadius(float minimum) const {
    const mFrustum& frustum = m_view.GetFrustum();
    float nearDist, farDist, left, right, top, bottom;
    if (frustum.IsOrtho())
        frustum.GetOrtho(nearDist, farDist, left, right, top, bottom);
    else
        frustum.GetPerspective(nearDist, farDist, left, right, top, bottom);
    const float width = std::max(std::fabs(left), std::fabs(right));
    const float height = std::max(std::fabs(top), std::fabs(bottom));
    // The distance from the view axis to the farthest corner of the near plane, but never less
    // than the near distance or the minimum. Sides at -3 and 3 with top and bottom at 4 and -4
    // give 5. Taking the larger of each pair also covers a frustum that is off centre.
    return std::max({m_view.GetNear(), std::sqrt(width * width + height * height), minimum});
}

bool gcCamera::IsSameTarget() const {
    const gcCameraTarget& bottom = m_states[0].m_target;
    // The states below the top are compared with the bottom one, and the bottom one with itself
    // for the sake of its mode. A stack of one state makes no turn here and gives true.
    for (int i = 0; i < m_nStates - 1; ++i) {
        const gcCameraState& state = m_states[i];
        if (state.m_nMode < gcCameraState::MODE_TARGET_BLEND ||
            state.m_target.m_hEntity != bottom.m_hEntity || state.m_target.m_nNode != bottom.m_nNode)
            return false;
    }
    return true;
}

const gcCameraState* gcCamera::FindRepeat(int mode, cTime blend) const {
    const gcCameraState& top = m_states[m_nStates - 1];
    // The top state is a repeat only if the new request would not blend faster. With a top that
    // blends over 30 ticks, a request for 40 in the same mode finds it, and one for 10 gives null.
    return top.m_nMode == mode && blend.GetTicks() >= top.m_blendTime.GetTicks() ? &top : nullptr;
}
