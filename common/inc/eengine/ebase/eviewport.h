#pragma once
// A screen rectangle in back-buffer pixels.

#include <cstdint>

struct eViewport {
    int32_t nX = 0;
    int32_t nY = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;

    bool operator==(const eViewport&) const = default;
};
