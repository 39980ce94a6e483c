#pragma once
// Sprites as a pack loads them, beside the font writer's pack form: the image as a texture map, a
// standard sprite material textured with it and the eSprite record over the whole image, each in
// its own file named for its GUID. Also the demo content's font and sprite. A library for tests and
// demo content, never linked into the program.

#include <cstdint>
#include <string>

#include "etexturewriter.h"

#if !defined(KG_FINAL)
// GUIDs of the objects eWriteSpritePack writes, all (first, ...).
constexpr uint32_t SPRITE_GUID = 1;
constexpr uint32_t SPRITE_TEXTURE_GUID = 0x100;
constexpr uint32_t SPRITE_MATERIAL_GUID = 0x200;
// <folder>/Textures/<guid>.txr, <folder>/Materials/<guid>.mtl and <folder>/Sprites/<guid>.spr, all
// named name; the sprite's size is the image's in pixels. False with the reason in error.
bool eWriteSpritePack(const std::string& folder, const eImageRGBA& image, const std::string& name,
                      uint32_t guidFirst, std::string* error);

// The demo content's GUID words: its font (DejaVu Sans, 16 px, codes 32-126, the font writer's
// pack form) and its sprite (a 64 x 64 badge drawn by code).
constexpr uint32_t DEMO_FONT_GUID_FIRST = 0x44464E54;
constexpr uint32_t DEMO_SPRITE_GUID_FIRST = 0x44535052;
// The badge: a disc shading from white at its centre to blue at its rim, transparent outside.
eImageRGBA eDemoSpriteImage();
// The demo's font from the TrueType file and its sprite into the folder; false with the reason.
bool eWriteDemoFontAndSprite(const std::string& folder, const char* ttfPath, std::string* error);
#endif
