// The mixer under the DirectSound stand-in: an OpenAL Soft device with one context, fed from the
// buffers' bytes. The loopback device mixes only when a test asks; the default device is fed by a
// thread of the mixer every few milliseconds; when no device opens, a loopback device rendered in
// real time into nothing keeps the cursors moving.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dsinternal.h"
#include "dsound/dsoundplat.h"
#include "win32/windebug.h"

namespace dsplat {

namespace {

// The state that tests arm in advance and read back, one instance for all mixers. Arming a failure
// or a lock size works once, while the loopback choice stays until it is changed or reset.
struct Hooks {
    // One entry fails one call, so a name listed twice fails two.
    std::vector<std::string> m_failures;
    // The size of m_failures, readable without the lock: every buffer call asks whether it is to
    // fail, and almost always none is armed.
    std::atomic<size_t> m_nArmed{0};
    // Zero means no size is set.
    DWORD m_nLockSize = 0;
    bool m_bLoopback = false;
    bool m_bSilent = false;  // the newest device object found no sound device
    // Interleaved stereo, two values per frame: 441 frames are 882 entries.
    std::vector<int16_t> m_capture;
};

Hooks& GetHooks() {
    static Hooks s_hooks;
    return s_hooks;
}

// PlatFailNextSoundCall accepts these spellings only, compared with case; another name arms
// nothing and returns FALSE.
const char* const CALL_NAMES[] = {"DirectSoundCreate8",
                                  "SetCooperativeLevel",
                                  "CreateSoundBuffer",
                                  "DuplicateSoundBuffer",
                                  "SetFormat",
                                  "Play",
                                  "Stop",
                                  "Lock",
                                  "Unlock",
                                  "SetCurrentPosition",
                                  "GetCurrentPosition",
                                  "SetVolume",
                                  "SetPan",
                                  "SetFrequency",
                                  "GetFrequency",
                                  "GetFormat"};

// The mixer Use() switched to last, compared by address to skip a repeated switch.
Mixer* s_pCurrent = nullptr;

}  // namespace

// Recursive because locked code calls functions that lock again: Open holds it into
// StartSoundDump, and EndSoundDump holds it into PlatGetSoundCapture.
std::recursive_mutex& GetLock() {
    static std::recursive_mutex s_lock;
    return s_lock;
}

// Uses up the first entry equal to the name and leaves the rest. With Play, Lock, Play armed, one
// call for Play returns true and leaves Lock, Play and a count of 2.
bool TakeFailure(const char* name) {
    Hooks& hooks = GetHooks();
    if (hooks.m_nArmed.load(std::memory_order_acquire) == 0) return false;
    // The count was read before the lock, so another thread may have taken the entry since; the
    // search under the lock decides.
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    std::vector<std::string>& failures = hooks.m_failures;
    auto it = std::find(failures.begin(), failures.end(), name);
    if (it == failures.end()) return false;
    failures.erase(it);
    hooks.m_nArmed.store(failures.size(), std::memory_order_release);
    return true;
}

// Hands the result back so that a caller can log and return in one statement. Text past 255
// characters is cut.
HRESULT Refuse(const char* function, const char* what, HRESULT result) {
    char text[256];
    std::snprintf(text, sizeof(text), "%s: %s\n", function, what);
    OutputDebugStringA(text);
    return result;
}

// A dump path selects loopback too, because the dump is written from what Render captures.
bool IsLoopbackChosen() {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    return GetHooks().m_bLoopback || SoundDumpPath();
}

// Reading clears the size, so a test's setting serves one call. It takes no lock of its own; the
// caller has to hold GetLock().
DWORD TakeLockSize() {
    DWORD size = GetHooks().m_nLockSize;
    GetHooks().m_nLockSize = 0;
    return size;
}

// Runs under the lock its callers hold around Render. The capture grows until a test clears or
// resets it.
void AppendCapture(const int16_t* samples, UINT frames) {
    std::vector<int16_t>& capture = GetHooks().m_capture;
    capture.insert(capture.end(), samples, samples + frames * 2);
}

// Without a sound card the libraries under OpenAL print their own errors; the run says once, in
// its own log, that it is silent. OpenAL's level is left alone where the user set one.
void QuietSoundError(const char*, int, const char*, int, const char*, ...) {}

// Called just before alcOpenDevice, so that both settings stand when the device is probed. The
// last argument of setenv, 0, keeps a level the user has set.
void QuietSoundLibraries() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Kept loaded, so that OpenAL's own load of the library finds this instance and its handler.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    auto set = alsa ? reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")) : nullptr;
    if (set) set(&QuietSoundError);
}

// Raw pointers that own nothing: the shared pointer from Open owns the mixer, and the destructor
// takes its entry out under the lock.
std::vector<Mixer*>& Mixer::All() {
    static std::vector<Mixer*> s_mixers;
    return s_mixers;
}

// Only the two devices opened without the loopback request get a feeder thread; a requested
// loopback device moves when Render is called from outside. Null comes back when not even a
// loopback device opens.
std::shared_ptr<Mixer> Mixer::Open(bool loopback) {
    std::shared_ptr<Mixer> mixer(new Mixer());
    bool silent = false;
    if (loopback) {
        if (!mixer->OpenDevice(true)) return nullptr;
    } else if (mixer->OpenDevice(false)) {
        mixer->StartFeeding(false);
    } else {
        // No sound device: a silent one that still plays at the real rate.
        if (!mixer->OpenDevice(true)) return nullptr;
        // Cleared before the thread starts: this mixer renders itself, so the destructor must not
        // treat it as one with a dump to end.
        mixer->m_bLoopback = false;
        mixer->StartFeeding(true);
        silent = true;
    }
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    GetHooks().m_bSilent = silent;
    All().push_back(mixer.get());
    if (loopback) StartSoundDump(mixer.get());
    return mixer;
}

bool Mixer::OpenDevice(bool loopback) {
    if (loopback) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        // The comma drops the logged result and returns false.
        if (!open) return Refuse("DirectSoundCreate8", "OpenAL Soft has no loopback device", 0), false;
        m_pDevice = open(nullptr);
        m_pRender =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m_pDevice, "alcRenderSamplesSOFT"));
    } else {
        QuietSoundLibraries();
        m_pDevice = alcOpenDevice(nullptr);
    }
    if (!m_pDevice) return false;
    // No output limiter: its look-ahead would delay the mix against the cursors.
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_SHORT_SOFT,           ALC_FREQUENCY,   RATE,
                                         ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       0};
    // The loopback format is fixed to match m_scratch, 16-bit stereo at RATE; the default device
    // gets no attributes and picks its own.
    m_pContext = alcCreateContext(m_pDevice, loopback ? loopbackAttributes : nullptr);
    if (!m_pContext || (loopback && !m_pRender)) {
        Refuse("DirectSoundCreate8", "the OpenAL context could not be made", 0);
        if (m_pContext) alcDestroyContext(m_pContext);
        alcCloseDevice(m_pDevice);
        // The pointers are cleared because the object lives on: Open tries the silent device on
        // the same mixer, and the destructor would otherwise release them a second time.
        m_pContext = nullptr;
        m_pDevice = nullptr;
        return false;
    }
    m_bLoopback = loopback;
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    Use();
    return true;
}

// The order matters: the dump ends while the device still exists, the quit flag is set under the
// lock, the thread is joined, and only then do the context and device go.
Mixer::~Mixer() {
    if (m_bLoopback) EndSoundDump(this);
    {
        std::lock_guard<std::recursive_mutex> guard(GetLock());
        m_bQuit = true;
        m_wake.notify_all();
        std::vector<Mixer*>& all = All();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // Joined without the lock, since the feeder must take it again to leave its wait and see
    // m_bQuit; holding it here would deadlock.
    if (m_feeder.joinable()) m_feeder.join();
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    if (s_pCurrent == this) s_pCurrent = nullptr;
    alcMakeContextCurrent(nullptr);
    if (m_pContext) alcDestroyContext(m_pContext);
    if (m_pDevice) alcCloseDevice(m_pDevice);
}

// OpenAL's current context is process-wide while several mixers may live, so code that feeds or
// renders calls this first, under the lock.
void Mixer::Use() {
    if (s_pCurrent == this) return;
    alcMakeContextCurrent(m_pContext);
    s_pCurrent = this;
}

// The list does not own the buffer. It has to be removed before it is destroyed, or the next pass
// would feed a dead object.
void Mixer::Add(Buffer* buffer) { m_buffers.push_back(buffer); }

void Mixer::Remove(Buffer* buffer) {
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

// Compares addresses without following the argument, so a stale or null pointer just gives false.
// The cast matters because the interface may lie at another address than the Buffer itself.
bool Mixer::Holds(const void* buffer) const {
    for (const Buffer* b : m_buffers)
        if (static_cast<const IDirectSoundBuffer*>(b) == buffer) return true;
    return false;
}

// Works in slices of at most CHUNK_FRAMES: the buffers are fed for the slice, the device mixes it,
// then the buffers reclaim. Two and a half chunks take three passes, the last of half a chunk;
// zero frames do nothing. The caller holds the lock.
void Mixer::Render(UINT frames, bool capture) {
    Use();
    constexpr UINT SLICE = Buffer::CHUNK_FRAMES;
    m_scratch.resize(SLICE * 2);
    while (frames > 0) {
        const UINT n = std::min(frames, SLICE);
        for (Buffer* buffer : m_buffers) buffer->Feed(n);
        m_pRender(m_pDevice, m_scratch.data(), static_cast<ALCsizei>(n));
        if (capture) AppendCapture(m_scratch.data(), n);
        for (Buffer* buffer : m_buffers) buffer->Reclaim();
        frames -= n;
    }
}

void Mixer::StartFeeding(bool timed) {
    m_feeder = std::thread([this, timed] { FeedLoop(timed); });
}

// Holds the lock except while waiting, so feeding never overlaps other locked work. The timed form
// renders by elapsed time and carries the fraction: at 44,100 Hz, 10.5 ms owes 463.05 frames,
// renders 463 and keeps 0.05.
void Mixer::FeedLoop(bool timed) {
    using Clock = std::chrono::steady_clock;
    constexpr auto PERIOD = std::chrono::milliseconds(10);
    Clock::time_point last = Clock::now();
    double owed = 0.0;
    std::unique_lock<std::recursive_mutex> lock(GetLock());
    while (!m_bQuit) {
        m_wake.wait_for(lock, PERIOD);
        if (m_bQuit) break;
        Use();
        if (timed) {
            const Clock::time_point now = Clock::now();
            owed += std::chrono::duration<double>(now - last).count() * RATE;
            last = now;
            // At most one second per pass. The rest stays owed, so a stall of three seconds is
            // made up over the next passes.
            const UINT frames = static_cast<UINT>(std::min(owed, double(RATE)));
            owed -= frames;
            Render(frames, false);
        } else {
            // A hundredth of a second, the length of PERIOD; the real device does its own mixing.
            for (Buffer* buffer : m_buffers) buffer->Feed(RATE / 100);
        }
    }
}

}  // namespace dsplat

using namespace dsplat;

void PlatSetSoundLoopback(BOOL loopback) {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    GetHooks().m_bLoopback = loopback != FALSE;
}

// Mixers render in turn into one capture: with two loopback mixers, 100 frames append 200, one
// block after the other.
void PlatRenderSound(UINT frames) {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    for (Mixer* mixer : Mixer::All())
        if (mixer->IsLoopback()) mixer->Render(frames, true);
}

// The pointer leads into the vector itself, so a later capturing render, clear or reset can
// invalidate it.
const int16_t* PlatGetSoundCapture(UINT* frames) {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    const std::vector<int16_t>& capture = GetHooks().m_capture;
    if (frames) *frames = static_cast<UINT>(capture.size() / 2);
    return capture.data();
}

void PlatClearSoundCapture() {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    GetHooks().m_capture.clear();
}

BOOL PlatFailNextSoundCall(const char* name) {
    if (!name) return FALSE;
    for (const char* known : CALL_NAMES) {
        if (std::string(known) == name) {
            std::lock_guard<std::recursive_mutex> guard(GetLock());
            Hooks& hooks = GetHooks();
            hooks.m_failures.push_back(name);
            // Stored after the list has changed; the release pairs with the acquire in
            // TakeFailure.
            hooks.m_nArmed.store(hooks.m_failures.size(), std::memory_order_release);
            return TRUE;
        }
    }
    return FALSE;
}

void PlatFailNextCreateSoundBuffer() { PlatFailNextSoundCall("CreateSoundBuffer"); }

void PlatFailNextSoundBufferLock() { PlatFailNextSoundCall("Lock"); }

void PlatSetNextSoundLockSize(DWORD size) {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    GetHooks().m_nLockSize = size;
}

// m_bSilent stays, since it tells what the newest device found and is no test setting.
void PlatResetSoundHooks() {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    Hooks& hooks = GetHooks();
    hooks.m_failures.clear();
    hooks.m_nArmed.store(0, std::memory_order_release);
    hooks.m_nLockSize = 0;
    hooks.m_bLoopback = false;
    hooks.m_capture.clear();
}

BOOL PlatIsSoundSilent() {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    return GetHooks().m_bSilent ? TRUE : FALSE;
}

UINT PlatGetLiveSoundBuffers() { return Buffer::s_nLive.load(); }
