/*
 * Exposes camera angles and fields of the camera's current state as numbered float variables. A
 * constant table maps each number to a read function and, where writing is allowed, an assign
 * function. Both are generated from small accessors that return a reference into the state.
 * Execute and SetValue resolve the camera, look the number up and call the matching function;
 * SetValue first compares the camera's script lock with the value's own setting.
 */
#include "gcgamecore/gcvalue/gcvalcameravariable.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValCameraVariable);

namespace {
namespace gcCameraVariables {

using State = gcCameraState;
// Accessors return references so that a single one can serve both reading and writing; the table
// below decides whether writing is offered.
float& LookTargetX(State& s) { return s.m_look.m_vTarget.x; }
float& LookTargetY(State& s) { return s.m_look.m_vTarget.y; }
float& LookTargetZ(State& s) { return s.m_look.m_vTarget.z; }
// The m_vValue fields are offered for reading only, while the m_vTarget fields beside them can be
// written.
float& LookValueX(State& s) { return s.m_look.m_vValue.x; }
float& LookValueY(State& s) { return s.m_look.m_vValue.y; }
float& LookValueZ(State& s) { return s.m_look.m_vValue.z; }
float& LookRate(State& s) { return s.m_look.m_gains.m_fMaxRate; }
float& OffsetHeading(State& s) { return s.m_target.m_inputOffset.m_vTarget.x; }
float& OffsetPitch(State& s) { return s.m_target.m_inputOffset.m_vTarget.y; }
float& OffsetRate(State& s) { return s.m_target.m_inputOffset.m_gains.m_fMaxRate; }
float& OrbitHeading(State& s) { return s.m_target.m_orbit.m_vTarget.x; }
float& OrbitPitch(State& s) { return s.m_target.m_orbit.m_vTarget.y; }
float& OrbitValueHeading(State& s) { return s.m_target.m_orbit.m_vValue.x; }
float& OrbitValuePitch(State& s) { return s.m_target.m_orbit.m_vValue.y; }
float& OrbitRate(State& s) { return s.m_target.m_orbit.m_gains.m_fMaxRate; }
float& OrbitAccel(State& s) { return s.m_target.m_orbit.m_gains.m_fAccelGain; }
float& OrbitGain(State& s) { return s.m_target.m_orbit.m_gains.m_fVelocityGain; }
float& HeightTarget(State& s) { return s.m_target.m_heightOffset.m_fTarget; }
float& DistanceRate(State& s) { return s.m_target.m_distance.m_gains.m_fMaxRate; }
float& DesiredDistance(State& s) { return s.m_target.m_fDesiredDistance; }
float& MinRadius(State& s) { return s.m_target.m_fMinRadius; }
float& MinDistance(State& s) { return s.m_target.m_fMinDistance; }
float& LookOffsetX(State& s) { return s.m_target.m_lookOffset.m_vTarget.x; }
float& LookOffsetY(State& s) { return s.m_target.m_lookOffset.m_vTarget.y; }
float& LookOffsetRate(State& s) { return s.m_target.m_lookOffset.m_gains.m_fMaxRate; }
float& LookOffsetAccel(State& s) { return s.m_target.m_lookOffset.m_gains.m_fAccelGain; }
float& LookOffsetGain(State& s) { return s.m_target.m_lookOffset.m_gains.m_fVelocityGain; }
// Flags need accessors of their own type, because they must be converted to and from float.
bool& HeadingLock(State& s) { return s.m_target.m_bHeadingLock; }
bool& FreeOrbit(State& s) { return s.m_target.m_bFreeOrbit; }
bool& RiseCheck(State& s) { return s.m_target.m_bRiseCheck; }

// The accessor is a template argument, so each instantiation is a plain function whose address
// fits the table.
template <float& (*M)(State&)>
float Read(gcCamera& camera) {
    return M(camera.GetCurrentState());
}
template <float& (*M)(State&)>
void Write(gcCamera& camera, float x) {
    // The number is stored as given, with no clamp or range check, in the same state that Read
    // uses.
    M(camera.GetCurrentState()) = x;
}
template <bool& (*M)(State&)>
float ReadFlag(gcCamera& camera) {
    return M(camera.GetCurrentState()) ? 1.0f : 0.0f;
}
template <bool& (*M)(State&)>
void WriteFlag(gcCamera& camera, float x) {
    // Any non-zero number sets the flag, 0.5 and -1 included, and it then reads back as 1.
    M(camera.GetCurrentState()) = x != 0.0f;
}
template <int I>
float Angle(gcCamera& camera) {
    // The angles come from the camera and not from its state, so they have no accessor and no
    // assign function.
    const mVector3& angles = camera.GetAngles();
    return I == 0 ? angles.x : (I == 1 ? angles.y : angles.z);
}

using Code = gcValueCode<float (*)(gcCamera&), void (*)(gcCamera&, float)>;
template <float& (*M)(State&)>
constexpr Code Writable(uint32_t code) {
    return Code{code, &Read<M>, &Write<M>};
}
template <float& (*M)(State&)>
constexpr Code ReadOnly(uint32_t code) {
    // No assign function is given, and SetValue takes its absence as read only.
    return Code{code, &Read<M>};
}
template <bool& (*M)(State&)>
constexpr Code Flag(uint32_t code) {
    return Code{code, &ReadFlag<M>, &WriteFlag<M>};
}

// The numbers are the codes that m_nVariable is matched against, so a row must keep its number: 12
// reads and writes DesiredDistance. They run from 0 to 32, which makes 33 rows.
constexpr Code ENTRIES[] = {
    {0, &Angle<0>},
    {1, &Angle<1>},
    {2, &Angle<2>},
    Writable<&LookTargetX>(3),
    Writable<&LookTargetY>(4),
    Writable<&LookTargetZ>(5),
    Writable<&OffsetHeading>(6),
    Writable<&OffsetPitch>(7),
    Flag<&HeadingLock>(8),
    Writable<&OrbitHeading>(9),
    Writable<&OrbitPitch>(10),
    Writable<&HeightTarget>(11),
    Writable<&DesiredDistance>(12),
    ReadOnly<&LookValueX>(13),
    ReadOnly<&LookValueY>(14),
    ReadOnly<&LookValueZ>(15),
    Writable<&MinRadius>(16),
    Writable<&LookRate>(17),
    Writable<&OrbitRate>(18),
    Writable<&OffsetRate>(19),
    Writable<&DistanceRate>(20),
    Flag<&FreeOrbit>(21),
    Flag<&RiseCheck>(22),
    Writable<&OrbitAccel>(23),
    Writable<&OrbitGain>(24),
    Writable<&MinDistance>(25),
    ReadOnly<&OrbitValueHeading>(26),
    ReadOnly<&OrbitValuePitch>(27),
    Writable<&LookOffsetX>(28),
    Writable<&LookOffsetY>(29),
    Writable<&LookOffsetRate>(30),
    Writable<&LookOffsetAccel>(31),
    Writable<&LookOffsetGain>(32),
};
constexpr gcValueCodeTable CODES(ENTRIES);
// Stops the build when a variable is added to the header without a row here, or the reverse. It
// compares counts only, so two accessors swapped between rows would go unnoticed.
static_assert(decltype(CODES)::SIZE == gcValCameraVariable::NUM_VARIABLES);

}  // namespace gcCameraVariables
}  // namespace

float gcValCameraVariable::Execute() {
    gcCamera* camera = m_Camera.Resolve(true);
    const gcCameraVariables::Code* entry = gcCameraVariables::CODES.Find(m_nVariable);
    // An unresolved camera and an unknown code both read as 0, without a report from here.
    return camera && entry ? entry->m_pRead(*camera) : 0.0f;
}

void gcValCameraVariable::SetValue(float value) {
    gcCamera* camera = m_Camera.Resolve(true);
    // The lock state must equal m_bLocked. A value with it false cannot write to a script-locked
    // camera, and one with it true cannot write to an unlocked camera; either attempt is dropped
    // in silence.
    if (!camera || camera->IsScriptLocked() != m_bLocked) return;
    const gcCameraVariables::Code* entry = gcCameraVariables::CODES.Find(m_nVariable);
    // Codes 0 to 2, 13 to 15, 26 and 27 have no assign function; an unknown code gets the same
    // report.
    if (!entry || !entry->m_pAssign) {
        cREPORT("Camera.??? is read only and cannot be assigned.");
        return;
    }
    entry->m_pAssign(*camera, value);
}

#if !defined(KG_FINAL)
void gcValCameraVariable::Describe(cTextWriter& text) const {
    m_Camera.Describe(text);
    text.Append(".???");
}
#endif
