/*
 * Moves a level between 0 and 1 towards a target in steps of the frame time. SetTarget stores the
 * time with a sign, negative for a fall, and Update reads the direction from it. Write and Read
 * keep that sign, so a fade can go on from halfway.
 */
#include "eengine/eaudio/eaudiofader.h"

#include "ccore/cbitstream.h"

namespace {

// The steps of a fade add up in single precision; a level this close has arrived.
constexpr float EPSILON = 1e-5f;

// NaN fails the first test and becomes 0.
float Clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

void eAudioFader::SetTarget(float target, cTime time) {
    m_fTarget = Clamp01(target);
    m_time = cTime(m_fTarget > m_fLevel ? time.GetTicks() : -time.GetTicks());
    m_bActive = true;
    // The fade stays active, so the next Update still reports the arrival once.
    if (time.GetTicks() == 0) m_fLevel = m_fTarget;
}

bool eAudioFader::Update(cTime dt) {
    if (!m_bActive) return false;
    const int32_t time = m_time.GetTicks();
    bool done = time == 0;
    if (!done) {
        // The time is that of a full rise from 0 or a full fall from 1, so a shorter way ends
        // sooner. Falling to 0.25 in 100 ticks, a step of 20 takes 0.75 x 0.2 = 0.15 off the
        // level.
        const float step = static_cast<float>(dt.GetTicks()) / static_cast<float>(time);
        if (time < 0) {
            m_fLevel += (1.0f - m_fTarget) * step;
            done = m_fLevel <= m_fTarget + EPSILON;
        } else {
            m_fLevel += m_fTarget * step;
            done = m_fLevel >= m_fTarget - EPSILON;
        }
    }
    if (done) {
        m_fLevel = m_fTarget;
        m_bActive = false;
    }
    return done;
}

void eAudioFader::SetLevel(float level) {
    m_fLevel = m_fTarget = Clamp01(level);
    m_time = cTime();
    m_bActive = false;
}

void eAudioFader::Write(cBitStreamWriter& stream) const {
    stream.TransferBool(m_bActive);
    stream.TransferFloat(m_fLevel, true);
    stream.TransferFloat(m_fTarget, true);
    stream.TransferS(m_time.GetTicks(), 32);
}

void eAudioFader::Read(cBitStreamReader& stream) {
    m_bActive = stream.ReadBool();
    m_fLevel = Clamp01(stream.ReadFloat(true));
    m_fTarget = Clamp01(stream.ReadFloat(true));
    m_time = cTime(stream.ReadS(32));
}
