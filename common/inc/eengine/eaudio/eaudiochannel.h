#pragma once
// One entry of the audio system's channel table: what plays there, how far in, its envelope,
// pitch and volume, and the platform voice that sounds it.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eaudio/eaudiofader.h"

class eSound;
class eSoundData;
class mMatrix4;
struct IDirectSoundBuffer;

class eAudioChannel {
public:
    static constexpr uint32_t CF_ACTIVE = 0x001;    // plays or is about to
    static constexpr uint32_t CF_PAUSED = 0x002;    // voice stopped, place and time kept
    static constexpr uint32_t CF_START = 0x004;     // the voice starts at the next update
    static constexpr uint32_t CF_PAUSING = 0x008;   // fading out toward a pause
    static constexpr uint32_t CF_STOPPING = 0x010;  // fading out toward a stop
    static constexpr uint32_t CF_PITCHFADE = 0x020;
    static constexpr uint32_t CF_VOLUMEFADE = 0x040;
    static constexpr uint32_t CF_3D = 0x080;  // positioned from its owner sound

    // Front-left, front-right, rear-left, rear-right.
    static constexpr int NUM_SPEAKERS = 4;

    // Active or paused.
    bool IsInUse() const { return (m_nFlags & (CF_ACTIVE | CF_PAUSED)) != 0; }
    // Advances an active channel by dt: envelope, end of a one-shot, voice start or refresh, time.
    void Update(cTime dt, float groupVolume, int listenerCount, const mMatrix4* listeners);
    // Ends the channel at once: voice stopped, owner detached (a one-shot's owner deactivated),
    // time and data cleared.
    void Stop();
    // The speaker gains for the listeners: 0.25 each unless it is a positional 3D channel.
    void ComputeSpeakerGains(int listenerCount, const mMatrix4* listeners, float gains[NUM_SPEAKERS]) const;
    // The channel's volume with its fader, times the envelope, owner gain, data and group volume.
    float GetFinalVolume(const eSoundData& data, float groupVolume);
    // The frequency offset with its fader.
    float GetFinalFrequencyOffset();

    uint32_t m_nFlags = 0;
    cTime m_time;
    eAudioFader m_envelope;
    float m_fSavedLevel = 1.0f;
    float m_fFrequencyScale = 1.0f;
    float m_fFrequencyOffset = 0.0f;
    float m_fVolume = 1.0f;
    int32_t m_nTag = -1;
    eAudioFader m_pitchFader;
    eAudioFader m_volumeFader;
    eSound* m_pOwner = nullptr;
    cHandleT<eSoundData> m_hSoundData;
    IDirectSoundBuffer* m_pPlatformData = nullptr;  // the voice, null while none sounds
};
