/*
 * Turns an image into three pack files that refer to one another, and draws the demo content's
 * badge. The records are written from the referenced one up: the texture, the material holding it,
 * then the sprite holding the material, all owned by one writer until the function returns. A
 * failing step ends the chain, and the files written before it stay on disk.
 */
#include "espritewriter.h"

#include <algorithm>
#include <cmath>

#include "eengine/emodels/esprite.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "efontwriter.h"
#include "objectfilewriter.h"

#if !defined(KG_FINAL)
bool eWriteSpritePack(const std::string& folder, const eImageRGBA& image, const std::string& name,
                      uint32_t guidFirst, std::string* error) {
    cObjectFileWriter writer(folder, "SpriteWriterPack");
    eTextureMap* texture = writer.Make<eTextureMap>(cGUID(guidFirst, SPRITE_TEXTURE_GUID), name);
    texture->m_nFormat = eTexture::FORMAT_A8R8G8B8;
    texture->m_nAddressMode = 1;  // clamped
    texture->m_bMipMapped = false;
    if (!writer.WriteTexture(*texture, image, error)) return false;
    auto* material = writer.Make<eStandardSpriteMtl>(cGUID(guidFirst, SPRITE_MATERIAL_GUID), name);
    material->m_hTextures[0] = texture;
    if (!writer.Write(*material, error)) return false;
    eSprite* sprite = writer.Make<eSprite>(cGUID(guidFirst, SPRITE_GUID), name);
    sprite->m_hMaterial = material;
    sprite->m_vSize = mVector2(float(image.nWidth), float(image.nHeight));
    return writer.Write(*sprite, error);
}

eImageRGBA eDemoSpriteImage() {
    constexpr int SIZE = 64;
    eImageRGBA image(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Texel centres map into -1..1: x = 0 gives 0.5 / 64 * 2 - 1 = -0.984 and x = 63 gives
            // 0.984, so the disc is centred.
            const float dx = (float(x) + 0.5f) / SIZE * 2.0f - 1.0f,
                        dy = (float(y) + 0.5f) / SIZE * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A one-texel soft rim.
            const float inside = std::clamp((1.0f - r) * SIZE * 0.5f, 0.0f, 1.0f);
            // Held at 0 outside the disc, where 1 - r turns negative and would pull the byte below
            // 0: a corner texel, r about 1.39, becomes 64, 64, 255 with alpha 0.
            const float white = 1.0f - std::min(r, 1.0f);
            uint8_t* t = image.At(x, y);
            t[0] = t[1] = uint8_t(64.0f + 191.0f * white);
            t[2] = 255;
            t[3] = uint8_t(255.0f * inside + 0.5f);
        }
    return image;
}

bool eWriteDemoFontAndSprite(const std::string& folder, const char* ttfPath, std::string* error) {
    eBakedFont baked;
    return eBakeFont(ttfPath, 16, 32, 126, &baked, error) &&
           eWriteFontPack(folder, baked, "DemoFont", DEMO_FONT_GUID_FIRST, error) &&
           eWriteSpritePack(folder, eDemoSpriteImage(), "DemoSprite", DEMO_SPRITE_GUID_FIRST, error);
}
#endif
