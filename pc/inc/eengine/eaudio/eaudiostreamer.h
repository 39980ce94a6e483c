#pragma once
// Streams long pieces of music from RIFF wave files (".mus") through a worker thread into one of
// two looping DirectSound buffers of two halves each: the worker fills one half per run while the
// other plays, and a new piece starts on the other buffer so that it can cross-fade with the old.
// The main thread hands work over only while the worker is not running, with no lock: the
// thread's running flag is the hand-off.

#include <atomic>
#include <cstdint>

#include "ccore/cthread.h"
#include "dsound/dsound.h"
#include "eengine/eaudio/ewavefile.h"

class eAudioStreamer : public cThread {
public:
    // Bytes of one half: 2 seconds of stereo, 4 of mono.
    static constexpr int32_t EAUDIOSTREAMBUFFERSIZE = 352800;
    static constexpr int32_t NAME_SIZE = 256;

    // The one streamer, made on first use.
    static eAudioStreamer* Get();

    eAudioStreamer();
    ~eAudioStreamer() override;

    // Creates both buffers as mono stream buffers; true.
    bool Init();
    // Asks for the file from the start byte; the buffer that will play it (the other one), or null
    // when the file does not open or is not 16-bit music of 1 or 2 channels.
    IDirectSoundBuffer* Open(const char* name, int32_t startByte, bool loop);
    // A channel gives its stream buffer back.
    void ReleaseBuffer(IDirectSoundBuffer* pDSBuffer);
    bool IsStreamed(const IDirectSoundBuffer* buffer) const;
    // The main thread's service: closing, switching tracks and scheduling fills.
    void Update();
    // One half fill, on the worker.
    void Execute() override;
    // Waits for the worker, closes the file and releases both buffers.
    void Shutdown();

    // The buffer streaming now, and how many halves were filled since it started.
    IDirectSoundBuffer* GetCurrentBuffer() const { return m_apBuffers[m_nCurrentBuffer]; }
    int GetFillCount() const { return m_nFills; }

private:
    IDirectSoundBuffer* CreateStreamBuffer(int channels);
    bool PrepareBuffer(int index, int channels);
    void CloseFile();
    // True when it started the new piece's first fill.
    bool SwitchTrack();
    void Service();
    void StartFill(int half);
    uint8_t* LockHalf();

    char m_szPendingName[NAME_SIZE] = {};
    bool m_bPendingLoop = false;
    int32_t m_nPendingStart = 0;
    eWaveFile m_wave;
    int32_t m_nDataSize = 0;
    int32_t m_nReadPos = 0;
    int32_t m_nFills = 0;
    int32_t m_nHalfSize = EAUDIOSTREAMBUFFERSIZE;
    bool m_bReady = false;
    bool m_bSwitchRequested = false;
    std::atomic<bool> m_bCloseRequested{false};
    bool m_bLoop = false;
    int32_t m_nStart = 0;
    char m_szCurrentName[NAME_SIZE] = {};
    int m_nCurrentBuffer = 1;
    IDirectSoundBuffer* m_apBuffers[2] = {};
    int m_nFillHalf = 0;
    void* m_apLocked[2] = {};
    int m_nScheduledHalf = 0;
    bool m_bStarted = false;  // the current buffer plays
};
