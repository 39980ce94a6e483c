#pragma once
// The movie the game's movie loop drives: the platform player, the movie's own clock and the
// frame callback that draws the game's overlay into every presented frame.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/emovie/emovieplatform.h"

class eMovie {
public:
    using FrameCallback = void (*)();

    eMovie() = default;
    // Stops playback.
    ~eMovie();
    eMovie(const eMovie&) = delete;
    eMovie& operator=(const eMovie&) = delete;

    // True when the movie "Movies/<name>.wmv" plays.
    bool Start(const char* name) { return m_player.Start(name); }
    // False when no movie runs or it has ended; otherwise true and the time to advance this frame.
    bool Update(cTime* elapsed) { return m_player.Update(this, elapsed); }
    void Stop() { m_player.Stop(this); }
    static float GetVolume() { return eMoviePlatform::GetVolume(); }
    static void SetVolume(float volume) { eMoviePlatform::SetVolume(volume); }

    // Null switches it off. Under the frame lock: once it returns, no frame is drawing with the
    // callback it replaced.
    static void SetFrameCallback(FrameCallback callback);
    // The callback, when one is set (once for every presented frame), under the frame lock.
    static void CallFrameCallback();

    // The frame lock for one scope. The movie renderer's thread draws the frames and calls the
    // callback, which reads game state (input, dialogs) that the main thread's movie loop changes
    // meanwhile: the presenter holds this lock for a frame's whole scene, and the main thread holds
    // it while it changes what the callback reads. It comes before the video layer's device lock,
    // so a holder may use the device; it is recursive.
    class FrameLock {
    public:
        FrameLock();
        ~FrameLock();
        FrameLock(const FrameLock&) = delete;
        FrameLock& operator=(const FrameLock&) = delete;
    };

    // The time since the previous call on the performance counter, in ticks; 0 the first time.
    cTime GetFrameTime();
    // The clock starts again at the next call.
    void ResetFrameTime();

private:
    uint64_t m_nStart = 0;
    cTime m_played;
    eMoviePlatform m_player;
    static inline FrameCallback s_pFrameCallback = nullptr;
};
