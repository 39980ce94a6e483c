#pragma once
// Test hooks of the DirectSound stand-in: the loopback device and its capture, injected failures
// and the state of each buffer.

#include <cstdint>

#include "dsound/dsound.h"

// With TRUE, device objects created from now on mix into a loopback device (44,100 Hz stereo
// 16-bit) that renders only on PlatRenderSound; FALSE returns to the default device.
void PlatSetSoundLoopback(BOOL loopback);
// Mixes the frames on the loopback device: every playing buffer's cursor moves by exactly the frames
// (at its frequency), and the mix is appended to the capture. Nothing without a loopback device.
void PlatRenderSound(UINT frames);
// The capture so far: interleaved left and right samples, frames of them.
const int16_t* PlatGetSoundCapture(UINT* frames);
void PlatClearSoundCapture();
// TRUE when the newest device object found no sound device and plays into silence at the real rate.
BOOL PlatIsSoundSilent();

// The next call of that name fails with DSERR_GENERIC: "DirectSoundCreate8", "SetCooperativeLevel",
// "CreateSoundBuffer", "DuplicateSoundBuffer", "SetFormat", "Play", "Stop", "Lock", "Unlock",
// "SetCurrentPosition", "GetCurrentPosition", "SetVolume", "SetPan", "SetFrequency",
// "GetFrequency", "GetFormat". Several queue. False for another name.
BOOL PlatFailNextSoundCall(const char* name);
// The same for the two calls the sound loader makes.
void PlatFailNextCreateSoundBuffer();
void PlatFailNextSoundBufferLock();
// The next Lock reports this size for its first part (as a driver that locks less would).
void PlatSetNextSoundLockSize(DWORD size);
// Failures, lock size and the loopback choice back to their defaults; the capture is cleared.
void PlatResetSoundHooks();

// Secondary buffers alive now, duplicates included.
UINT PlatGetLiveSoundBuffers();

struct PLATSOUNDBUFFERSTATE {
    LONG volume;
    LONG pan;
    DWORD frequency;  // the set frequency, or the format's rate
    BOOL playing;
    BOOL looping;
    DWORD playCursor;
    DWORD bytes;
    DWORD flags;  // the creation flags
};
// The buffer's state; false for a buffer the stand-in does not know.
BOOL PlatGetSoundBufferState(IDirectSoundBuffer* buffer, PLATSOUNDBUFFERSTATE* state);
