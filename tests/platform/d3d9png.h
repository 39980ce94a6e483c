#pragma once
// Test helpers: PNG files read and written as 8-bit RGB, and frames compared with golden images in
// the binary's KG_GOLDEN_DIR (KG_UPDATE_GOLDEN=1 rewrites them); a binary without golden images
// reads and writes PNG files only.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"

struct Png {
    UINT width = 0, height = 0;
    std::vector<BYTE> rgb;
};

inline bool ReadPng(const std::string& path, Png* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out->width = image.width;
    out->height = image.height;
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

inline bool WritePng(const std::string& path, const Png& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png.width;
    image.height = png.height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, png.rgb.data(), 0, nullptr) != 0;
}

// A8R8G8B8 pixels, row by row, as RGB.
inline Png PngOf(const std::vector<DWORD>& pixels, UINT width, UINT height) {
    Png png{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height * 3)};
    for (size_t i = 0; i < pixels.size() && i < static_cast<size_t>(width) * height; ++i) {
        png.rgb[i * 3 + 0] = static_cast<BYTE>(pixels[i] >> 16);
        png.rgb[i * 3 + 1] = static_cast<BYTE>(pixels[i] >> 8);
        png.rgb[i * 3 + 2] = static_cast<BYTE>(pixels[i]);
    }
    return png;
}

// Same size, and at most 0.5% of the pixels with a channel more than 3 away.
inline ::testing::AssertionResult ImagesMatch(const Png& actual, const Png& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << actual.width << " x " << actual.height << " is not "
                                             << expected.width << " x " << expected.height;
    size_t pixels = static_cast<size_t>(actual.width) * actual.height, off = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(actual.rgb[i * 3 + c] - expected.rgb[i * 3 + c]) > 3) {
                ++off;
                break;
            }
    if (off * 200 > pixels)
        return ::testing::AssertionFailure() << off << " of " << pixels << " pixels differ by more than 3";
    return ::testing::AssertionSuccess();
}

#if defined(KG_GOLDEN_DIR)
// Compares the image with KG_GOLDEN_DIR/<name>.png, or writes it there under KG_UPDATE_GOLDEN=1.
inline ::testing::AssertionResult MatchesGolden(const Png& actual, const char* name) {
    std::string path = std::string(KG_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("KG_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        if (!WritePng(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    Png expected;
    if (!ReadPng(path, &expected))
        return ::testing::AssertionFailure()
               << "no golden image " << path << " (KG_UPDATE_GOLDEN=1 makes it)";
    return ImagesMatch(actual, expected) << " against " << path;
}
#endif
