/*
 * Evaluates a function of time as a base plus an amplitude times a shape value, and saves and
 * loads its parameters. Constant types are answered before a cycle is computed, and a type number
 * out of range yields the base and an empty name.
 */
#include "mmath/mwave.h"

#include <cmath>

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "mmath/mscalar.h"

namespace {

// w(f) of the periodic shapes; f is the fractional cycle, in (-1, 1).
float Shape(uint32_t type, float f) {
    switch (type) {
        case mWave::WAVE_SIN:
            return mSin(f * 360.0f);
        case mWave::WAVE_TRI:
            // Runs from -1 at f = 0 up to 1 at f = 0.5, then down, passing 0 at f = 0.75.
            return f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f;
        case mWave::WAVE_SQR:
            return f < 0.5f ? 1.0f : -1.0f;
        case mWave::WAVE_SAW:
        case mWave::WAVE_INC:
            return f;
        case mWave::WAVE_INVSAW:
            return 1.0f - f;
        default:
            return 0.0f;
    }
}

}  // namespace

float mWave::Evaluate(float time) const {
    if (m_nType == WAVE_ONE) return m_fBase + m_fAmplitude;
    if (m_nType == WAVE_ZERO || m_nType >= WAVE_NUM_TYPES) return m_fBase;
    const float x = (time + m_fPhase) * m_fFrequency;
    // trunc rounds toward zero, so f keeps the sign of x: 2.75 gives 0.75 and -1.25 gives -0.25.
    const float f = x - std::trunc(x);
    return m_fBase + m_fAmplitude * Shape(m_nType, f);
}

const char* mWave::GetTypeName() const {
    // Indexed by m_nType, so the order must match the enum.
    static const char* const s_names[WAVE_NUM_TYPES] = {"Zero", "One", "Sin",    "Tri",
                                                        "Sqr",  "Saw", "InvSaw", "Inc"};
    return m_nType < WAVE_NUM_TYPES ? s_names[m_nType] : "";
}

void mWave::Write(cWriteBlock& block) const {
    block.WriteU32(m_nType);
    block.WriteFloat(m_fBase);
    block.WriteFloat(m_fAmplitude);
    block.WriteFloat(m_fPhase);
    block.WriteFloat(m_fFrequency);
}

void mWave::Read(cReadBlock& block) {
    m_nType = block.ReadU32();
    m_fBase = block.ReadFloat();
    m_fAmplitude = block.ReadFloat();
    m_fPhase = block.ReadFloat();
    m_fFrequency = block.ReadFloat();
}
