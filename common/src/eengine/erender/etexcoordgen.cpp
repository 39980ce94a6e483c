/*
 * Turns a time into a texture matrix, either by stepping through the cells of a frame grid or by
 * scaling, rotating and scrolling with waves. Evaluate chooses the clock and the mode, then hands
 * over to one of two helpers. The settings come from the record, which ends by correcting empty
 * grid counts.
 */
#include "eengine/erender/etexcoordgen.h"

#include <cmath>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "mmath/mmatrix44.h"
#include "mmath/mscalar.h"

cCLASS(
    eTexCoordGen, "Texture Coordinate Generator", 71,
    cRecord<eTexCoordGen, cBase, eTexCoordGen::VERSION, eTexCoordGen::OLDEST, cField<&eTexCoordGen::m_nMode>,
            cField<&eTexCoordGen::m_nColumns>, cField<&eTexCoordGen::m_nRows>,
            cField<&eTexCoordGen::m_nFirstFrame>, cField<&eTexCoordGen::m_nLastFrame>,
            cField<&eTexCoordGen::m_nFrameRate>, cField<&eTexCoordGen::m_waves>,
            cField<&eTexCoordGen::m_bGlobalTime, 3>, cOnRead<&eTexCoordGen::AtLeastOneCell>>);

void eTexCoordGen::Waves::Write(cWriteBlock& block) const {
    for (const mWave& wave : m_wave) wave.Write(block);
}

void eTexCoordGen::Waves::Read(cReadBlock& block) {
    for (mWave& wave : m_wave) wave.Read(block);
}

eTexCoordGen::eTexCoordGen(cBase* owner) : cBase(owner) {
    for (int i = 0; i < NUM_WAVES; ++i) {
        // This relies on the scale waves having the lowest indices: they start as one, while
        // scroll and rotation start as zero.
        const uint32_t type = i <= WAVE_SCALEV ? mWave::WAVE_ONE : mWave::WAVE_ZERO;
        m_waves[i] = mWave{0.0f, 1.0f, 0.0f, 1.0f, type};
    }
}

// Runs as the last step of a read, so a stored count of zero becomes a single column or row.
void eTexCoordGen::AtLeastOneCell() {
    if (m_nColumns == 0) m_nColumns = 1;
    if (m_nRows == 0) m_nRows = 1;
}

// In any mode other than these two, out keeps what the caller had in it.
void eTexCoordGen::Evaluate(cTime time, mMatrix44& out) const {
    const float seconds = (m_bGlobalTime ? s_globalTime : time).GetSeconds();
    if (m_nMode == MODE_FRAME) {
        EvaluateFrame(seconds, out);
    } else if (m_nMode == MODE_TRANSFORM) {
        EvaluateTransform(seconds, out);
    }
}

void eTexCoordGen::EvaluateFrame(float seconds, mMatrix44& out) const {
    // A copy or a setter may leave counts the read would have fixed; they count as one.
    const int columns = m_nColumns ? m_nColumns : 1;
    const int rows = m_nRows ? m_nRows : 1;
    int count = int(m_nLastFrame) - int(m_nFirstFrame) + 1;
    // A last frame before the first one is treated as a single frame, which also keeps the modulo
    // below from dividing by zero.
    if (count <= 0) count = 1;
    const int frame = static_cast<int>(seconds * static_cast<float>(m_nFrameRate));
    int step = frame % count;
    // The C++ remainder keeps the sign of a negative time; with four frames, -1 becomes 3, so the
    // animation also wraps backwards.
    if (step < 0) step += count;
    // Cells are numbered row by row. With 4 columns, 2 rows, frames 2 to 5 and a rate of 8, a time
    // of 0.75 gives frame 6, step 2 and cell 4, which is column 0 of row 1 and an offset of (0,
    // 0.5).
    const int cell = (step + m_nFirstFrame) % (columns * rows);
    const float du = static_cast<float>(1.0 / columns), dv = static_cast<float>(1.0 / rows);
    out[0].Set(du, 0.0f, 0.0f, 0.0f);
    out[1].Set(0.0f, dv, 0.0f, 0.0f);
    out[2].Set(0.0f, 0.0f, 0.0f, 0.0f);
    out[3].Set(du * static_cast<float>(cell % columns), dv * static_cast<float>(cell / columns), 1.0f, 1.0f);
}

void eTexCoordGen::EvaluateTransform(float seconds, mMatrix44& out) const {
    const float su = m_waves[WAVE_SCALEU].Evaluate(seconds);
    const float sv = m_waves[WAVE_SCALEV].Evaluate(seconds);
    const float ou = m_waves[WAVE_SCROLLU].Evaluate(seconds);
    const float ov = m_waves[WAVE_SCROLLV].Evaluate(seconds);
    // The wave counts whole turns, so a value of 0.25 gives an angle of 90.
    const float angle = m_waves[WAVE_ROTATION].Evaluate(seconds) * 360.0f;
    float s = 0.0f, c = 1.0f;
    if (angle != 0.0f) mSinCos(angle, s, c);
    // The centre (0.5, 0.5) stays where it is under scale and rotation, then moves by the scroll.
    const float cx = -0.5f * su, cy = -0.5f * sv;
    // With both scales 2 and no rotation or scroll, tx is -1 + 0.5 = -0.5, so u = 0.5 maps to 0.5
    // * 2 - 0.5 = 0.5.
    const float tx = cx * c - cy * s + ou + 0.5f;
    const float ty = cx * s + cy * c + ov + 0.5f;
    out[0].Set(c * su, s * su, 0.0f, 0.0f);
    out[1].Set(-s * sv, c * sv, 0.0f, 0.0f);
    out[2].Set(0.0f, 0.0f, 0.0f, 0.0f);
    out[3].Set(tx, ty, 1.0f, 1.0f);
}
