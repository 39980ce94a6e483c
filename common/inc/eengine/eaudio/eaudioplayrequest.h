#pragma once
// What eAudio::Play starts: a sound data object on a channel of its group.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"

class eSound;
class eSoundData;

struct eAudioPlayRequest {
    cHandleT<eSoundData> m_hSoundData;
    eSound* m_pOwner = nullptr;  // the positional sound that owns the channel, or null
    cTime m_fadeIn;              // 0 starts at full level
    cTime m_start;               // offset into the sound
    bool m_b3D = false;
    float m_fFrequencyScale = 1.0f;
    int32_t m_nTag = -1;
};
