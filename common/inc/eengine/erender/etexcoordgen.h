#pragma once
// Animates the texture coordinates of a material layer: a 4 x 4 texture matrix for a point in time,
// stepping through the cells of a flip-book sheet (frame mode) or scaling, rotating about the
// centre and scrolling by five waves (transform mode). Type "eTexCoordGen", "Texture Coordinate
// Generator", id 71, made by id; materials hold generators by value.
//
// Its record is a version-3 block (versions 2 and 3 read): mode, columns, rows, first and last
// frame, frame rate (a byte each), the five waves (scale U, scale V, scroll U, scroll V, rotation;
// each a 32-bit type and four floats), then the global-time flag (version 3; a version-2 record
// keeps the value it had). Columns and rows stored as 0 read as 1.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"
#include "mmath/mwave.h"

class mMatrix44;

class eTexCoordGen : public cBase {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t OLDEST = 2;
    static constexpr uint8_t MODE_FRAME = 0;
    static constexpr uint8_t MODE_TRANSFORM = 1;
    enum : int { WAVE_SCALEU, WAVE_SCALEV, WAVE_SCROLLU, WAVE_SCROLLV, WAVE_ROTATION, NUM_WAVES };

    // The five waves as one field of the record.
    struct Waves {
        mWave m_wave[NUM_WAVES];
        mWave& operator[](int i) { return m_wave[i]; }
        const mWave& operator[](int i) const { return m_wave[i]; }
        void Write(cWriteBlock& block) const;
        void Read(cReadBlock& block);
    };

    // The generators' shared clock; the map update advances it while the game runs.
    static inline cTime s_globalTime;

    static cType* Type();

    // Transform mode with scale waves of value 1 and the others 0; one cell; global time.
    explicit eTexCoordGen(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field.
    void CopyFrom(const cBase* source) override;

    // The texture matrix at the time (s_globalTime instead with m_bGlobalTime), rows 0 and 1 the U
    // and V axes and row 3 the translation. Another mode leaves out untouched. A frame range whose
    // last frame is below the first counts as one frame, no columns or rows as one, and a negative
    // time still gives a cell of the sheet.
    void Evaluate(cTime time, mMatrix44& out) const;

    uint8_t m_nMode = MODE_TRANSFORM;
    uint8_t m_nColumns = 1;
    uint8_t m_nRows = 1;
    uint8_t m_nFirstFrame = 0;
    uint8_t m_nLastFrame = 0;
    uint8_t m_nFrameRate = 1;
    bool m_bGlobalTime = true;
    Waves m_waves;

private:
    struct Record;
    void AtLeastOneCell();
    void EvaluateFrame(float seconds, mMatrix44& out) const;
    void EvaluateTransform(float seconds, mMatrix44& out) const;
};
