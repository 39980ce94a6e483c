#pragma once
// A level that moves toward a target: the envelopes of channels and the volume faders of groups.
// A fade time is the time a full swing takes (rising from 0, or falling from 1, to the target).

#include "ccore/ctime.h"

class cBitStreamWriter;
class cBitStreamReader;

class eAudioFader {
public:
    // At rest at level 1.
    eAudioFader() = default;

    // Aims at the target (clamped to 0..1) over the time; with time 0 the level is there at once
    // and the next Update reports the fade finished.
    void SetTarget(float target, cTime time);
    // Moves the level by dt; true on the update that reaches the target.
    bool Update(cTime dt);
    // At rest at the level.
    void SetLevel(float level);

    bool IsActive() const { return m_bActive; }
    float GetLevel() const { return m_fLevel; }
    float GetTarget() const { return m_fTarget; }
    cTime GetTime() const { return m_time; }

    // The active bit, level and target (short-form floats) and the time.
    void Write(cBitStreamWriter& stream) const;
    // The same; level and target from outside are clamped to 0..1 (NaN gives 0).
    void Read(cBitStreamReader& stream);

private:
    bool m_bActive = false;
    float m_fLevel = 1.0f;
    float m_fTarget = 1.0f;
    cTime m_time;  // positive while rising, negative while falling
};
