#pragma once
// The PC sample record of a sound data object: the DirectSound buffer holding its samples, their
// byte count and their format. Allocated in the sound data's pool; null while it has no buffer.
//
// The platform block it is read from (version 1; any version but 0 reads the same): has-data
// (bool; nothing follows when false), the format as stored on disk (18 bytes: tag, channels, rate,
// average bytes per second, block align, bits per sample, extra size; little-endian), the byte
// count (u32) and that many bytes of PCM samples.

#include <cstdint>

#include "dsound/dsound.h"

struct eSoundPlatformData {
    IDirectSoundBuffer8* m_pBuffer;  // null after a failure
    uint32_t nBytes;
    void* m_pSamples;  // never set on this platform
    WAVEFORMATEX m_format;
};
