#pragma once
// The cursor images of the mouse and the pads. Input sits below the sprites that draw them, so
// the sprite module installs its drawing here at start-up; until then no cursor draws or resolves
// and no drag box draws.

#include <cstdint>

#include "ccore/chandle.h"

class eInputCursor {
public:
    eInputCursor() = delete;

    // Draws the image of the handle centred on the point (screen units, z up) less its hotspot;
    // true when it drew.
    using DrawFunc = bool (*)(cHandle sprite, float x, float y);
    // Whether the handle names a cursor image.
    using ResolvesFunc = bool (*)(cHandle sprite);
    // Draws count / 2 lines between the points (screen units, z up) with the material of the
    // handle and the colour; true when it drew.
    using LinesFunc = bool (*)(cHandle material, uint32_t colour, const float (*points)[2], int count);

    // Both may be null (nothing draws or resolves).
    static void SetHooks(DrawFunc draw, ResolvesFunc resolves) {
        s_pDraw = draw;
        s_pResolves = resolves;
    }
    // May be null (no lines draw).
    static void SetLinesHook(LinesFunc lines) { s_pLines = lines; }
    static bool Draw(cHandle sprite, float x, float y) { return s_pDraw && s_pDraw(sprite, x, y); }
    static bool DrawLines(cHandle material, uint32_t colour, const float (*points)[2], int count) {
        return s_pLines && s_pLines(material, colour, points, count);
    }
    static bool Resolves(cHandle sprite) { return s_pResolves && s_pResolves(sprite); }

private:
    static inline DrawFunc s_pDraw = nullptr;
    static inline ResolvesFunc s_pResolves = nullptr;
    static inline LinesFunc s_pLines = nullptr;
};
