/*
 * Starts a sound with a fade-in and a pitch, or stops one sound or a whole group with a fade.
 * Execute works out the fade once for all operations. A play returns the sound's length in
 * seconds, which a script can use to time what follows; the other paths return 0.
 */
#include "gcgamecore/gcaction/gcdoplay2dsound.h"

#include <cmath>

#include "ccore/ctime.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudioplayrequest.h"

cCLASS_STARTUP(gcDoPlay2dSound);

// The base is the twelfth root of two, so 12 semitones double the frequency, -12 halve it and 0
// gives 1. Extreme input can overflow to infinity or underflow to 0, and NaN stays NaN; all of
// these fall back to 1.
float gcDoPlay2dSound::PitchRatio(float semitones) {
    const float ratio = std::pow(1.0594631f, semitones);
    return std::isfinite(ratio) && ratio > 0.0f ? ratio : 1.0f;
}

float gcDoPlay2dSound::Execute() {
    const int32_t ticks = gcValue::ToTicks(m_fadeTime.GetFloat());
    // A negative fade time counts as no fade.
    const cTime fade(ticks > 0 ? ticks : 0);
    switch (m_nOperation) {
        case OP_PLAY: {
            eSoundData* sound = m_sound.ResolveAs(true);
            if (!sound) return 0.0f;
            eAudioPlayRequest request;
            request.m_hSoundData = sound;
            request.m_fadeIn = fade;
            request.m_fFrequencyScale = PitchRatio(m_pitch.GetFloat());
            eAudio::Play(request);
            // Uses the same scale as the request, so the length fits the pitch being played.
            return sound->GetLengthSeconds(request.m_fFrequencyScale);
        }
        case OP_STOP_SOUND: {
            eSoundData* sound = m_sound.ResolveAs(true);
            if (sound) eAudio::StopSoundData(cHandleT<eSoundData>(sound), fade);
            return 0.0f;
        }
        case OP_STOP_GROUP:
            // A group out of range is ignored without a report.
            if (m_nGroup >= 0 && m_nGroup < eAudio::MAX_GROUPS) eAudio::StopGroup(m_nGroup, fade);
            return 0.0f;
        default:
            return 0.0f;
    }
}

#if !defined(KG_FINAL)
void gcDoPlay2dSound::Describe(cTextWriter& text) const {
    if (m_nOperation == OP_STOP_GROUP) {
        text.Append("StopGroup( ?\?\?");
    } else {
        text.Append(m_nOperation == OP_STOP_SOUND ? "StopSound( " : "PlaySound( ");
        m_sound.Describe(text);
    }
    if (m_fadeTime.Get()) {
        text.Append(", over ");
        m_fadeTime.Describe(text);
        text.Append(" seconds");
    }
    text.Append(" )");
}
#endif
