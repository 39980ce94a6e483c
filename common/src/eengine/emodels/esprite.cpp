/*
 * Draws textured rectangles, plain, with a drop shadow or tiled, and supplies the drawing
 * functions of the input cursor. Sprites lie in the x-z plane, centred on the origin of the
 * transform they are given, which BuildTransform can make from a corner and a size. The sprite
 * draws pass through BeginDraw, which checks visibility and selects the material, then fill an
 * ePrimBuilder and draw it. Texture corners are kept as fractions, with texel conversions that
 * need the material's first texture.
 */
#include "eengine/emodels/esprite.h"

#include <cmath>
#include <cstdint>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/einput/einputcursor.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mcolor.h"
#include "mmath/mscalar.h"

// CornersFromTexels stands after the material and both corners because it uses all three.
cCLASS_NOCOPY(eSprite, "Sprite", 61,
              cRecord<eSprite, cObject, eSprite::VERSION, eSprite::OLDEST, cField<&eSprite::m_nMode>,
                      cField<&eSprite::m_vSize>, cField<&eSprite::m_hMaterial>, cField<&eSprite::m_vUVMin>,
                      cField<&eSprite::m_vUVMax>, cOnRead<&eSprite::CornersFromTexels, 3, 3>,
                      cField<&eSprite::m_vPivot>>);
cCLASS_FOREACH(eSprite);
cCLASS_STARTUP(eSpriteGroup);

// Shared by all sprites and applied after a sprite's own transform; identity leaves that transform
// as it is.
mMatrix4 eSprite::s_mScreenTransform = mMatrix4::Identity();

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t BLACK = 0xFF000000u;
constexpr float SHADOW_OFFSET = 1.5f;

// Lower-left, lower-right, upper-left and upper-right texture coordinates of a mode, as indices into
// (uMin, vMin, uMax, vMax): u index then v index.
constexpr int MODE_CORNERS[3][4][2] = {
    {{0, 3}, {2, 3}, {0, 1}, {2, 1}},
    {{2, 3}, {2, 1}, {0, 3}, {0, 1}},
    {{0, 1}, {0, 3}, {2, 1}, {2, 3}},
};

bool SizeDraws(const mVector2& size) {
    return !mApproxZero(size.x, eSprite::SIZE_EPSILON) && !mApproxZero(size.y, eSprite::SIZE_EPSILON);
}

}  // namespace

void eSprite::CopyFrom(const cBase* source) {
    if (const eSprite* from = DynamicCast<eSprite>(source)) *this = *from;
}

eSprite& eSprite::operator=(const eSprite& other) {
    if (this == &other) return *this;
    cObject::CopyFrom(&other);
    m_nMode = other.m_nMode;
    m_hMaterial = other.m_hMaterial;
    m_vSize = other.m_vSize;
    m_vUVMin = other.m_vUVMin;
    m_vUVMax = other.m_vUVMax;
    m_vPivot = other.m_vPivot;
    return *this;
}

// out is written in both cases: without a material or first texture it becomes (0, 0) and the
// result is false.
bool eSprite::GetTextureSize(mVector2* out) const {
    const eSpriteMtl* material = m_hMaterial.Get();
    const eTexture* texture = material ? material->m_hTextures[0].Get() : nullptr;
    if (!texture) {
        out->Set(0.0f, 0.0f);
        return false;
    }
    out->Set(static_cast<float>(texture->m_nWidth), static_cast<float>(texture->m_nHeight));
    return true;
}

// Turns the fraction back into whole texels, for example 0.25 of a 256-wide texture into 64;
// rounding removes the error left by the division. Without a texture the fraction itself is
// returned.
void eSprite::GetUVMinTexels(mVector2* out) const {
    mVector2 size;
    if (!GetTextureSize(&size)) {
        *out = m_vUVMin;
        return;
    }
    out->Set(static_cast<float>(mRoundToInt(m_vUVMin.x * size.x)),
             static_cast<float>(mRoundToInt(m_vUVMin.y * size.y)));
}

void eSprite::GetUVMaxTexels(mVector2* out) const {
    mVector2 size;
    if (!GetTextureSize(&size)) {
        *out = m_vUVMax;
        return;
    }
    out->Set(static_cast<float>(mRoundToInt(m_vUVMax.x * size.x)),
             static_cast<float>(mRoundToInt(m_vUVMax.y * size.y)));
}

void eSprite::SetUVMinFromTexels(float x, float y) {
    mVector2 size;
    if (GetTextureSize(&size) && size.x != 0.0f && size.y != 0.0f) m_vUVMin.Set(x / size.x, y / size.y);
}

void eSprite::SetUVMaxFromTexels(float x, float y) {
    mVector2 size;
    if (GetTextureSize(&size) && size.x != 0.0f && size.y != 0.0f) m_vUVMax.Set(x / size.x, y / size.y);
}

// Takes corners that were read as texel counts and makes them fractions: 64 on a 256-wide texture
// becomes 0.25. Without a texture the values stay as read.
void eSprite::CornersFromTexels() {
    const mVector2 texelMin = m_vUVMin, texelMax = m_vUVMax;
    SetUVMinFromTexels(texelMin.x, texelMin.y);
    SetUVMaxFromTexels(texelMax.x, texelMax.y);
}

void eSprite::AlignInRect(const eCamera* camera, uint32_t alignment, const mVector2& offset,
                          const mVector2& boxSize, mVector2* out, const mVector4* rect) {
    // Alignments 1 to 9 number the grid cells from top left to bottom right; other values return
    // the bare offset.
    if (alignment == 0 || alignment > 9) {
        *out = offset;
        return;
    }
    mVector4 area;
    if (rect) {
        area = *rect;
    } else {
        float width, height;
        if (camera && camera->GetFrustum().IsOrtho()) {
            camera->GetFrustum().GetSize(width, height);
        } else {
            int w = 0, h = 0;
            eVideo::GetVirtualScreenSize(&w, &h);
            width = static_cast<float>(w);
            height = static_cast<float>(h);
        }
        area.Set(-width / 2.0f, -height / 2.0f, width, height);
    }
    // Columns left, centre, right; rows top, middle, bottom.
    const int column = static_cast<int>((alignment - 1) % 3), row = static_cast<int>((alignment - 1) / 3);
    // Alignment 6 is column 2, row 1: in an 800 by 600 area centred on the origin, a 100 by 50 box
    // lands at x = -400 + 800 - 100 = 300 and y = -300 + 275 = -25. y grows upwards and the result
    // is the box's lower-left corner.
    const float xs[3] = {area.x, area.x + (area.z - boxSize.x) / 2.0f, area.x + area.z - boxSize.x};
    const float ys[3] = {area.y + area.w - boxSize.y, area.y + (area.w - boxSize.y) / 2.0f, area.y};
    out->Set(xs[column] + offset.x, ys[row] + offset.y);
}

// position is the lower-left corner, while the resulting transform is centred on the box, as the
// draw methods expect. pivot is an offset from that centre; a null or zero pivot turns the box
// about its centre.
void eSprite::BuildTransform(const mVector2& position, const mVector2& size, float angle, float scale,
                             const mVector2* pivot, mMatrix4* out) {
    const mVector3 centre(position.x + size.x / 2.0f, 0.0f, position.y + size.y / 2.0f);
    mMatrix4 turn = mMatrix4::Identity();
    if (angle != 0.0f) turn.SetHeadingPitchRoll(0.0f, 0.0f, angle);
    if (!pivot || (pivot->x == 0.0f && pivot->y == 0.0f)) {
        *out = turn;
        out->ScaleRows(mVector3(scale, scale, scale));
        out->m_pos = centre;
        return;
    }
    // T(-p) x S x R' with R' = R at c + p: the box scales and turns about c + p.
    mMatrix4 shift = mMatrix4::Identity();
    shift.m_pos = mVector3(-pivot->x, 0.0f, -pivot->y);
    mMatrix4 scaled = mMatrix4::Identity();
    scaled.ScaleRows(mVector3(scale, scale, scale));
    turn.m_pos = mVector3(centre.x + pivot->x, 0.0f, centre.z + pivot->y);
    // With p = (10, 0) and c = (50, 50), the point (10, 0) moves to the origin, stays there under
    // scale and turn, and ends at (60, 50).
    mMatrix4 shiftScaled;
    shiftScaled.Multiply(shift, scaled);
    out->Multiply(shiftScaled, turn);
}

// Returns null when nothing is to be drawn, and callers then stop before building vertices. The
// size tested is the unscaled one.
eSpriteMtl* eSprite::BeginDraw(eCamera* camera, const mMatrix4& transform, const mVector2& size,
                               float alpha) const {
    if ((eCameraBins::GetRenderFlags() & RENDER_SPRITES) == 0 || alpha == 0.0f || !SizeDraws(size))
        return nullptr;
    eSpriteMtl* material = m_hMaterial.Get();
    if (!material) return nullptr;
    mMatrix4 world;
    world.Multiply(transform, s_mScreenTransform);
    material->Select(camera, nullptr);
    material->BeginSprite(camera, world, mColor(WHITE), alpha);
    return material;
}

void eSprite::AddQuad(ePrimBuilder& builder, const mVector2& corner, const mVector2& size,
                      uint32_t color) const {
    // A mode outside 0 to 2 is drawn as 0, which keeps the table index in range. Mode 0 is
    // upright; modes 1 and 2 turn the image by a quarter, in opposite directions.
    const int mode = m_nMode >= 0 && m_nMode <= 2 ? m_nMode : 0;
    const float uv[4] = {m_vUVMin.x, m_vUVMin.y, m_vUVMax.x, m_vUVMax.y};
    // Shifted by half a unit on both axes: corner (10, 20) starts the quad at (9.5, 20.5).
    const float x0 = corner.x - 0.5f, y0 = corner.y + 0.5f;
    const mVector3 positions[4] = {mVector3(x0, 0.0f, y0), mVector3(x0 + size.x, 0.0f, y0),
                                   mVector3(x0, 0.0f, y0 + size.y), mVector3(x0 + size.x, 0.0f, y0 + size.y)};
    const mColor c(color);
    for (int i = 0; i < 4; ++i) {
        const mVector2 coords(uv[MODE_CORNERS[mode][i][0]], uv[MODE_CORNERS[mode][i][1]]);
        builder.AddVertex(positions[i], c, coords);
    }
}

bool eSprite::Draw(eCamera* camera, const mMatrix4& transform, const mVector2* size, float alpha,
                   float scale) {
    mVector2 s = size ? *size : m_vSize;
    if (!BeginDraw(camera, transform, s, alpha)) return false;
    // Multiplies with any scale already in the transform, so a scale given to BuildTransform
    // counts twice if repeated here.
    s.Scale(scale);
    ePrimBuilder builder;
    if (!builder.BeginQuads(1)) return false;
    AddQuad(builder, mVector2(-s.x / 2.0f, -s.y / 2.0f), s, WHITE);
    builder.End();
    builder.Draw();
    return true;
}

bool eSprite::DrawWithShadow(eCamera* camera, const mMatrix4& transform, const mVector2* size, float alpha,
                             float scale) {
    mVector2 s = size ? *size : m_vSize;
    if (!BeginDraw(camera, transform, s, alpha)) return false;
    s.Scale(scale);
    ePrimBuilder builder;
    if (!builder.BeginQuads(2)) return false;
    const mVector2 corner(-s.x / 2.0f, -s.y / 2.0f);
    // Added first so that the white quad is drawn over it; the offset is 1.5 to the right and
    // down.
    AddQuad(builder, mVector2(corner.x + SHADOW_OFFSET, corner.y - SHADOW_OFFSET), s, BLACK);
    AddQuad(builder, corner, s, WHITE);
    builder.End();
    builder.Draw();
    return true;
}

bool eSprite::DrawTiled(eCamera* camera, const mMatrix4& transform, const mVector2* size, float alpha,
                        float scale) {
    const mVector2 given = size ? *size : m_vSize;
    mVector2 total = given;
    mVector2 texture;
    // Without a texture both sizes are 0, so the test below returns before any division by them.
    GetTextureSize(&texture);
    const float pw = (m_vUVMax.x - m_vUVMin.x) * texture.x, ph = (m_vUVMax.y - m_vUVMin.y) * texture.y;
    const float w = m_vSize.x, h = m_vSize.y;
    // A tile near 0 would make the count enormous; more tiles than the stream holds cannot be begun.
    if (mApproxZero(pw, SIZE_EPSILON) || mApproxZero(ph, SIZE_EPSILON) || !SizeDraws(m_vSize)) return false;
    total.Scale(scale);
    // Size 250 with tiles of 100 gives ceil(2.5) = 3 columns. Counting in double lets the limit be
    // checked before the cast to int32_t could overflow.
    const double columns = std::ceil(static_cast<double>(total.x) / w);
    const double rows = std::ceil(static_cast<double>(total.y) / h);
    const double capacity = static_cast<double>(eVertexBuffer::GetStream(0).nCapacity) / 4.0;
    // Written as a negated condition so that NaN fails as well. A quad takes four vertices, hence
    // the division by 4 above.
    if (!(columns >= 1.0 && rows >= 1.0 && columns * rows <= capacity)) return false;
    const int32_t n = static_cast<int32_t>(columns), m = static_cast<int32_t>(rows);
    if (!BeginDraw(camera, transform, given, alpha)) return false;
    ePrimBuilder builder;
    if (!builder.BeginQuads(n * m)) return false;
    const mVector2 origin(-total.x / 2.0f, -total.y / 2.0f);
    const float right = origin.x + total.x, top = origin.y + total.y;
    const float su = pw < 0.0f ? -1.0f : 1.0f, sv = ph < 0.0f ? -1.0f : 1.0f;
    const mColor white(WHITE);
    for (int32_t j = 0; j < m; ++j) {
        const float y = origin.y + static_cast<float>(j) * h;
        const float yEnd = std::fmin(y + h, top);
        const float vEnd = m_vUVMax.y - (std::fmin(y + ph, top) - y) * sv / texture.y;
        for (int32_t i = 0; i < n; ++i) {
            const float x = origin.x + static_cast<float>(i) * w;
            // The last tile is cut at the edge: with total 250 and w 100, the third column starts
            // at -125 + 200 = 75 and ends at 125 instead of 175.
            const float xEnd = std::fmin(x + w, right);
            const float uEnd = m_vUVMin.x + (std::fmin(x + pw, right) - x) * su / texture.x;
            builder.AddQuadVertex0(mVector3(x, 0.0f, y), white, mVector2(m_vUVMin.x, m_vUVMax.y));
            builder.AddQuadVertex1(mVector3(xEnd, 0.0f, y), white, mVector2(uEnd, m_vUVMax.y));
            builder.AddQuadVertex2(mVector3(x, 0.0f, yEnd), white, mVector2(m_vUVMin.x, vEnd));
            builder.AddQuadVertex3(mVector3(xEnd, 0.0f, yEnd), white, mVector2(uEnd, vEnd));
        }
    }
    builder.End();
    builder.Draw();
    return true;
}

bool eSprite::DrawCursor(cHandle sprite, float x, float y) {
    eSprite* image = DynamicCast<eSprite>(sprite.Get());
    if (!image) return false;
    const mVector2 size = image->m_vSize;
    // Puts the pivot on the cursor point: at (100, 50) with size 32 by 32 and pivot (-8, 8), the
    // corner is (92, 26) and the centre (108, 42), and centre plus pivot is (100, 50) again.
    const mVector2 corner(x - image->m_vPivot.x - size.x / 2.0f, y - image->m_vPivot.y - size.y / 2.0f);
    mMatrix4 transform;
    BuildTransform(corner, size, 0.0f, 1.0f, nullptr, &transform);
    return image->Draw(nullptr, transform, &size, 1.0f, 1.0f);
}

bool eSprite::IsSprite(cHandle sprite) { return DynamicCast<eSprite>(sprite.Get()) != nullptr; }

bool eSprite::DrawScreenLines(cHandle material, uint32_t colour, const float (*points)[2], int count) {
    eSpriteMtl* sprite = DynamicCast<eSpriteMtl>(material.Get());
    if (!sprite || count < 2) return false;
    ePrimBuilder builder;
    // Two points make a line and an odd last one is dropped: five points give two lines.
    if (!builder.BeginLines(count / 2)) return false;
    const mColor white(WHITE);
    for (int i = 0; i < count / 2 * 2; ++i)
        builder.AddVertex(mVector3(points[i][0], 0.0f, points[i][1]), white, mVector2(0.0f, 0.0f));
    builder.End();
    sprite->Select(nullptr, nullptr);
    sprite->BeginSprite(nullptr, s_mScreenTransform, mColor(colour), 1.0f);
    builder.Draw();
    return true;
}

// Has to run before the cursor can draw through these functions, which it reaches by pointer.
void eSpriteCursorRegister() {
    eInputCursor::SetHooks(&eSprite::DrawCursor, &eSprite::IsSprite);
    eInputCursor::SetLinesHook(&eSprite::DrawScreenLines);
}
