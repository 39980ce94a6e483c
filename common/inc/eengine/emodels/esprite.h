#pragma once
// A screen image: a rectangle of one texture, cut out by texture coordinates and drawn as a flat
// quad through a sprite material in the screen's x-z plane (x right, z up, one unit per pixel of
// the virtual screen). Type "eSprite", "Sprite", id 61, folder "Sprites", extension "spr", flags 5.
// Its record is a version-4 block (3 and 4 read): the cObject part, the mode (32-bit), the size (two
// floats), the material's reference, the two texture-coordinate corners and the pivot (two floats
// each). Version 3 stores the corners in texels.
//
// The module's placement and transform helpers serve fonts, flares and the interface too. Every
// quad is drawn with its own transform times s_mScreenTransform.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector2.h"
#include "mmath/mvector4.h"

class eCamera;
class ePrimBuilder;
class eSpriteMtl;

class eSprite : public cObject {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 3;
    static constexpr const char* TYPE_DIRECTORY = "Sprites";
    static constexpr const char* TYPE_EXTENSION = "spr";
    static constexpr uint32_t TYPE_FLAGS = 5;
    // The render switch of sprites and fonts.
    static constexpr uint32_t RENDER_SPRITES = 0x1000;
    // Sizes, spans and tiles within this of 0 draw nothing.
    static constexpr float SIZE_EPSILON = 0.00001f;

    static cType* Type();

    explicit eSprite(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the mode, the material handle and the four vectors.
    eSprite& operator=(const eSprite& other);
    void CopyFrom(const cBase* source) override;
    // The cObject visit, then the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // (width, height) of the material's texture and true; (0, 0) and false without one.
    bool GetTextureSize(mVector2* out) const;
    // The corners in texels (rounded halves away from zero); as stored without a texture.
    void GetUVMinTexels(mVector2* out) const;
    void GetUVMaxTexels(mVector2* out) const;
    // Store texels over the texture size; nothing without a texture.
    void SetUVMinFromTexels(float x, float y);
    void SetUVMaxFromTexels(float x, float y);

    // The lower-left corner of a box of the size aligned in the rectangle (x, y, width, height; z
    // up) by alignment 1..9 (keypad reading order: 1 top-left, 5 centre, 9 bottom-right), plus the
    // offset. Alignment 0 and values above 9 give the offset alone. Without a rectangle it is the
    // screen centred on the origin: the orthographic camera's size, or the virtual screen's.
    static void AlignInRect(const eCamera* camera, uint32_t alignment, const mVector2& offset,
                            const mVector2& boxSize, mVector2* out, const mVector4* rect);
    // The transform of a box at the position (its lower-left corner) of the size: centred on the
    // box, turned by the angle (degrees) about the axis into the screen and scaled, about the box
    // centre plus the pivot when one is given.
    static void BuildTransform(const mVector2& position, const mVector2& size, float angle, float scale,
                               const mVector2* pivot, mMatrix4* out);

    // One quad of size x scale (the sprite's own size when null) centred on the transform's
    // origin; true when it was drawn. Nothing without the sprites' render switch, a material, a
    // size away from 0 or with alpha 0. The caller holds the device lock.
    bool Draw(eCamera* camera, const mMatrix4& transform, const mVector2* size, float alpha, float scale);
    // The same quad over a black copy 1.5 units right and down.
    bool DrawWithShadow(eCamera* camera, const mMatrix4& transform, const mVector2* size, float alpha,
                        float scale);
    // The image repeated over size x scale in tiles of the sprite's own size, the last row and
    // column cut; nothing as for Draw, without a texture or image span, or with more tiles than the
    // dynamic stream holds.
    bool DrawTiled(eCamera* camera, const mMatrix4& transform, const mVector2* size, float alpha,
                   float scale);

    // The cursor drawing of the input layer: the sprite of the handle centred on the point less its
    // pivot, at its own size; true when it drew.
    static bool DrawCursor(cHandle sprite, float x, float y);
    // Whether the handle resolves to a sprite.
    static bool IsSprite(cHandle sprite);
    // The drag box of the input layer: the sprite material of the handle selected and begun in
    // screen space with the colour, then count / 2 lines of white vertices in the screen's x-z
    // plane; false without such a material or room in the stream.
    static bool DrawScreenLines(cHandle material, uint32_t colour, const float (*points)[2], int count);

    int32_t m_nMode = 0;  // 0..2: corner mapping of the texture coordinates; others as 0
    cHandleT<eSpriteMtl> m_hMaterial;
    mVector2 m_vSize{32.0f, 32.0f};
    mVector2 m_vUVMin{0.0f, 0.0f};
    mVector2 m_vUVMax{1.0f, 1.0f};
    mVector2 m_vPivot{0.0f, 0.0f};

    // Post-multiplied into every sprite and font draw; the identity at start. The interface sets it.
    static mMatrix4 s_mScreenTransform;

private:
    struct Record;
    // Version 3 stored the corners in texels.
    void CornersFromTexels();
    // The material made current with the draw's matrix; null when nothing may be drawn.
    eSpriteMtl* BeginDraw(eCamera* camera, const mMatrix4& transform, const mVector2& size,
                          float alpha) const;
    void AddQuad(ePrimBuilder& builder, const mVector2& corner, const mVector2& size, uint32_t color) const;
};

// The group of eSprite: id 62, "SpriteGroup".
cGROUP_CLASS(eSpriteGroup, eSprite, 62);

// The start-up routine that hands the input layer its cursor drawing.
void eSpriteCursorRegister();
