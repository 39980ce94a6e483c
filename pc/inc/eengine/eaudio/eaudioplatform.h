#pragma once
// The PC layer under the audio system: the DirectSound 8 device and its primary buffer, the voices
// of channels (a duplicate of the sound data's buffer, or one of the music streamer's buffers),
// their volume, pan and frequency, and the streamer's per-frame service.

#include "dsound/dsound.h"

class eAudioChannel;
class mMatrix4;

class eAudioPlatform {
public:
    // The audio system, the device at the priority level on the window, the primary buffer (stereo
    // 44,100 Hz 16-bit, looping) and the streamer. False, with "eAudio: Failed to initialize
    // DirectSound!" for a device failure, and everything released.
    static bool Init(HWND window);
    // The streamer, the primary buffer, the device, then the audio system.
    static void Shutdown();
    static IDirectSound8* GetDirectSound() { return s_pDirectSound; }

    // The playing voice of the channel at its play time, or null (no samples, no stream, a failed
    // duplicate or play).
    static IDirectSoundBuffer* StartVoice(eAudioChannel& channel, float volume, float frequencyScale,
                                          int listenerCount, const mMatrix4* listeners);
    // Stops the voice and gives it back (a stream buffer) or releases it; the channel has none after.
    static void StopVoice(eAudioChannel& channel);
    static void SetVoiceVolume(eAudioChannel& channel, float volume, int listenerCount,
                               const mMatrix4* listeners);
    // The data's rate times the scale, clamped to 100..200,000; set only when it changed.
    static void SetVoiceFrequency(eAudioChannel& channel, float frequencyScale);
    // Pan from the balance of the gains (clamped to the device's range) and the attenuation
    // -10,000 + 10,000 x level^0.1 of their sum times the volume.
    static void ApplyVolumeAndPan(IDirectSoundBuffer* buffer, float volume, const float gains[4]);
    // The per-frame service: the music streamer.
    static void Update();

    // The device values ApplyVolumeAndPan sets.
    static LONG ComputePan(const float gains[4]);
    static LONG ComputeAttenuation(float volume, const float gains[4]);
    static DWORD ComputeFrequency(DWORD rate, float frequencyScale);

private:
    static bool CreatePrimaryBuffer();

    static IDirectSound8* s_pDirectSound;
    static IDirectSoundBuffer* s_pPrimaryBuffer;
};
