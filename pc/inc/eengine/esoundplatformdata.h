#pragma once
// The PC sample record of a sound data object: the DirectSound buffer holding its samples, their
// byte count and their format. Allocated in the sound data's pool; null while it has no buffer.

#include <cstdint>

#include "dsound/dsound.h"

struct eSoundPlatformData {
    IDirectSoundBuffer8* m_pBuffer;  // null after a failure
    uint32_t nBytes;
    void* m_pSamples;  // never set on this platform
    WAVEFORMATEX m_format;
};
