/*
 * Guards the movie frame callback with one shared lock and turns the running clock into frame
 * times.
 */
#include "eengine/emovie/emovie.h"

#include "ccore/ccore.h"
#include "ccore/ccriticalsection.h"

namespace {

// Built on first use, so the lock is ready however early it is needed.
cCriticalSection& FrameSection() {
    static cCriticalSection s_section;
    return s_section;
}

}  // namespace

eMovie::FrameLock::FrameLock() { FrameSection().Enter(); }

eMovie::FrameLock::~FrameLock() { FrameSection().Leave(); }

eMovie::~eMovie() { Stop(); }

void eMovie::SetFrameCallback(FrameCallback callback) {
    FrameLock lock;
    s_pFrameCallback = callback;
}

// The callback runs with the lock held, so SetFrameCallback on another thread waits until it
// returns.
void eMovie::CallFrameCallback() {
    FrameLock lock;
    if (s_pFrameCallback) s_pFrameCallback();
}

cTime eMovie::GetFrameTime() {
    uint64_t now = cCore::GetTicks();
    if (m_nStart == 0) m_nStart = now;
    // In double precision: a float loses ticks of a long movie.
    double seconds = cCore::TicksToSeconds(now - m_nStart);
    int32_t total = static_cast<int32_t>(seconds * cTime::TICKS_PER_SECOND);
    // The step is the total minus what was already handed out, so rounding does not add up over
    // frames. The first call returns 0.
    int32_t delta = total - m_played.GetTicks();
    m_played += delta;
    return cTime(delta);
}

void eMovie::ResetFrameTime() {
    m_nStart = 0;
    m_played = cTime();
}
