#pragma once
// A range of the channel table with three volume faders; the group volume is their product.

#include "ccore/chandle.h"
#include "eengine/eaudio/eaudiofader.h"

class eSoundData;
class mMatrix4;

class eAudioGroup {
public:
    static constexpr int MAX_FADERS = 3;

    // The lowest channel of the group not in use, or -1; with a limit above 0 also -1 once that
    // many channels of the group play the data.
    int FindFreeChannel(int limit, const cHandleT<eSoundData>& data) const;
    // Advances the faders and updates each channel with the group volume times the master volume.
    void Update(cTime dt, float masterVolume, int listenerCount, const mMatrix4* listeners);
    // The product of the three fader levels.
    float GetLevel() const;
    int GetCount() const { return m_nLastChannel - m_nFirstChannel + 1; }

    int m_nFirstChannel = 0;
    int m_nLastChannel = -1;
    eAudioFader m_faders[MAX_FADERS];
};
