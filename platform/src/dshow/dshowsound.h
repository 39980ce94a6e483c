#pragma once
// The graph's sound renderer: on a thread of its own it decodes the movie's sound and keeps a
// looping DirectSound buffer filled ahead of its play cursor, each sample placed for the moment the
// graph's reference clock (the performance counter) reaches its time. A device that falls behind
// or runs ahead of the clock by more than TOLERANCE frames is brought back by dropping samples or
// by silence, so the sound stays with the pictures.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dshow/dshow.h"
#include "dshowfile.h"

struct IDirectSound8;
struct IDirectSoundBuffer;
struct PlatRendererProgress;

class PlatMovieSound {
public:
    static constexpr int RATE = PlatMovieSoundFile::RATE;
    static constexpr int BUFFER_FRAMES = RATE;        // one second
    static constexpr int LEAD_FRAMES = RATE / 4;      // written ahead of the play cursor
    static constexpr int TOLERANCE = RATE * 8 / 100;  // 80 ms

    PlatMovieSound() = default;
    ~PlatMovieSound() { Stop(); }
    PlatMovieSound(const PlatMovieSound&) = delete;
    PlatMovieSound& operator=(const PlatMovieSound&) = delete;

    // Plays the file's sound from the clock's time base (100-ns units) at the volume. Without a
    // sound that decodes or a device the movie plays silent (logged).
    void Start(const std::string& path, REFERENCE_TIME base, LONG volume);
    // Ends the thread; the buffer and the device go with it.
    void Stop();
    // Hundredths of a decibel, -10000 to 0, for what plays from now on.
    void SetVolume(LONG volume);
    // True once the clock has passed the end of the sound, or when none plays.
    bool IsDone() const { return m_bDone.load(); }

private:
    void Run(std::string path);
    bool OpenDevice();
    void CloseDevice();
    // One pass: the buffer filled up to LEAD_FRAMES ahead of the play cursor; false when the
    // device fails.
    bool Fill(LONGLONG counter);
    // Frames played and frames the device has queued, tracked over the buffer's wraps.
    bool ReadCursors(int64_t* played, int64_t* queued);
    bool Write(const int16_t* samples, int frames);  // null: silence

    std::thread m_thread;
    std::shared_ptr<PlatRendererProgress> m_progress;
    std::atomic<bool> m_bDone{true};
    REFERENCE_TIME m_nBase = 0;

    std::mutex m_lock;  // the buffer against SetVolume
    LONG m_nVolume = 0;
    IDirectSound8* m_pSound = nullptr;
    IDirectSoundBuffer* m_pBuffer = nullptr;
    HWND m_hWindow = nullptr;

    // The thread's own.
    PlatMovieSoundFile m_file;
    std::vector<int16_t> m_scratch;
    DWORD m_nLastPlay = 0;   // the play cursor's byte offset last read
    int64_t m_nPlayed = 0;   // frames the device has played
    int64_t m_nWritten = 0;  // frames written into the buffer
    int64_t m_nNext = 0;     // the clock frame of the next sample of the file
    int64_t m_nEnd = -1;     // the clock frame after the last sample, once known
};
