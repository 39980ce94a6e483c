#pragma once
// One glyph of a bitmap font: its cell in a page texture and its metrics, in texels. Stored as 13
// bytes: code (16-bit), x and y (16-bit words whose low 12 bits count), width, height, yOffset,
// xOffset, advance, spacing and page (a byte each).

#include <cstdint>

class cReadBlock;
class cWriteBlock;

struct eFontGlyph {
    static constexpr uint16_t CELL_MASK = 0x0FFF;
    static constexpr uint32_t STREAM_MIN_BYTES = 13;

    uint16_t m_nCode = 0;
    uint16_t m_nX = 0;  // left edge of the cell, 0..4095
    uint16_t m_nY = 0;  // top edge of the cell, 0..4095
    uint8_t m_nWidth = 0;
    uint8_t m_nHeight = 0;
    int8_t m_nYOffset = 0;  // from the pen's baseline up to the quad's lower edge
    int8_t m_nXOffset = 0;  // before the glyph, except at the start of a line
    uint8_t m_nAdvance = 0;
    int8_t m_nSpacing = 0;  // further advance after the glyph
    uint8_t m_nPage = 0;

    // x and y are written with their upper 4 bits clear and read as 0 there.
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};
