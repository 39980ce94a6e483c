// The entity's named values, sound channels, sub-geometry lookup, movement requests and aiming.
#include <cmath>

#include "ccore/cassert.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddata.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "mmath/mquadratic.h"
#include "mmath/mscalar.h"

// -- Named values ---------------------------------------------------------------------------------------

namespace {

// The index of the entry in the slot, -1 for no slot; an absent entry reported with the format.
void FindEntry(const gcEntity& entity, const gcEntity::EntryRef& entry, int foundSlot, bool report,
               const char* format, int& slot, int& index) {
    slot = foundSlot;
    // A slot can be found while the index is still -1, when the enumeration is known but the entry
    // is not in it. Callers therefore have to test the index, not just the slot.
    index = slot >= 0 ? entry.GetIndex() : -1;
    if (!report || index >= 0) return;
    char text[256];
    entry.Describe(text, sizeof(text), false);
    gcEntity::Report(format, text, entity.GetName(), entity.GetTemplate().GetName());
}

}  // namespace

// The slot is the place of the entry's enumeration among the template's constant sets, and the
// index is the entry's place within it. Without a template both come back as -1. The variable and
// time lookups below work the same way.
void gcEntity::FindConstant(const EntryRef& entry, bool report, int& slot, int& index) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    FindEntry(*this, entry, t ? t->FindConstantSet(entry.GetOwner()) : -1, report,
              "Constant [%s] not found on Entity [%s/%s]", slot, index);
}

void gcEntity::FindVariable(const EntryRef& entry, bool report, int& slot, int& index) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    FindEntry(*this, entry, t ? t->FindVariableSet(entry.GetOwner()) : -1, report,
              "Variable [%s] not found on Entity [%s/%s]", slot, index);
}

void gcEntity::FindTimeSince(const EntryRef& entry, bool report, int& slot, int& index) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    FindEntry(*this, entry, t ? t->FindTimeSince(entry.GetOwner()) : -1, report,
              "TimeSince [%s] not found on Entity [%s/%s]", slot, index);
}

// Asks only whether the template has a set for this enumeration, and reports nothing, so it suits
// a test before a lookup that would report.
bool gcEntity::HasConstant(const gcEnumeration* enumeration) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    return t && t->FindConstantSet(enumeration) >= 0;
}

bool gcEntity::HasVariable(const gcEnumeration* enumeration) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    return t && t->FindVariableSet(enumeration) >= 0;
}

bool gcEntity::HasTimeSince(const gcEnumeration* enumeration) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    return t && t->FindTimeSince(enumeration) >= 0;
}

float gcEntity::GetConstant(const EntryRef& entry) const {
    int slot = -1;
    int index = -1;
    FindConstant(entry, true, slot, index);
    const gcEntityTemplate* t = m_hTemplate.Get();
    // A missing constant has been reported by FindConstant and reads as 0. The slot and index are
    // still checked against the arrays, because the index comes from the enumeration and the set
    // may hold fewer values.
    if (!t || index < 0 || slot >= t->m_ConstantSets.GetSize()) return 0.0f;
    const gcFloatSet* set = t->m_ConstantSets[slot];
    return set && index < set->m_Values.GetSize() ? set->m_Values[index] : 0.0f;
}

// Variables live in the entity, unlike constants, which are read from the template. The pointer
// leads to the stored value itself, so writing through it changes the variable; a slot or index
// out of range gives null.
float* gcEntity::GetVariable(int slot, int index) {
    if (slot < 0 || slot >= m_Variables.GetSize() || index < 0 || index >= m_Variables[slot].GetSize())
        return nullptr;
    return &m_Variables[slot][index];
}

cTime* gcEntity::GetTimeSince(int slot, int index) {
    if (slot < 0 || slot >= m_TimeSince.GetSize() || index < 0 || index >= m_TimeSince[slot].GetSize())
        return nullptr;
    return &m_TimeSince[slot][index];
}

// -- Sound channels ----------------------------------------------------------------------------------------

eSound* gcEntity::SoundChannelOrReport(int channel, const char* format) const {
    eSound* sound = GetSoundChannel(channel);
    if (!sound) Report(format, GetName(), channel);
    return sound;
}

// Starts a sound on a channel, or lets the channel go on if it already holds that sound. In that
// second case volume, frequency, start and pad are ignored; SetSoundVolume and SetSoundFrequency
// change a sound that is already held.
void gcEntity::PlaySound(int channel, const cHandleT<eSoundData>& sound, float volume, float frequency,
                         cTime start, bool useGamePad, int16_t padIndex) {
    eSound* on = GetSoundChannel(channel);
    if (!on) {
        Report("Entity [%s] attempting to play sound [%s] on invalid channel [%d]", GetName(),
               sound.GetName(), channel);
        return;
    }
    // Pads are numbered 0 to 3. The index is checked only when a pad is wanted, since otherwise
    // the tag becomes -1 whatever was passed.
    if (useGamePad && (padIndex < 0 || padIndex > 3)) {
        Report("Entity [%s] attempting to play sound [%s] on invalid controller [%d]", GetName(),
               sound.GetName(), padIndex);
        return;
    }
    const eSoundData* held = on->GetSoundData();
    if (!held || held != sound.Get()) {
        // The channel is made inactive before its data is exchanged, so the old sound is not
        // active with the new settings. The first argument holds the flags to set, the second
        // those to clear.
        on->SetSoundFlags(0, eSound::SF_ACTIVE);
        on->SetSoundData(sound.Get());
        on->SetVolume(volume);
        on->SetFrequencyScale(frequency);
        on->SetPlayTime(start);
        on->SetTag(useGamePad ? padIndex : int16_t(-1));
    }
    // Before its first update the channel waits for the entity to start.
    if (m_nFlags & EF_STARTED) on->SetSoundFlags(eSound::SF_ACTIVE, 0);
}

// Puts the channel back to its defaults. As it then holds no sound data, the next PlaySound takes
// the full setup path, even for the same sound. An inactive entity is left as it is, without a
// report.
void gcEntity::StopSound(int channel) {
    if (!IsActive()) return;
    eSound* on = SoundChannelOrReport(channel, "Entity [%s] attempting to stop invalid channel [%d]");
    if (!on) return;
    on->SetSoundFlags(0, eSound::SF_ACTIVE);
    on->SetSoundData(nullptr);
    on->SetVolume(1.0f);
    on->SetFrequencyScale(1.0f);
    on->SetPlayTime(cTime());
    on->SetTag(-1);
}

void gcEntity::SetSoundVolume(int channel, float volume, bool smooth) {
    if (!IsActive()) return;
    eSound* on =
        SoundChannelOrReport(channel, "Entity [%s] attempting to set volume on invalid channel [%d]");
    if (!on) return;
    on->SetVolume(volume);
    // The flag is set or cleared on each call, so an earlier smooth change does not carry over to
    // a later immediate one.
    on->SetSoundFlags(smooth ? eSound::SF_SMOOTHVOLUME : 0, smooth ? 0 : eSound::SF_SMOOTHVOLUME);
}

// An inactive entity and an invalid channel both read as 0, but only the invalid channel is
// reported.
float gcEntity::GetSoundVolume(int channel) const {
    if (!IsActive()) return 0.0f;
    const eSound* on =
        SoundChannelOrReport(channel, "Entity [%s] attempting to get volume on invalid channel [%d]");
    return on ? on->GetVolume() : 0.0f;
}

void gcEntity::SetSoundFrequency(int channel, float frequency, bool smooth) {
    if (!IsActive()) return;
    eSound* on =
        SoundChannelOrReport(channel, "Entity [%s] attempting to set frequency on invalid channel [%d]");
    if (!on) return;
    on->SetFrequencyScale(frequency);
    on->SetSoundFlags(smooth ? eSound::SF_SMOOTHFREQUENCY : 0, smooth ? 0 : eSound::SF_SMOOTHFREQUENCY);
}

float gcEntity::GetSoundFrequency(int channel) const {
    if (!IsActive()) return 0.0f;
    const eSound* on =
        SoundChannelOrReport(channel, "Entity [%s] attempting to get frequency on invalid channel [%d]");
    return on ? on->GetFrequencyScale() : 0.0f;
}

bool gcEntity::IsSoundChannelNetworked(int channel) const {
    const gcEntityTemplate* t = m_hTemplate.Get();
    // One channel number indexes both the entity's channels and the template's sound configs, so
    // it has to be within both arrays.
    if (!t || channel < 0 || channel >= m_SoundChannels.GetSize() || channel >= t->m_SoundConfigs.GetSize())
        return false;
    const gcEntitySoundConfig* config = t->m_SoundConfigs[channel];
    return config && (config->m_nFlags & 0x1) != 0;
}

// -- Lookups ---------------------------------------------------------------------------------------------

gcSubGeomController* gcEntity::GetSubGeom(int slot) const {
    if (slot >= 0 && slot < m_SubGeomControllers.GetSize()) return m_SubGeomControllers[slot];
    Report("Entity [%s] does not have a sub geom in slot [%i]", GetName(), slot);
    return nullptr;
}

// -- Movement requests
// ----------------------------------------------------------------------------------------

namespace {

// The checks of both lerp requests; the motion record to fill, or null.
gcEntityMotion* LerpMotion(const gcEntity& entity, cTime time) {
    // Being attached is only reported; the lerp still goes ahead if there is a motion record.
    if (entity.IsAttached()) gcEntity::Report("Attached entity attempting to LerpTo.");
    gcEntityMotion* motion = entity.GetMotion();
    if (!motion) {
        gcEntity::Report("LerpTo failed for entity [%s].  Entity has no primary controller assigned.",
                         entity.GetName());
        return nullptr;
    }
    // The duration has to be at least one tick; a zero or negative time is not a valid lerp.
    cASSERTEXPR(time.GetTicks() >= 1, "timeToLerp > 0", nullptr);
    return motion;
}

}  // namespace

// Follows a node of another entity, where LerpToTransform heads for a fixed transform. Both do
// nothing more when LerpMotion gives null.
void gcEntity::LerpTo(gcEntity* target, int16_t node, cTime time, bool positionOnly) {
    if (gcEntityMotion* motion = LerpMotion(*this, time))
        motion->LerpToNode(target, node, time, positionOnly);
}

void gcEntity::LerpToTransform(const mMatrix4& transform, cTime time, bool positionOnly) {
    if (gcEntityMotion* motion = LerpMotion(*this, time))
        motion->LerpToTransform(transform, time, positionOnly);
}

// Moves the entity at once, in a fixed order: the running lerp is dropped, volumes are left at the
// old place, the model is moved, and volumes are entered at the new place. The controller and the
// camera are told last, when the new transform is already in force. An attached entity is reported
// but moved all the same.
void gcEntity::SnapTo(const mMatrix4& transform, bool resetVelocity) {
    if (IsAttached()) Report("Attached entity attempting to SnapTo.");
    m_nFlags |= EF_SNAPPED;
    // A lerp left running would go on moving the entity away from the place it is snapped to.
    if (m_pMotion) m_pMotion->ClearLerp();
    // This has to come before the model moves, because the exit test belongs to the old position.
    if (IsActive()) TestVolumes(VOLUME_EXIT);
    m_Model.SetLocalToWorld(transform);
    // The hierarchy is brought up to date before the enter test below, so that the test does not
    // work with old node positions.
    m_Model.UpdateHierarchy();
    if (resetVelocity && m_pMotion) m_pMotion->m_velocity = mVector3::Zero();
    if (IsActive()) TestVolumes(VOLUME_ENTER);
    if (gcEntityController* primary = GetPrimaryController()) primary->OnSnapTo(transform, resetVelocity);
    // The camera that follows the entity jumps with it.
    if (gcViewport* viewport = gcViewport::FindByCamera(this)) viewport->GetCamera()->Snap();
}

// Without a motion record the velocity is dropped silently, and GetVelocity then gives zero.
void gcEntity::SetVelocity(const mVector3& velocity) {
    if (m_pMotion) m_pMotion->m_velocity = velocity;
}

void gcEntity::GetVelocity(mVector3& out) const {
    out = m_pMotion ? m_pMotion->m_velocity : mVector3::Zero();
}

// -- Aiming -------------------------------------------------------------------------------------------------

float gcEntity::ComputeBallisticDirection(const mVector3& from, const mVector3& to, float speed,
                                          float gravityScale, bool highArc, bool correct) {
    const gcMap* map = gcMap::Get();
    // Gravity keeps its sign, so a downward pull is negative here. Without a map it is 0, and the
    // low arc becomes the straight line to the target.
    const float g = gravityScale * (map ? map->GetGravity().z : 0.0f);
    mVector3 d;
    d.Sub(to, from);
    const float h = d.z;
    const float length = d.Length();
    // Equal points have no direction, and a shot without speed goes nowhere.
    if (!(length > 0.0f)) return 0.0f;
    d.Scale(1.0f / length);
    // This is the elevation of the straight line to the target. Angles in this function are in
    // degrees and are converted only for the cosine and sine calls.
    const float p0 = mAsin(d.z);
    if (!(speed != 0.0f)) return p0;
    const float c = std::cos(p0 * mDEG_TO_RAD);
    // With p as the launch elevation, the flight equation reduces to sin(2p - p0) = k. Take
    // gravity -10, speed 20 and a level target 10 away: k = 10 * 10 / 400 = 0.25.
    const float k = -(g * length * c * c) / (speed * speed) + h / length;
    // Beyond 1 no angle reaches the target at this speed, so the straight line is returned. The
    // negated test catches NaN as well.
    if (!(std::fabs(k) <= 1.0f)) return p0;
    float a = mAsin(k);
    // The sine has the same value at a and at 180 - a, which gives the second solution. In the
    // example a is about 14.5, so the low arc is about 7.2 degrees and the high arc about 82.8.
    if (highArc) a = 180.0f - a;
    float p = (a + p0) * 0.5f;
    if (correct) {
        const float cp = std::cos(p * mDEG_TO_RAD);
        if (std::fabs(cp) > 0.00001f) {
            mVector3 direction(0.0f, c, std::sin(p * mDEG_TO_RAD));
            direction.Normalize();
            p = mAsin(direction.z);
        }
    }
    return p;
}

// Looks for the time t at which a shot of the given speed has covered the distance to the target,
// using the target's velocity relative to the shooter. The point returned is where the target
// itself will be at that time.
void gcEntity::ComputeInterceptPoint(const mVector3& shooter, const mVector3& shooterVelocity,
                                     const mVector3& target, const mVector3& targetVelocity, float speed,
                                     mVector3& out) {
    mVector3 d;
    d.Sub(target, shooter);
    mVector3 v;
    v.Sub(targetVelocity, shooterVelocity);
    float t = 0.0f;
    out = target;
    // The terms come from |d + v * t| = speed * t, squared. With a still shooter, a target 30
    // ahead moving away at 5 and a speed of 20, this is -375t² + 300t + 900 = 0, so t = 2 and the
    // point lies 40 ahead. Without a usable root, out stays at the target's present position.
    if (SmallestNonNegativeRoot(v.LengthSq() - speed * speed, 2.0f * v.Dot(d), d.LengthSq(), t))
        out.AddScaled(targetVelocity, t);
}

// The result is not normalized: its length is the distance from the node to the point.
void gcEntity::GetDirectionToPoint(const char* nodeName, const mVector3& point, mVector3& out) const {
    mMatrix4 from;
    GetNodeTransform(nodeName, false, from);
    out.Sub(point, from[3]);
}

void gcEntity::GetDirectionToEntity(const char* nodeName, const gcEntity* other, const char* otherNode,
                                    mVector3& out) const {
    mMatrix4 to;
    if (other)
        other->GetNodeTransform(otherNode, false, to);
    else
        GetNodeTransform(nodeName, false, to);
    GetDirectionToPoint(nodeName, to[3], out);
}

void gcEntity::GetInterceptDirection(const char* nodeName, const gcEntity* target, const char* targetNode,
                                     float speed, mVector3& out) const {
    mMatrix4 from;
    GetNodeTransform(nodeName, false, from);
    // Starting from the entity's own node makes a missing target give a zero direction, since its
    // velocity is zero as well.
    mMatrix4 to = from;
    if (target) target->GetNodeTransform(targetNode, false, to);
    mVector3 shooterVelocity;
    GetVelocity(shooterVelocity);
    mVector3 targetVelocity = mVector3::Zero();
    if (target) target->GetVelocity(targetVelocity);
    mVector3 aim;
    ComputeInterceptPoint(from[3], shooterVelocity, to[3], targetVelocity, speed, aim);
    // As in GetDirectionToPoint, the length is kept, so a caller that needs a unit vector has to
    // normalize it and allow for zero.
    out.Sub(aim, from[3]);
}
