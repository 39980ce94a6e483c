#pragma once
// The DirectSound stand-in's insides: one mixer per device object over an OpenAL Soft device, and
// the buffers, each feeding its own OpenAL source in short chunks from its play cursor.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dsound/dsound.h"
#include "dsound/dsoundplat.h"

namespace dsplat {

class Mixer;

// Guards every object of the stand-in, the mixers and the OpenAL calls: the application's calls
// and a mixer's feeding thread take turns.
std::recursive_mutex& GetLock();
// True when a failure of the call was queued (and takes it).
bool TakeFailure(const char* name);
// Logs "function: what" and returns the result.
HRESULT Refuse(const char* function, const char* what, HRESULT result);
// True when PlatSetSoundLoopback chose the loopback device, or a sound dump is asked for.
bool IsLoopbackChosen();
// The file a test run's sound dump goes to (KG_SOUNDDUMP), or null.
const char* SoundDumpPath();
// Starts mixing the loopback mixer at each presented frame, for the dump.
void StartSoundDump(Mixer* mixer);
// Stops that and writes the capture so far to the dump's file.
void EndSoundDump(Mixer* mixer);
// The size the next Lock reports for its first part, taken; 0 when none was set.
DWORD TakeLockSize();
// Appends mixed frames to the capture.
void AppendCapture(const int16_t* samples, UINT frames);

class Buffer;

// The bytes of a secondary buffer and their format; duplicates share them.
struct SoundBytes {
    std::vector<uint8_t> m_data;
    WAVEFORMATEX m_format{};
};

class Mixer {
public:
    static constexpr int RATE = 44100;

    // Opens the loopback device, or the default device (a silent timed device when none opens);
    // null, logged, when OpenAL gives no device at all.
    static std::shared_ptr<Mixer> Open(bool loopback);
    ~Mixer();

    // Makes the mixer's context current for the calls that follow.
    void Use();
    bool IsLoopback() const { return m_bLoopback; }
    // Source frames each source keeps queued ahead of the frames about to be mixed.
    UINT GetLead() const { return m_bLoopback ? 512u : 4096u; }
    void Add(Buffer* buffer);
    void Remove(Buffer* buffer);
    bool Holds(const void* buffer) const;
    // Mixes the frames into the capture (loopback) or into nothing (the silent device).
    void Render(UINT frames, bool capture);
    // The device's cooperative level; 0 before SetCooperativeLevel.
    DWORD m_nLevel = 0;

    // Every mixer alive, for the loopback hooks.
    static std::vector<Mixer*>& All();

private:
    Mixer() = default;
    bool OpenDevice(bool loopback);
    void StartFeeding(bool timed);
    void FeedLoop(bool timed);

    ALCdevice* m_pDevice = nullptr;
    ALCcontext* m_pContext = nullptr;
    bool m_bLoopback = false;
    LPALCRENDERSAMPLESSOFT m_pRender = nullptr;
    std::vector<Buffer*> m_buffers;
    std::vector<int16_t> m_scratch;
    std::thread m_feeder;
    bool m_bQuit = false;
    std::condition_variable_any m_wake;
};

class Buffer final : public IDirectSoundBuffer {
public:
    static constexpr UINT CHUNK_FRAMES = 1024;

    // A primary buffer (bytes null) or a secondary one over the bytes.
    Buffer(std::shared_ptr<Mixer> mixer, DWORD flags, std::shared_ptr<SoundBytes> bytes);
    // A duplicate of the original: its bytes, flags and controls.
    Buffer(const Buffer& original);
    ~Buffer();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT SetFrequency(DWORD frequency) override;

    bool IsPrimary() const { return !m_pBytes; }
    const std::shared_ptr<Mixer>& GetMixer() const { return m_pMixer; }
    // Queues chunks so that the source holds the frames about to be mixed plus the mixer's lead.
    void Feed(UINT outFrames);
    // Takes back the chunks the source has played and moves the play cursor; a one-shot that has
    // played its last chunk stops.
    void Reclaim();
    void GetState(PLATSOUNDBUFFERSTATE* state);

    // Secondary buffers alive, duplicates included.
    static std::atomic<UINT> s_nLive;

private:
    struct Chunk {
        ALuint m_nBuffer;
        DWORD m_nStart;
        UINT m_nFrames;
    };

    void CreateSource();
    DWORD GetAlign() const { return m_pBytes->m_format.nBlockAlign; }
    DWORD GetSize() const { return static_cast<DWORD>(m_pBytes->m_data.size()); }
    DWORD GetRate() const { return m_pBytes->m_format.nSamplesPerSec; }
    // Frames queued and not yet played.
    UINT GetQueuedFrames();
    // Stops the source and drops every queued chunk; the feed starts again at the play cursor.
    void Flush();
    bool QueueChunk();
    void ApplyGain();
    void ApplyPitch();

    std::shared_ptr<Mixer> m_pMixer;
    std::shared_ptr<SoundBytes> m_pBytes;  // null for the primary buffer
    std::atomic<ULONG> m_nRefs{1};
    DWORD m_nFlags;
    LONG m_nVolume = 0;
    LONG m_nPan = 0;
    DWORD m_nFrequency = 0;  // 0: the format's rate
    bool m_bPlaying = false;
    bool m_bLooping = false;
    bool m_bEnded = false;
    DWORD m_nPlay = 0;
    DWORD m_nFeed = 0;
    ALuint m_nSource = 0;
    std::deque<Chunk> m_chunks;
    std::vector<ALuint> m_free;
    std::vector<int16_t> m_scratch;
};

}  // namespace dsplat
