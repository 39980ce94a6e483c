/*
 * Gives a range of channels a common volume and finds a free one among them.
 */
#include "eengine/eaudio/eaudiogroup.h"

#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudiochannel.h"

int eAudioGroup::FindFreeChannel(int limit, const cHandleT<eSoundData>& data) const {
    int found = -1;
    if (limit <= 0) {
        for (int i = m_nFirstChannel; i <= m_nLastChannel; ++i)
            if (!eAudio::GetChannel(i)->IsInUse()) return i;
        return -1;
    }
    int playing = 0;
    // The walk goes on past a free channel because it must count those playing the same data.
    // Going down leaves the lowest free index in found, the one the loop without a limit picks.
    // With a limit of 2, two such channels give -1.
    for (int i = m_nLastChannel; i >= m_nFirstChannel; --i) {
        const eAudioChannel& channel = *eAudio::GetChannel(i);
        if (!channel.IsInUse()) {
            found = i;
        } else if (channel.m_hSoundData == data && ++playing >= limit) {
            return -1;
        }
    }
    return found;
}

void eAudioGroup::Update(cTime dt, float masterVolume, int listenerCount, const mMatrix4* listeners) {
    // The faders move first, so the channels get this frame's level.
    for (eAudioFader& fader : m_faders) fader.Update(dt);
    const float volume = GetLevel() * masterVolume;
    for (int i = m_nFirstChannel; i <= m_nLastChannel; ++i)
        eAudio::GetChannel(i)->Update(dt, volume, listenerCount, listeners);
}

float eAudioGroup::GetLevel() const {
    return m_faders[0].GetLevel() * m_faders[1].GetLevel() * m_faders[2].GetLevel();
}
