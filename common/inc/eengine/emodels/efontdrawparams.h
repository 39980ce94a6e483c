#pragma once
// One request to eFont::Draw: what to measure or draw, how, and where. Built by the caller; the
// font writes the measured size and its per-page glyph counts back into it.

#include <cstdint>

#include "ccore/chandle.h"
#include "mmath/mcolor.h"
#include "mmath/mvector2.h"
#include "mmath/mvector4.h"

class eSprite;

// m_nFlags.
constexpr uint32_t EFDF_WRAP = 0x1;        // word wrap at m_fMaxWidth
constexpr uint32_t EFDF_SUBSTITUTE = 0x2;  // '^' takes the next number, '~' the next string
constexpr uint32_t EFDF_SHADOW = 0x4;      // a drop shadow 1.5 units right and down
constexpr uint32_t EFDF_ELLIPSIS = 0x8;    // cut with three dots where the text passes m_fMaxWidth
constexpr uint32_t EFDF_MEASURE = 0x10;    // measure into m_vSize, draw nothing
constexpr uint32_t EFDF_MASK = 0x20;       // every character shown as '*'
constexpr uint32_t EFDF_LITERAL = 0x40;    // spaces, tabs and line breaks drawn as characters, no breaks

class eFontDrawParams {
public:
    static constexpr int NUM_PAGES = 4;

    uint32_t m_nFlags = 0;
    const char16_t* m_pText = nullptr;  // zero-terminated; null draws nothing
    uint32_t m_nAlignment =
        7;  // 0 none, 1..9 keypad reading order; lines centred for 2, 5, 8, right for 3, 6, 9
    mColor m_cText{0xFFFFFFFFu};
    mColor m_cShadow{0xFF000000u};
    float m_fAlpha = 1.0f;
    float m_fScale = 1.0f;
    float m_fAngle = 0.0f;                        // degrees
    float m_fMaxWidth = 2048.0f;                  // screen units
    mVector4 m_vPadding{0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
    const float* m_pNumbers = nullptr;            // the values of '^'
    int32_t m_nNumbers = 0;
    const char16_t* const* m_pStrings = nullptr;  // the values of '~'; a null one expands to nothing
    int32_t m_nStrings = 0;
    int32_t m_nCaret = -1;  // character index of the caret; negative: none
    cHandleT<eSprite> m_hCaretSprite;
    mVector4 m_rect{0.0f, 0.0f, 0.0f, 0.0f};  // x, y (lower-left), width, height the box aligns in
    mVector2 m_vSize{0.0f, 0.0f};             // the box: input for drawing, output of measuring
    uint16_t m_nPageGlyphs[NUM_PAGES] = {};   // glyphs drawn per page, filled by the layout
};
