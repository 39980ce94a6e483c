/*
 * Plays a movie's sound through a looping DirectSound buffer, kept in step with the performance
 * counter. Start hands the file to a thread that opens it and the device, then repeats a pass:
 * read the play cursor, compare the position written next with the clock, and write samples, write
 * silence or drop samples. Positions are counted in frames that keep growing over the buffer's
 * wraps. The lock covers the buffer pointer and the volume, which SetVolume shares with the
 * thread; the cursor counts are the thread's own.
 */
#include "dshowsound.h"

#include <algorithm>
#include <cstring>

#include "dshowprogress.h"
#include "dsound/dsound.h"
#include "win32/windebug.h"
#include "win32/winwindow.h"

namespace {

constexpr DWORD FRAME_BYTES = PlatMovieSoundFile::CHANNELS * sizeof(int16_t);
constexpr DWORD BUFFER_BYTES = PlatMovieSound::BUFFER_FRAMES * FRAME_BYTES;
constexpr int CHUNK_FRAMES = 2048;
constexpr const char* WINDOW_CLASS = "PlatMovieSound";

void Log(const char* text) {
    std::string line = std::string("[dshow] ") + text + "\n";
    OutputDebugStringA(line.c_str());
}

LRESULT CALLBACK SoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The sound device wants a window for its cooperative level: the renderer has a hidden one.
HWND MakeWindow() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = SoundWindowProc;
        windowClass.lpszClassName = WINDOW_CLASS;
        RegisterClassA(&windowClass);
    });
    return CreateWindowExA(0, WINDOW_CLASS, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// The clock's time since the base, in frames of the sound.
int64_t ClockFrames(LONGLONG counter, REFERENCE_TIME base) {
    const LONGLONG units = PlatMovieUnits(counter) - base;
    // The product is taken in 128 bits, so a long run cannot overflow it; 5,000,000 units, half a
    // second, give RATE / 2 frames. Before the base the result is zero or negative.
    return static_cast<int64_t>(static_cast<__int128>(units) * PlatMovieSound::RATE / 10000000);
}

}  // namespace

void PlatMovieSound::Start(const std::string& path, REFERENCE_TIME base, LONG volume) {
    // A thread still running has to be joined first, since assigning to a joinable std::thread
    // ends the process. The progress is set before the new thread starts because Run reads it.
    Stop();
    m_nBase = base;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nVolume = volume;
    }
    m_bDone = false;
    m_progress = PlatAddRendererProgress();
    m_thread = std::thread(&PlatMovieSound::Run, this, path);
}

void PlatMovieSound::Stop() {
    PlatStopRendererThread(m_thread, m_progress);
    m_bDone = true;
}

void PlatMovieSound::SetVolume(LONG volume) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Kept even without a buffer: OpenDevice applies the stored value under the same lock, so a
    // volume set while the device is being opened is not lost.
    m_nVolume = volume;
    if (m_pBuffer) m_pBuffer->SetVolume(volume);
}

void PlatMovieSound::Run(std::string path) {
    bool ok = SUCCEEDED(m_file.Open(path));
    if (!ok) Log("the movie's sound cannot be decoded: it plays silent");
    ok = ok && OpenDevice();
    m_nLastPlay = 0;
    m_nPlayed = m_nWritten = 0;
    m_nNext = m_file.GetStartFrame();
    m_nEnd = -1;
    bool playing = false;
    PlatRendererProgress& progress = *m_progress;
    while (ok) {
        uint64_t asked;
        {
            // The asks are read before the work, so that Idle answers only those this pass has
            // served; one that comes during Fill waits for the next pass.
            std::lock_guard<std::mutex> guard(progress.lock);
            if (progress.bStop) break;
            asked = progress.nAsked;
        }
        const LONGLONG counter = PlatMovieCounter();
        // The first lead is written before the device starts, so it plays no silence first.
        ok = Fill(counter) && (playing || SUCCEEDED(m_pBuffer->Play(0, 0, DSBPLAY_LOOPING)));
        if (!ok) Log("the sound device failed: the movie's sound ends");
        playing = true;
        // Once the file has run out, sound in the buffer still has to play, so the thread goes on
        // until the clock passes the end frame.
        if (!ok || (m_nEnd >= 0 && ClockFrames(counter, m_nBase) >= m_nEnd)) break;
        std::unique_lock<std::mutex> held(progress.lock);
        if (progress.bStop) break;
        progress.Idle(held, counter, asked);
    }
    CloseDevice();
    // Set before Finish, so whoever is woken by the thread's end already finds IsDone true.
    m_bDone = true;
    progress.Finish();
}

bool PlatMovieSound::OpenDevice() {
    m_hWindow = MakeWindow();
    IDirectSound8* sound = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = PlatMovieSoundFile::CHANNELS;
    format.nSamplesPerSec = RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = FRAME_BYTES;
    format.nAvgBytesPerSec = RATE * FRAME_BYTES;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = BUFFER_BYTES;
    desc.lpwfxFormat = &format;
    bool ok = m_hWindow && SUCCEEDED(DirectSoundCreate8(nullptr, &sound, nullptr)) &&
              SUCCEEDED(sound->SetCooperativeLevel(m_hWindow, DSSCL_PRIORITY)) &&
              SUCCEEDED(sound->CreateSoundBuffer(&desc, &buffer, nullptr));
    // Whatever was created is stored even after a failure, so that CloseDevice can release it.
    std::lock_guard<std::mutex> guard(m_lock);
    m_pSound = sound;
    m_pBuffer = buffer;
    ok = ok && SUCCEEDED(buffer->SetVolume(m_nVolume));
    if (!ok) Log("no sound device: the movie plays silent");
    return ok;
}

void PlatMovieSound::CloseDevice() {
    IDirectSound8* sound;
    IDirectSoundBuffer* buffer;
    {
        // The pointers are cleared under the lock and released after it: SetVolume finds either a
        // live buffer or null.
        std::lock_guard<std::mutex> guard(m_lock);
        sound = m_pSound, buffer = m_pBuffer;
        m_pSound = nullptr, m_pBuffer = nullptr;
    }
    if (buffer) {
        buffer->Stop();
        buffer->Release();
    }
    if (sound) sound->Release();
    if (m_hWindow) DestroyWindow(m_hWindow);
    m_hWindow = nullptr;
}

bool PlatMovieSound::ReadCursors(int64_t* played, int64_t* queued) {
    DWORD play = 0, write = 0;
    if (FAILED(m_pBuffer->GetCurrentPosition(&play, &write))) return false;
    // The distance modulo the buffer covers a wrap: from 400 bytes before the end to byte 200 it
    // is 600 bytes. A whole extra turn is not seen, so the looks have to come less than a buffer
    // length, one second, apart.
    m_nPlayed += ((play + BUFFER_BYTES - m_nLastPlay) % BUFFER_BYTES) / FRAME_BYTES;
    m_nLastPlay = play;
    *played = m_nPlayed;
    *queued = m_nPlayed + ((write + BUFFER_BYTES - play) % BUFFER_BYTES) / FRAME_BYTES;
    return true;
}

bool PlatMovieSound::Fill(LONGLONG counter) {
    int64_t played = 0, queued = 0;
    if (!ReadCursors(&played, &queued)) return false;
    // The device took bytes not yet written (they played as whatever the buffer held), or the
    // cursor went round more than once between two looks: writing goes on behind what it took.
    if (m_nWritten < queued || m_nWritten > played + BUFFER_FRAMES) m_nWritten = queued;
    const int64_t clock = ClockFrames(counter, m_nBase);
    m_scratch.resize(size_t(CHUNK_FRAMES) * PlatMovieSoundFile::CHANNELS);
    while (m_nWritten < played + LEAD_FRAMES) {
        const int room = static_cast<int>(std::min<int64_t>(played + LEAD_FRAMES - m_nWritten, CHUNK_FRAMES));
        // The clock frame at which the device will play the position written next.
        const int64_t due = clock + (m_nWritten - played);
        bool ok = true;
        // After the last sample silence is written, or the looping buffer would play its old
        // contents again.
        if (m_nEnd >= 0) {
            ok = Write(nullptr, room);
        } else if (m_nNext > due + TOLERANCE) {
            ok = Write(nullptr, static_cast<int>(std::min<int64_t>(room, m_nNext - due)));
        } else {
            // Samples whose time has gone are dropped; the others are written.
            const bool late = m_nNext + TOLERANCE < due;
            // With the file at frame 1000 and due at 1000 + TOLERANCE + 500, TOLERANCE + 500
            // frames are read away, at most CHUNK_FRAMES a turn. They take no space in the buffer,
            // so room sets no limit here.
            const int want = late ? static_cast<int>(std::min<int64_t>(due - m_nNext, CHUNK_FRAMES)) : room;
            const int got = m_file.Read(m_scratch.data(), want);
            if (got < want) m_nEnd = m_nNext + got;
            if (!late && got > 0) ok = Write(m_scratch.data(), got);
            m_nNext += got;
        }
        if (!ok) return false;
    }
    return true;
}

bool PlatMovieSound::Write(const int16_t* samples, int frames) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // Totals map to the ring by the remainder: m_nWritten = BUFFER_FRAMES + 100 starts at frame
    // 100. A range that crosses the end comes back in two parts, so 2048 frames from 48 before the
    // end split into 48 and 2000.
    const DWORD offset = static_cast<DWORD>(m_nWritten % BUFFER_FRAMES) * FRAME_BYTES;
    const DWORD bytes = static_cast<DWORD>(frames) * FRAME_BYTES;
    if (FAILED(m_pBuffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0))) return false;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(samples);
    if (from) {
        std::memcpy(part1, from, bytes1);
        if (part2) std::memcpy(part2, from + bytes1, bytes2);
    } else {
        std::memset(part1, 0, bytes1);
        if (part2) std::memset(part2, 0, bytes2);
    }
    m_nWritten += frames;
    return SUCCEEDED(m_pBuffer->Unlock(part1, bytes1, part2, bytes2));
}
