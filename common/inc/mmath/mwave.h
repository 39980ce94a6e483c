#pragma once
// Periodic waveform that animates material and texture-coordinate values:
// base + amplitude * shape((time + phase) * frequency). A 20-byte record
// embedded in its owner.

#include <cstdint>

class cReadBlock;
class cWriteBlock;

class mWave {
public:
    enum eType : uint32_t {
        WAVE_ZERO = 0,    // base alone
        WAVE_ONE = 1,     // base + amplitude
        WAVE_SIN = 2,     // sin of the cycle
        WAVE_TRI = 3,     // -1 up to 1 at half a cycle and back
        WAVE_SQR = 4,     // 1 for the first half cycle, else -1
        WAVE_SAW = 5,     // the fractional cycle
        WAVE_INVSAW = 6,  // 1 - the fractional cycle
        WAVE_INC = 7,     // the fractional cycle, as WAVE_SAW
        WAVE_NUM_TYPES = 8
    };

    float m_fBase;       // added to the wave
    float m_fAmplitude;  // scale of the wave
    float m_fPhase;      // added to the time before scaling
    float m_fFrequency;  // cycles per unit of time
    uint32_t m_nType;    // eType; any other value gives base

    // The waveform's value at time; for negative cycles the fraction is negative too.
    float Evaluate(float time) const;
    // "Zero", "One", "Sin", "Tri", "Sqr", "Saw", "InvSaw", "Inc"; "" for an unknown type.
    const char* GetTypeName() const;

    // In a block: the 32-bit type, then base, amplitude, phase and frequency.
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};

static_assert(sizeof(mWave) == 20, "20-byte record");
