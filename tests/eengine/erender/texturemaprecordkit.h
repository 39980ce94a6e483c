#pragma once
// Test helpers for texture maps: a texture-map record laid by hand, and counting bytes for its levels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexturemap.h"

// A texture-map record laid by hand.
struct cMapRecord {
    const char* name = "Rock";
    uint32_t textureVersion = 2;
    uint32_t mapVersion = 3;
    int8_t format = 1;
    uint8_t addressMode = 0;
    uint8_t filter = 1;
    int16_t width = 8;
    int16_t height = 8;
    bool mipMapped = true;
    uint8_t reserved = 7;
    uint32_t platformVersion = 1;  // 0: a block of version 0
    bool platformBlock = true;     // false: no block at all
    bool hasImage = true;
    uint32_t levels = 0;
    std::vector<uint8_t> bytes;  // every level's stored bytes, one after the other

    void Write(cFile& file) const {
        eTextureMap named;
        named.SetName(name);
        cWriteBlock map(file, mapVersion);
        {
            cWriteBlock texture(file, textureVersion);
            named.cObject::Write(file);
            texture.WriteU8(static_cast<uint8_t>(format));
            texture.WriteU8(addressMode);
            texture.WriteU8(filter);
            texture.WriteS16(width);
            texture.WriteS16(height);
            texture.End();
        }
        map.WriteBool(mipMapped);
        map.WriteU8(reserved);
        if (platformBlock) {
            cWriteBlock platform(file, platformVersion);
            platform.WriteBool(hasImage);
            if (hasImage) {
                platform.WriteU32(levels);
                platform.WriteRaw(static_cast<int>(bytes.size()), bytes.data());
            }
            platform.End();
        }
        map.End();
    }
};

// Bytes 1, 2, 3, ... (never 0, so that zero-filled ones show).
inline std::vector<uint8_t> cCountingBytes(size_t n, int start = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(1 + (start + i) % 255);
    return bytes;
}
