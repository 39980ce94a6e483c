// The device object of the DirectSound stand-in: cooperative level, buffer creation and duplicates.

#include <algorithm>

#include "dsinternal.h"
#include "dsound/dsoundplat.h"
#include "win32/winwindow.h"

namespace dsplat {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Opens a mixer, wraps it in a reference-counted device object and makes buffers on it after
// checking what the caller asks for. DirectSoundCreate8 comes first, then SetCooperativeLevel,
// without which CreateSoundBuffer refuses. The device and its buffers share ownership of the
// mixer, so a buffer goes on working after the device is released. The checks made here are what
// the buffer code relies on later: a known sample layout, a rate above zero and room for at least
// one frame. Result pointers are set to null before a call can fail.
HRESULT Injected(const char* name) { return Refuse(name, "failure injected", DSERR_GENERIC); }

// Accepts the layouts that the buffer's sample reading can decode, with a block size that fits
// them: 1 byte for 8-bit mono, 4 for 16-bit stereo. The lower bound on the rate also keeps the
// pitch from dividing by zero.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

class DirectSound final : public IDirectSound8 {
public:
    explicit DirectSound(std::shared_ptr<Mixer> mixer) : m_pMixer(std::move(mixer)) {}

    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override {
        // The count is kept in a local because it is returned after the object is deleted.
        const ULONG refs = --m_nRefs;
        if (refs == 0) {
            // The last reference to the mixer goes after the lock: its destructor joins the
            // feeding thread, which takes the lock.
            std::shared_ptr<Mixer> mixer = m_pMixer;
            Guard guard(GetLock());
            delete this;
        }
        return refs;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        if (TakeFailure("SetCooperativeLevel")) return Injected("SetCooperativeLevel");
        if (!IsWindow(window)) return Refuse("SetCooperativeLevel", "no live window", DSERR_INVALIDPARAM);
        // One exact level is expected, so other levels, 0 included, are refused and a level once
        // set cannot return to unset.
        if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)
            return Refuse("SetCooperativeLevel", "levels but DSSCL_NORMAL and DSSCL_PRIORITY",
                          DSERR_INVALIDPARAM);
        Guard guard(GetLock());
        // Kept on the mixer rather than here, because the primary buffer's SetFormat reads it
        // through the mixer it shares.
        m_pMixer->m_nLevel = level;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) override {
        if (buffer) *buffer = nullptr;
        if (TakeFailure("CreateSoundBuffer")) return Injected("CreateSoundBuffer");
        if (!desc || !buffer || outer || desc->dwSize != sizeof(DSBUFFERDESC))
            return Refuse("CreateSoundBuffer", "no description or result, an outer object or a wrong dwSize",
                          DSERR_INVALIDPARAM);
        Guard guard(GetLock());
        // The level starts at 0, and SetCooperativeLevel stores no zero, so this means it has not
        // yet succeeded.
        if (m_pMixer->m_nLevel == 0)
            return Refuse("CreateSoundBuffer", "no cooperative level set", DSERR_UNINITIALIZED);
        // DSBCAPS_CTRL3D counts as known because a primary buffer may carry it; secondary ones are
        // refused further down.
        const DWORD known = DSBCAPS_PRIMARYBUFFER | DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D |
                            DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                            DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_LOCDEFER;
        if (desc->dwFlags & ~known)
            return Refuse("CreateSoundBuffer", "unsupported flags", DSERR_INVALIDPARAM);
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer holds no bytes, so there is no size to give, and a format goes
            // through its SetFormat instead.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return Refuse("CreateSoundBuffer", "a primary buffer with a size or a format",
                              DSERR_INVALIDPARAM);
            *buffer = new Buffer(m_pMixer, desc->dwFlags, nullptr);
            return DS_OK;
        }
        if (desc->dwFlags & DSBCAPS_CTRL3D)
            return Refuse("CreateSoundBuffer", "3D secondary buffers", DSERR_UNSUPPORTED);
        if (!desc->lpwfxFormat || !IsPlayableFormat(*desc->lpwfxFormat))
            return Refuse("CreateSoundBuffer", "formats but PCM of 1 or 2 channels and 8 or 16 bits",
                          DSERR_BADFORMAT);
        // A buffer smaller than a frame would leave QueueChunk nothing to copy after it wraps.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign)
            return Refuse("CreateSoundBuffer", "a size outside 4..0x0FFFFFFF bytes", DSERR_INVALIDPARAM);
        auto bytes = std::make_shared<SoundBytes>();
        // Fills the buffer with silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit
        // ones, so playing it before a write makes no noise.
        bytes->m_data.assign(desc->dwBufferBytes, desc->lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0);
        bytes->m_format = *desc->lpwfxFormat;
        // Just the plain structure is copied, without extra format bytes after it, so GetFormat
        // must not announce such bytes.
        bytes->m_format.cbSize = 0;
        *buffer = new Buffer(m_pMixer, desc->dwFlags, std::move(bytes));
        return DS_OK;
    }

    // The duplicate shares the sample bytes, so a write through either buffer is heard in both,
    // while cursors and controls go their own ways.
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (duplicate) *duplicate = nullptr;
        if (TakeFailure("DuplicateSoundBuffer")) return Injected("DuplicateSoundBuffer");
        if (!original || !duplicate)
            return Refuse("DuplicateSoundBuffer", "no buffer or result", DSERR_INVALIDPARAM);
        Guard guard(GetLock());
        Buffer* from = static_cast<Buffer*>(original);
        // The copying constructor reads the format and creates a source, neither of which a
        // primary buffer has.
        if (from->IsPrimary()) return Refuse("DuplicateSoundBuffer", "the primary buffer", DSERR_INVALIDCALL);
        // The duplicate joins the original's mixer, so it would otherwise belong to a device other
        // than the one asked.
        if (from->GetMixer() != m_pMixer)
            return Refuse("DuplicateSoundBuffer", "a buffer of another device", DSERR_INVALIDPARAM);
        *duplicate = new Buffer(*from);
        return DS_OK;
    }

private:
    std::shared_ptr<Mixer> m_pMixer;
    // Starts at 1 for the caller of DirectSoundCreate8, who gives it up with Release.
    std::atomic<ULONG> m_nRefs{1};
};

}  // namespace

}  // namespace dsplat

using namespace dsplat;

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* sound, void* outer) {
    if (sound) *sound = nullptr;
    if (TakeFailure("DirectSoundCreate8")) return Injected("DirectSoundCreate8");
    if (device || !sound || outer)
        return Refuse("DirectSoundCreate8", "devices but the default, no result or an outer object",
                      DSERR_INVALIDPARAM);
    // The loopback choice is read once, as the device object is created.
    std::shared_ptr<Mixer> mixer = Mixer::Open(IsLoopbackChosen());
    if (!mixer) return Refuse("DirectSoundCreate8", "no OpenAL device", DSERR_NODRIVER);
    *sound = new DirectSound(std::move(mixer));
    return DS_OK;
}

BOOL PlatGetSoundBufferState(IDirectSoundBuffer* buffer, PLATSOUNDBUFFERSTATE* state) {
    if (!buffer || !state) return FALSE;
    // Held across both the search and the reading, so the buffer cannot be released in between.
    Guard guard(GetLock());
    for (Mixer* mixer : Mixer::All()) {
        // The pointer is looked up before it is cast and used, so one that no mixer holds gives
        // FALSE and leaves the state untouched.
        if (mixer->Holds(buffer)) {
            static_cast<Buffer*>(buffer)->GetState(state);
            return TRUE;
        }
    }
    return FALSE;
}
