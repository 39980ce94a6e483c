#pragma once
// The engine's audio system: a fixed table of channels in four groups (streamed music, voice-over,
// 2D sounds, 3D sounds), each group with three volume faders. eAudio::Play starts a sound data
// object on a channel of its group; positional sounds in the world get 3D channels while they are
// audible; eAudio::Update runs once a frame. Main thread only; times are ticks of 1/600 s, levels
// 0..1. The platform layer (eAudioPlatform) calls Init and Shutdown.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eaudio/eaudioplayrequest.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class eAudioChannel;
class eAudioGroup;
class eSoundData;
class eWorld;
class mMatrix4;
class mVector3;

class eAudio {
public:
    static constexpr int MAX_GROUPS = 4;
    enum : int { GROUP_STREAMED, GROUP_VOICEOVER, GROUP_2D, GROUP_3D };
    // Audible sounds considered per frame, and the most channels a configuration may ask for.
    static constexpr int MAX_SOUNDS = 128;
    static constexpr int32_t STREAM_CROSSFADE_TICKS = 1800;
    static constexpr int32_t SMOOTH_TICKS = 75;

    // Builds the groups from the engine configuration's counts (2, 2, 4, 24 without one; negative
    // counts read as 0, a total above 128 is cut from the 3D group with a warning) and the channel
    // table; logs "eAudio: Initialized with %ixStreamed, %ixVO, %ix2D, %ix3D channels". False when
    // the table cannot be allocated.
    static bool Init(cTime endSlack);
    static void Shutdown();
    // The frame: audible sounds of the world get channels, groups and channels advance, then the
    // platform's service. No listeners: the identity listener.
    static void Update(cTime dt, int listenerCount, const mMatrix4* listeners, eWorld* world);

    // The channel index, or -1 ("eAudio: Playing invalid sound" for a handle that resolves to
    // nothing; no message for a full group or a reached instance limit).
    static int Play(const eAudioPlayRequest& request);
    static void StopChannel(int channel, cTime fadeTime);
    static void PauseChannel(int channel, cTime fadeTime);
    static void ResumeChannel(int channel, cTime fadeTime);
    static void SetChannelVolume(int channel, float volume, bool smooth);
    // Only for looping sounds: a one-shot with a non-zero offset is reported and left unchanged.
    static void SetChannelFrequencyOffset(int channel, float offset, bool smooth);
    static bool IsChannelInUse(int channel);
    // Of a channel in use, 0 otherwise.
    static float GetChannelLevel(int channel);
    static cTime GetChannelTime(int channel);
    static float GetChannelVolume(int channel);
    static float GetChannelFrequencyOffset(int channel);

    static void StopSoundData(const cHandleT<eSoundData>& data, cTime fadeTime);
    static void StopGroup(int group, cTime fadeTime);
    static void PauseGroup(int group, cTime fadeTime);
    static void ResumeGroup(int group, cTime fadeTime);
    // Every channel in use, at once.
    static void StopAll();
    // Nested: the first pauses every channel, the last matching resume resumes them.
    static void PauseAll();
    static void ResumeAll();
    // True from a first PauseAll until its matching ResumeAll.
    static bool IsPaused() { return s_nPauseCount > 0; }
    static void SetGroupFaderVolume(int group, int fader, float volume, cTime fadeTime);
    static float GetGroupVolume(int group, int fader);
    static float GetGroupLevel(int group);
    // Faders 1 and 2 of every group to 1.0 at once.
    static void ResetGroupFaders();
    // Stops every channel whose sound data or owner lies in the pool.
    static void OnPoolReset(cMemPool* pool, int flags);
    // Faders 1 and 2 of each group, then the 2D channels that have no owner.
    static void WriteState(cBitStreamWriter& stream);
    // Stops everything and plays the channels of the record again.
    static void ReadState(cBitStreamReader& stream);
    static void SetMasterVolume(float volume) { s_fMasterVolume = volume; }
    static float GetMasterVolume() { return s_fMasterVolume; }

    // Adds one listener's share to the four speaker gains of a sound at the local position (x right,
    // y front) with minimum and maximum distance.
    static void AccumulateSpeakerGains(const mVector3& local, float minDistance, float maxDistance,
                                       float gains[4]);
    // Rows 1,0,0 / 0,1,0 / 0,0,1 at the origin.
    static const mMatrix4& GetIdentityListener();
    static cTime GetEndSlack() { return s_endSlack; }
    static int GetChannelCount() { return s_nChannels; }
    // The channel (index checked by the caller), or null before Init.
    static eAudioChannel* GetChannel(int channel);
    static eAudioGroup& GetGroup(int group);

private:
    static bool CheckChannel(int channel);
    static bool CheckGroup(int group);
    static int ChooseChannel(int group, const eSoundData& data, const cHandleT<eSoundData>& handle);

    static eAudioChannel* s_pChannels;
    static int s_nChannels;
    static eAudioGroup s_groups[MAX_GROUPS];
    static int s_nStreamedSlot;
    static int s_nPauseCount;
    static float s_fMasterVolume;
    static cTime s_endSlack;
};
