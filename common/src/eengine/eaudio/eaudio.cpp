/*
 * Runs a fixed pool of audio channels, split into four consecutive ranges for streamed,
 * voice-over, 2D and 3D sounds. Init sizes the ranges and builds the pool, and must succeed with a
 * nonzero total before Play can return a channel. Play picks the group from the sound data, claims
 * a channel and fills it in; the returned index is what the channel calls take. Those calls mostly
 * set flags and fade targets, which the group update called from Update then acts on. The pool,
 * groups, pause count and streamed slot are static state shared by every caller.
 */
#include "eengine/eaudio/eaudio.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "eengine/eaudio/eaudiochannel.h"
#include "eengine/eaudio/eaudiogroup.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/eaudio/eworldsounds.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mmatrix4.h"

// One block owned by this class, from Init until Shutdown. Null also means "no channels", which is
// a valid state when the configured counts add up to zero; s_nChannels is 0 whenever this is null,
// so loops over the count need no null test.
eAudioChannel* eAudio::s_pChannels = nullptr;
int eAudio::s_nChannels = 0;
eAudioGroup eAudio::s_groups[eAudio::MAX_GROUPS];
int eAudio::s_nStreamedSlot = 0;
int eAudio::s_nPauseCount = 0;
float eAudio::s_fMasterVolume = 1.0f;
cTime eAudio::s_endSlack;

namespace {

// A NaN fails the first comparison and comes out as lo, so a NaN volume is stored as 0.
float Clamp(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// The group counts: the configuration's (negative as 0), else the built-in ones; a total above
// the audible table's size is cut from the 3D group.
void GetGroupCounts(int counts[eAudio::MAX_GROUPS]) {
    const eConfigBase* config = eConfigBase::Instance();
    counts[0] = counts[1] = config ? config->m_nStreamedChannels : 2;
    counts[2] = config ? config->m_n2DChannels : 4;
    counts[3] = config ? config->m_n3DChannels : 24;
    int64_t total = 0;
    for (int i = 0; i < eAudio::MAX_GROUPS; ++i) {
        // Each count is bounded on its own before it is added, so the sum stays small enough for
        // the narrowing to int below.
        if (counts[i] < 0) counts[i] = 0;
        if (counts[i] > eAudio::MAX_SOUNDS) counts[i] = eAudio::MAX_SOUNDS;
        total += counts[i];
    }
    int excess = static_cast<int>(total - eAudio::MAX_SOUNDS);
    if (excess <= 0) return;
    cLogWarning("eAudio: %i channels asked for; the 3D group is cut to stay within %i",
                static_cast<int>(total), eAudio::MAX_SOUNDS);
    const int cut = excess < counts[3] ? excess : counts[3];
    counts[3] -= cut;
    excess -= cut;
    // What the 3D group could not absorb is taken from 2D, then voice-over, then streamed. With an
    // excess of 6 and 4 channels in the 3D group, 3D drops to 0 and the remaining 2 come off the
    // 2D group.
    for (int i = 2; excess > 0 && i >= 0; --i) {
        const int more = excess < counts[i] ? excess : counts[i];
        counts[i] -= more;
        excess -= more;
    }
}

}  // namespace

// Can be called again to resize: the old pool is shut down first, which invalidates every channel
// index handed out before. The master volume is left as it was. Returns false only when the
// allocation fails; a total of zero channels still succeeds.
bool eAudio::Init(cTime endSlack) {
    Shutdown();
    s_endSlack = endSlack;
    int counts[MAX_GROUPS];
    GetGroupCounts(counts);
    int total = 0;
    for (int i = 0; i < MAX_GROUPS; ++i) {
        s_groups[i] = eAudioGroup();
        s_groups[i].m_nFirstChannel = total;
        // Both ends are inclusive, so an empty group has its last index one below its first and
        // loops over it do nothing. Counts of 2, 2, 4 and 24 give the ranges 0-1, 2-3, 4-7 and
        // 8-31.
        s_groups[i].m_nLastChannel = total + counts[i] - 1;
        total += counts[i];
    }
    void* memory = nullptr;
    if (total > 0) {
        memory = cMemPool::GetGlobal()->GetAllocator()->Alloc(
            sizeof(eAudioChannel) * total, alignof(eAudioChannel) > 4 ? alignof(eAudioChannel) : 4,
            cSOURCE_FILE, __LINE__);
        if (!memory) return false;
    }
    s_pChannels = static_cast<eAudioChannel*>(memory);
    // The allocator returns raw memory, so each channel is constructed in place. Shutdown mirrors
    // this with explicit destructor calls before it frees the block.
    for (int i = 0; i < total; ++i) new (&s_pChannels[i]) eAudioChannel();
    s_nChannels = total;
    s_nStreamedSlot = 0;
    s_nPauseCount = 0;
    cLogInfo("eAudio: Initialized with %ixStreamed, %ixVO, %ix2D, %ix3D channels", counts[0], counts[1],
             counts[2], counts[3]);
    return true;
}

void eAudio::Shutdown() {
    if (!s_pChannels) return;
    // Channels in use are stopped while the objects still exist; the destructors and the free must
    // come after.
    StopAll();
    for (int i = 0; i < s_nChannels; ++i) s_pChannels[i].~eAudioChannel();
    cMemFree(s_pChannels);
    s_pChannels = nullptr;
    s_nChannels = 0;
    for (eAudioGroup& group : s_groups) group = eAudioGroup();
}

const mMatrix4& eAudio::GetIdentityListener() {
    static const mMatrix4 s_identity = mMatrix4::Identity();
    return s_identity;
}

// Does no range check: the caller must pass an index below the channel count. Null is returned
// only when there is no pool.
eAudioChannel* eAudio::GetChannel(int channel) { return s_pChannels ? &s_pChannels[channel] : nullptr; }

eAudioGroup& eAudio::GetGroup(int group) { return s_groups[group]; }

// Asserts on a bad index and also returns false, so callers can bail out where the assert does not
// halt. With no pool every index fails, which keeps the accessors below from touching a null
// array.
bool eAudio::CheckChannel(int nChannel) {
    const bool ok = nChannel >= 0 && nChannel < s_nChannels;
    cASSERTEXPR(ok, "( nChannel >= 0 ) && ( nChannel < s_nChannels )", nullptr);
    return ok;
}

bool eAudio::CheckGroup(int group) {
    const bool ok = group >= 0 && group < MAX_GROUPS;
    cASSERTEXPR(ok, "( group >= 0 ) && ( group < MAX_GROUPS )", nullptr);
    return ok;
}

void eAudio::Update(cTime dt, int listenerCount, const mMatrix4* listeners, eWorld* world) {
    if (listenerCount < 1 || !listeners) {
        // With no listener supplied, a single identity matrix stands in, so the group updates
        // receive at least one. It is a function static, so the pointer remains valid after this
        // call.
        listenerCount = 1;
        listeners = &GetIdentityListener();
    }
    if (world) {
        const int nMaxSounds = MAX_SOUNDS;
        cASSERT(nMaxSounds >= s_nChannels);
        eSound* sounds[MAX_SOUNDS];
        // Asks for no more sounds than there are channels to play them, and never more than the
        // local array can hold.
        const int wanted = s_nChannels < nMaxSounds ? s_nChannels : nMaxSounds;
        const int count = eWorldSounds::GetAudible(*world, listenerCount, listeners, wanted, sounds);
        // World sounds are started before the groups update, so a channel claimed here is
        // processed in the same pass.
        for (int i = 0; i < count; ++i) sounds[i]->StartIfNeeded();
    }
    if (s_pChannels)
        for (eAudioGroup& group : s_groups) group.Update(dt, s_fMasterVolume, listenerCount, listeners);
    eAudioPlatform::Update();
}

// Returns a channel index, or a negative value when the group has none to give. Needs a valid
// group and an existing pool, both of which Play ensures. Streamed sounds bypass the instance
// limit and take over a channel even if it is busy.
int eAudio::ChooseChannel(int group, const eSoundData& data, const cHandleT<eSoundData>& handle) {
    const eAudioGroup& g = s_groups[group];
    if (group != GROUP_STREAMED) return g.FindFreeChannel(data.GetInstanceLimit(), handle);
    if (g.GetCount() <= 0) return -1;
    // Music alternates between the group's first two channels, so a new piece cross-fades with
    // the old one.
    if (g.GetCount() < 2) s_nStreamedSlot = 0;
    // Fades out the other channel of the pair. With slot 0 the new piece goes on the first channel
    // while the second fades; the slot then flips, so the next piece goes on the second while the
    // first fades.
    if (g.GetCount() >= 2)
        StopChannel(g.m_nFirstChannel + 1 - s_nStreamedSlot, cTime(STREAM_CROSSFADE_TICKS));
    const int channel = g.m_nFirstChannel + s_nStreamedSlot;
    s_nStreamedSlot ^= 1;
    // The chosen channel may still be fading out if pieces follow each other faster than the
    // cross-fade; that older piece is cut at once.
    if (s_pChannels[channel].IsInUse()) s_pChannels[channel].Stop();
    return channel;
}

int eAudio::Play(const eAudioPlayRequest& request) {
    eSoundData* data = request.m_hSoundData.Get();
    if (!data) {
        cLogWarning("eAudio: Playing invalid sound");
        return -1;
    }
    if (!s_pChannels) return -1;
    // The data's own kind wins over the request: a streamed or voice-over sound goes to its group
    // even if the request asks for 3D. The 3D flag set further down still follows the request.
    const int group = data->IsStreamed()    ? GROUP_STREAMED
                      : data->IsVoiceOver() ? GROUP_VOICEOVER
                      : request.m_b3D       ? GROUP_3D
                                            : GROUP_2D;
    cTime start = request.m_start;
    const int32_t length = data->GetLength(request.m_fFrequencyScale).GetTicks();
    if (data->IsLooping() && length > 0) {
        // Wraps the start into one loop, since the remainder keeps the sign of the start. With a
        // length of 1000 ticks, 2300 becomes 300 and -300 becomes 700. The length test above also
        // avoids dividing by zero.
        const int32_t t = start.GetTicks() % length;
        start = cTime(t < 0 ? t + length : t);
    }
    const int index = ChooseChannel(group, *data, request.m_hSoundData);
    if (index < 0) return -1;
    eAudioChannel& channel = s_pChannels[index];
    channel.m_hSoundData = request.m_hSoundData;
    channel.m_pOwner = request.m_pOwner;
    channel.m_time = start;
    // The envelope is set to silence and then aimed at full level, so the fade-in begins from 0
    // whatever level the channel's previous sound left behind.
    channel.m_envelope.SetLevel(0.0f);
    channel.m_envelope.SetTarget(1.0f, request.m_fadeIn);
    channel.m_fFrequencyScale = request.m_fFrequencyScale;
    channel.m_fFrequencyOffset = 0.0f;
    channel.m_fVolume = 1.0f;
    channel.m_nTag = request.m_nTag;
    channel.m_nFlags |= eAudioChannel::CF_ACTIVE | eAudioChannel::CF_START;
    if (request.m_b3D) {
        channel.m_nFlags |= eAudioChannel::CF_3D;
    } else {
        channel.m_nFlags &= ~eAudioChannel::CF_3D;
    }
    return index;
}

void eAudio::StopChannel(int nChannel, cTime fadeTime) {
    if (!CheckChannel(nChannel)) return;
    eAudioChannel& channel = s_pChannels[nChannel];
    if (!channel.IsInUse()) return;
    if (fadeTime.GetTicks() < 1) {
        channel.Stop();
        return;
    }
    // Clearing both pause flags means a later ResumeChannel finds nothing to resume and returns,
    // leaving this fade to silence undisturbed. The channel stays in use during the fade.
    channel.m_nFlags = (channel.m_nFlags | eAudioChannel::CF_ACTIVE | eAudioChannel::CF_STOPPING) &
                       ~(eAudioChannel::CF_PAUSED | eAudioChannel::CF_PAUSING | eAudioChannel::CF_START |
                         eAudioChannel::CF_PITCHFADE);
    channel.m_envelope.SetTarget(0.0f, fadeTime);
}

void eAudio::PauseChannel(int nChannel, cTime fadeTime) {
    if (!CheckChannel(nChannel) || !s_pChannels[nChannel].IsInUse()) return;
    eAudioChannel& channel = s_pChannels[nChannel];
    channel.m_nFlags |= eAudioChannel::CF_PAUSING;
    // Saves the envelope's target, not its current level: a sound paused halfway through its
    // fade-in later resumes towards full level, not towards half.
    channel.m_fSavedLevel = channel.m_envelope.GetTarget();
    channel.m_envelope.SetTarget(0.0f, fadeTime);
}

void eAudio::ResumeChannel(int nChannel, cTime fadeTime) {
    if (!CheckChannel(nChannel) || !s_pChannels[nChannel].IsInUse()) return;
    eAudioChannel& channel = s_pChannels[nChannel];
    // A fully paused channel has to be started again, hence CF_START. One still fading towards its
    // pause needs no restart; dropping the flag and raising the envelope is enough.
    if (channel.m_nFlags & eAudioChannel::CF_PAUSED) {
        channel.m_nFlags = (channel.m_nFlags | eAudioChannel::CF_ACTIVE | eAudioChannel::CF_START) &
                           ~eAudioChannel::CF_PAUSED;
    } else if (channel.m_nFlags & eAudioChannel::CF_PAUSING) {
        channel.m_nFlags = (channel.m_nFlags | eAudioChannel::CF_ACTIVE) &
                           ~(eAudioChannel::CF_PAUSED | eAudioChannel::CF_PAUSING);
    } else {
        return;
    }
    channel.m_envelope.SetTarget(channel.m_fSavedLevel, fadeTime);
}

void eAudio::SetChannelVolume(int nChannel, float volume, bool smooth) {
    if (!CheckChannel(nChannel) || !s_pChannels[nChannel].IsInUse()) return;
    eAudioChannel& channel = s_pChannels[nChannel];
    volume = Clamp(volume, 0.0f, 1.0f);
    if (volume == channel.m_fVolume) return;
    channel.m_volumeFader.SetTarget(1.0f, cTime(smooth ? SMOOTH_TICKS : 0));
    // The new value is stored at once even when smooth, so GetChannelVolume reports the requested
    // volume and not a point along the fade.
    channel.m_fVolume = volume;
    channel.m_nFlags |= eAudioChannel::CF_VOLUMEFADE;
}

void eAudio::SetChannelFrequencyOffset(int nChannel, float offset, bool smooth) {
    if (!CheckChannel(nChannel)) return;
    eAudioChannel& channel = s_pChannels[nChannel];
    const eSoundData* data = channel.m_hSoundData.Get();
    // An offset is refused on a sound that does not loop, but 0 is let through so a caller can
    // pass the neutral value for any sound. The refusal is silent unless reporting is enabled.
    if (data && !data->IsLooping() && offset != 0.0f) {
        if (gc_bReportEnabled)
            cLogWarning(
                "Frequency scale should only be used on looping sounds. Sound [%s] will not terminate at the "
                "proper time",
                channel.m_hSoundData.GetName());
        return;
    }
    if (!channel.IsInUse()) return;
    offset = Clamp(offset, -1.0f, 1.0f);
    if (offset == channel.m_fFrequencyOffset) return;
    channel.m_pitchFader.SetTarget(1.0f, cTime(smooth ? SMOOTH_TICKS : 0));
    channel.m_fFrequencyOffset = offset;
    channel.m_nFlags |= eAudioChannel::CF_PITCHFADE;
}

bool eAudio::IsChannelInUse(int nChannel) {
    return CheckChannel(nChannel) && s_pChannels[nChannel].IsInUse();
}

float eAudio::GetChannelLevel(int nChannel) {
    return IsChannelInUse(nChannel) ? s_pChannels[nChannel].m_envelope.GetLevel() : 0.0f;
}

cTime eAudio::GetChannelTime(int nChannel) {
    return IsChannelInUse(nChannel) ? s_pChannels[nChannel].m_time : cTime();
}

float eAudio::GetChannelVolume(int nChannel) {
    return IsChannelInUse(nChannel) ? s_pChannels[nChannel].m_fVolume : 0.0f;
}

float eAudio::GetChannelFrequencyOffset(int nChannel) {
    return IsChannelInUse(nChannel) ? s_pChannels[nChannel].m_fFrequencyOffset : 0.0f;
}

// Stops every channel playing this data, in whichever group it sits. A handle that resolves to
// nothing is ignored.
void eAudio::StopSoundData(const cHandleT<eSoundData>& data, cTime fadeTime) {
    if (!data.Get()) return;
    for (int i = 0; i < s_nChannels; ++i)
        if (s_pChannels[i].IsInUse() && s_pChannels[i].m_hSoundData == data) StopChannel(i, fadeTime);
}

void eAudio::StopGroup(int group, cTime fadeTime) {
    if (!CheckGroup(group)) return;
    for (int i = s_groups[group].m_nFirstChannel; i <= s_groups[group].m_nLastChannel; ++i)
        StopChannel(i, fadeTime);
}

void eAudio::PauseGroup(int group, cTime fadeTime) {
    if (!CheckGroup(group)) return;
    for (int i = s_groups[group].m_nFirstChannel; i <= s_groups[group].m_nLastChannel; ++i)
        PauseChannel(i, fadeTime);
}

void eAudio::ResumeGroup(int group, cTime fadeTime) {
    if (!CheckGroup(group)) return;
    for (int i = s_groups[group].m_nFirstChannel; i <= s_groups[group].m_nLastChannel; ++i)
        ResumeChannel(i, fadeTime);
}

void eAudio::StopAll() {
    for (int i = 0; i < s_nChannels; ++i)
        if (s_pChannels[i].IsInUse()) s_pChannels[i].Stop();
}

void eAudio::PauseAll() {
    // Calls nest: only the first pause acts and only the matching last resume undoes it. After two
    // PauseAll calls, the first ResumeAll just lowers the count to 1 and the second restarts the
    // channels.
    if (s_nPauseCount++ != 0) return;
    for (int i = 0; i < s_nChannels; ++i) PauseChannel(i, cTime());
}

void eAudio::ResumeAll() {
    // A resume without a matching pause is ignored, so the count never goes below zero.
    if (s_nPauseCount <= 0 || --s_nPauseCount != 0) return;
    for (int i = 0; i < s_nChannels; ++i) ResumeChannel(i, cTime());
}

void eAudio::SetGroupFaderVolume(int group, int fader, float volume, cTime fadeTime) {
    cASSERTEXPR(group >= 0 && group < MAX_GROUPS, "( group >= 0 ) && ( group < MAX_GROUPS )", nullptr);
    cASSERTEXPR(fader >= 0 && fader < eAudioGroup::MAX_FADERS,
                "( fader >= 0 ) && ( fader < eAudioGroup::MAX_FADERS )", nullptr);
    if (group < 0 || group >= MAX_GROUPS || fader < 0 || fader >= eAudioGroup::MAX_FADERS) return;
    // The volume is passed on unclamped, unlike a channel's volume; callers choose the range.
    s_groups[group].m_faders[fader].SetTarget(volume, fadeTime);
}

float eAudio::GetGroupVolume(int group, int fader) {
    cASSERTEXPR(group >= 0 && group < MAX_GROUPS, "( group >= 0 ) && ( group < MAX_GROUPS )", nullptr);
    cASSERTEXPR(fader >= 0 && fader < eAudioGroup::MAX_FADERS,
                "( fader >= 0 ) && ( fader < eAudioGroup::MAX_FADERS )", nullptr);
    if (group < 0 || group >= MAX_GROUPS || fader < 0 || fader >= eAudioGroup::MAX_FADERS) return 0.0f;
    // Gives the fader's present level, which during a fade differs from the volume last set.
    return s_groups[group].m_faders[fader].GetLevel();
}

float eAudio::GetGroupLevel(int group) { return CheckGroup(group) ? s_groups[group].GetLevel() : 0.0f; }

void eAudio::ResetGroupFaders() {
    for (eAudioGroup& group : s_groups) {
        // Faders 1 and 2 are also the ones WriteState saves; fader 0 is left alone here and there.
        // SetLevel is used instead of a timed target.
        group.m_faders[1].SetLevel(1.0f);
        group.m_faders[2].SetLevel(1.0f);
    }
}

// Stops channels whose sound data or owner lies in the pool being reset, so they do not go on
// using that memory. The stop is immediate because a fade would still need the data in later
// updates.
void eAudio::OnPoolReset(cMemPool* pool, int flags) {
    for (int i = 0; i < s_nChannels; ++i) {
        eAudioChannel& channel = s_pChannels[i];
        const void* data = channel.m_hSoundData.Get();
        if (cMemPool::Contains(data, pool, static_cast<uint32_t>(flags)) ||
            cMemPool::Contains(channel.m_pOwner, pool, static_cast<uint32_t>(flags)))
            channel.Stop();
    }
}

// Writes the faders, then one entry per saved channel, each preceded by a 1 bit, with a 0 bit
// closing the list. ReadState must consume the same fields in the same order and widths.
void eAudio::WriteState(cBitStreamWriter& stream) {
    for (eAudioGroup& group : s_groups) {
        group.m_faders[1].Write(stream);
        group.m_faders[2].Write(stream);
    }
    for (int g = 0; g < MAX_GROUPS; ++g) {
        for (int i = s_groups[g].m_nFirstChannel; i <= s_groups[g].m_nLastChannel; ++i) {
            const eAudioChannel& channel = s_pChannels[i];
            // The entry has no field for a position or an owner, so 3D and owned sounds are left
            // out.
            if (!channel.IsInUse() || (channel.m_nFlags & eAudioChannel::CF_3D) || channel.m_pOwner) continue;
            stream.TransferBool(true);
            stream.TransferU(static_cast<uint32_t>(g), 4, true);
            stream.TransferBool((channel.m_nFlags & eAudioChannel::CF_PAUSED) != 0);
            channel.m_hSoundData.Transfer(stream);
            stream.TransferS(channel.m_time.GetTicks(), 32);
            stream.TransferFloat(channel.m_fSavedLevel, true);
            stream.TransferFloat(channel.m_fFrequencyScale, true);
            stream.TransferFloat(channel.m_fFrequencyOffset, true);
            stream.TransferFloat(channel.m_fVolume, true);
        }
    }
    stream.TransferBool(false);
}

void eAudio::ReadState(cBitStreamReader& stream) {
    StopAll();
    // A pass with zero time and no world lets the groups and the platform process the stops before
    // anything is replayed, without starting world sounds in between.
    Update(cTime(), 0, nullptr, nullptr);
    for (eAudioGroup& group : s_groups) {
        group.m_faders[1].Read(stream);
        group.m_faders[2].Read(stream);
    }
    // The list's closing 0 bit is read whatever the channel count, so that what follows the record
    // is read where it was written. At most one entry per channel: a longer record is not one this
    // system wrote.
    for (int n = 0; stream.ReadBool() && !stream.IsUnderrun(); ++n) {
        if (n >= s_nChannels) return;
        stream.ReadU(4, true);  // the group follows from the data
        const bool paused = stream.ReadBool();
        eAudioPlayRequest request;
        request.m_hSoundData.ReadBits(stream);
        request.m_start = cTime(stream.ReadS(32));
        stream.ReadFloat(true);  // the saved level
        request.m_fFrequencyScale = stream.ReadFloat(true);
        const float offset = stream.ReadFloat(true);
        const float volume = stream.ReadFloat(true);
        // This test comes after the whole entry has been read, so skipping a sound whose data is
        // missing leaves the stream at the next entry.
        if (stream.IsUnderrun() || !request.m_hSoundData.Get()) continue;
        const int channel = Play(request);
        // A sound that gets no channel is dropped and the rest of the list is still restored.
        if (channel < 0) continue;
        SetChannelFrequencyOffset(channel, offset, true);
        SetChannelVolume(channel, volume, true);
        // Pausing comes last because Play requests a start and sets the envelope target to 1; the
        // pause then saves that target for the later resume.
        if (paused) PauseChannel(channel, cTime());
    }
}

// Raises each of the four gains to this position's value if that is larger, so repeated calls keep
// the loudest result per speaker. The caller must initialise the array. Height counts towards the
// distance but not towards the split between speakers.
void eAudio::AccumulateSpeakerGains(const mVector3& local, float minDistance, float maxDistance,
                                    float gains[4]) {
    const float d = local.Length();
    // Written as negated comparisons so that a NaN distance or maximum also returns without
    // touching the gains.
    if (!(d <= maxDistance) || !(maxDistance > 0.0f)) return;
    const float range = maxDistance - minDistance;
    // Falls linearly from 1 at the minimum distance to 0 at the maximum. If the two leave no
    // range, the sound is at full strength up to the maximum.
    const float a = range > 0.0f ? Clamp((maxDistance - d) / range, 0.0f, 1.0f) : 1.0f;
    const float side = 2.0f * maxDistance;
    const float w = a / (side * side);
    const float x = local.x, y = local.y, m = maxDistance;
    // Splits the attenuation by position in a square of side 2m; the four shares add up to a. With
    // distances 2 and 10 and a sound at x = 6, y = z = 0, a is 0.5 and w is 0.00125, giving 0.05,
    // 0.2, 0.05 and 0.2. Neither x nor y can exceed m here, so no share is negative.
    const float candidates[4] = {w * (m + y) * (m - x), w * (m + y) * (m + x), w * (m - y) * (m - x),
                                 w * (m - y) * (m + x)};
    for (int i = 0; i < 4; ++i)
        if (candidates[i] > gains[i]) gains[i] = candidates[i];
}
