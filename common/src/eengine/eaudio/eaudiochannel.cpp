/*
 * Advances one channel per frame and hands the result to its platform voice. Update steps the
 * envelope, lets the flags choose between pausing, stopping, starting and refreshing, then moves
 * the play time on. The two GetFinal methods fold the fades into the volume and the frequency
 * offset. Stop also breaks the link with the owning eSound, and that can lead back through eSound
 * and the world's ring, so the order of its steps matters.
 */
#include "eengine/eaudio/eaudiochannel.h"

#include "ccore/cassert.h"
#include "ccore/cobject.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddata.h"
#include "mmath/mmatrix4.h"

namespace {

// The time modulo the length; a length of 0 or less (from a file) does not wrap.
cTime Wrap(cTime time, cTime length) {
    const int32_t n = length.GetTicks();
    if (n <= 0) return time;
    // With a length of 100 ticks, 230 gives 30 and -30 gives 70; % keeps the sign of the time,
    // hence the add.
    int32_t t = time.GetTicks() % n;
    return cTime(t < 0 ? t + n : t);
}

}  // namespace

void eAudioChannel::Update(cTime dt, float groupVolume, int listenerCount, const mMatrix4* listeners) {
    if (!(m_nFlags & CF_ACTIVE)) return;
    eSoundData* data = m_hSoundData.Get();
    if (!data) {
        Stop();
        return;
    }
    const bool finished = m_envelope.Update(dt);
    bool start = false, refresh = false;
    // The voice plays on while a pause fades out. Only the finished envelope stops it and clears
    // CF_ACTIVE, after which updates return at once.
    if (m_nFlags & (CF_PAUSING | CF_PAUSED)) {
        if (finished && (m_nFlags & CF_PAUSING)) {
            eAudioPlatform::StopVoice(*this);
            m_nFlags = (m_nFlags | CF_PAUSED) & ~(CF_ACTIVE | CF_PAUSING);
        } else if (!finished) {
            refresh = true;
        }
    } else if ((m_nFlags & CF_STOPPING) && finished) {
        Stop();
    } else if (!data->IsLooping() && m_time.GetTicks() > data->GetLength(m_fFrequencyScale).GetTicks() +
                                                             eAudio::GetEndSlack().GetTicks()) {
        Stop();
    } else if (m_nFlags & CF_START) {
        start = true;
    } else {
        refresh = true;
    }
    const float volume = GetFinalVolume(*data, groupVolume);
    const float offset = GetFinalFrequencyOffset();
    if (start) {
        cASSERT(m_pPlatformData == NULL);
        // The voice starts at the plain scale; the frequency offset joins it at a later refresh.
        m_pPlatformData =
            eAudioPlatform::StartVoice(*this, volume, m_fFrequencyScale, listenerCount, listeners);
        m_nFlags = (m_nFlags | CF_ACTIVE) & ~(CF_PAUSED | CF_START | CF_STOPPING);
    }
    if (!(m_nFlags & CF_ACTIVE)) return;
    if (refresh) {
        eAudioPlatform::SetVoiceVolume(*this, volume, listenerCount, listeners);
        eAudioPlatform::SetVoiceFrequency(*this, m_fFrequencyScale + offset);
    }
    if (m_nFlags & CF_PAUSED) return;
    m_time += dt.GetTicks();
    if (data->IsLooping()) m_time = Wrap(m_time, data->GetLength(m_fFrequencyScale));
}

float eAudioChannel::GetFinalVolume(const eSoundData& data, float groupVolume) {
    float volume = m_fVolume;
    if (m_nFlags & CF_VOLUMEFADE) {
        // A zero step does not move the fader, it only asks whether the fade has arrived.
        if (m_volumeFader.Update(cTime())) {
            m_nFlags &= ~CF_VOLUMEFADE;
        } else {
            volume *= m_volumeFader.GetLevel();
        }
    }
    const float gain = m_pOwner ? m_pOwner->GetGain() : 1.0f;
    return m_envelope.GetLevel() * gain * data.GetVolume() * volume * groupVolume;
}

float eAudioChannel::GetFinalFrequencyOffset() {
    float offset = m_fFrequencyOffset;
    if (m_nFlags & CF_PITCHFADE) {
        if (m_pitchFader.Update(cTime())) {
            m_nFlags &= ~CF_PITCHFADE;
        } else {
            offset *= m_pitchFader.GetLevel();
        }
    }
    return offset;
}

void eAudioChannel::Stop() {
    eAudioPlatform::StopVoice(*this);
    // The owner is unhooked and its channel set to -1 before its flags change: clearing SF_ACTIVE
    // takes the sound out of the world's ring, which calls eSound::Stop, and that must find no
    // channel left. A looping sound stays active and so can be started again.
    if (eSound* owner = m_pOwner) {
        m_pOwner = nullptr;
        owner->SetChannel(-1);
        const eSoundData* data = m_hSoundData.Get();
        if (data && !data->IsLooping()) owner->SetSoundFlags(0, eSound::SF_ACTIVE);
    }
    m_time = cTime();
    m_hSoundData.Clear();
    m_pPlatformData = nullptr;
    m_nFlags &= ~(CF_ACTIVE | CF_PAUSED | CF_START | CF_PAUSING | CF_STOPPING | CF_PITCHFADE);
}

void eAudioChannel::ComputeSpeakerGains(int listenerCount, const mMatrix4* listeners,
                                        float gains[NUM_SPEAKERS]) const {
    const eSoundData* data = m_hSoundData.Get();
    if (!(m_nFlags & CF_3D) || !m_pOwner || !data) {
        for (int i = 0; i < NUM_SPEAKERS; ++i) gains[i] = 0.25f;
        return;
    }
    // Each listener's pass works on the same array, so it must start at zero.
    for (int i = 0; i < NUM_SPEAKERS; ++i) gains[i] = 0.0f;
    if (listenerCount < 1) {
        listenerCount = 1;
        listeners = &eAudio::GetIdentityListener();
    }
    for (int i = 0; i < listenerCount; ++i) {
        mVector3 local;
        local.InverseTransform(m_pOwner->GetPosition(), listeners[i]);
        eAudio::AccumulateSpeakerGains(local, data->GetMinDistance(), data->GetMaxDistance(), gains);
    }
}
