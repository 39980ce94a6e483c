/*
 * Measures and draws a widget that shows one sprite for its enabled, disabled or focused state,
 * with optional content on top. AccumulateSize reports the space it needs. Draw computes the
 * rectangles, tests the pointer, picks the sprite, and then paints frame, sprite, focus overlay
 * and content in that order. Derived controls change the outcome through GetStateSprite,
 * GetFocusSprite, GetContentSize and DrawContent; the content here is empty.
 */
#include "gcgamecore/gcui/gcuicontrol.h"

#include <algorithm>
#include <cmath>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "mmath/mmatrix4.h"

cCLASS(gcUIControl, "UI Control", 513,
       cRecord<gcUIControl, gcUIWidget, gcUIControl::VERSION, gcUIControl::VERSION,
               cField<&gcUIControl::m_nControlFlags>,
#if !defined(KG_FINAL)
               cOnWrite<&gcUIControl::WriteOpacity>,
#endif
               cOnRead<&gcUIControl::ReadOpacity>, cField<&gcUIControl::m_vSize>,
               cField<&gcUIControl::m_StateSprites>>);
cCLASS_FOREACH(gcUIControl);

#if !defined(KG_FINAL)
void gcUIControl::WriteOpacity(cWriteBlock& block) const { block.WriteU8(GetOpacityByte()); }
#endif

void gcUIControl::ReadOpacity(cReadBlock& block) { SetOpacityByte(block.ReadU8()); }

const char* gcUIControl::StateName(int state) {
    static constexpr const char* NAMES[MAX_SPRITES] = {"Enabled", "Disabled", "Focused"};
    return state >= 0 && state < MAX_SPRITES ? NAMES[state] : "???";
}

bool gcUIControl::IsEnabledFor(uint32_t drawFlags) const {
    // A forced draw looks at the control's own flag alone, so a disabled parent does not grey it
    // out.
    return HasFlags((drawFlags & DRAW_FORCE) ? UIWF_ENABLED : UIWF_ENABLEDINTREE);
}

int gcUIControl::GetStateIndex(uint32_t drawFlags) const {
    if (!IsEnabledFor(drawFlags)) return STATE_DISABLED;
    // With CF_OVERLAYFOCUSSPRITE the focus sprite is painted over the enabled one in Draw, so the
    // focused state is not chosen here.
    return !HasControlFlags(CF_OVERLAYFOCUSSPRITE) && IsHighlighted() ? STATE_FOCUSED : STATE_ENABLED;
}

eSprite* gcUIControl::GetStateSprite(uint32_t drawFlags) const {
    if (eSprite* sprite = m_StateSprites.Get(GetStateIndex(drawFlags))) return sprite;
    return m_StateSprites.First();
}

eSprite* gcUIControl::GetFocusSprite() const { return m_StateSprites.Get(STATE_FOCUSED); }

void gcUIControl::GetContentSize(mVector2& size, uint32_t) { size.Set(0.0f, 0.0f); }

void gcUIControl::DrawContent(eCamera*, const mVector2&, const mVector2&, float, float, float, uint32_t) {}

void gcUIControl::AccumulateSize(mVector2& outer, mVector2& content, uint32_t layoutFlags) {
    // An invisible control adds nothing to the layout unless it keeps its space or the layout is
    // forced.
    if (!(layoutFlags & LAYOUT_FORCE) && !HasFlags(UIWF_VISIBLEINTREE) && !KeepsSpace()) return;
    const eSprite* sprite = GetStateSprite(layoutFlags);
    mVector2 size = sprite && HasControlFlags(CF_USESPRITESIZE) ? sprite->m_vSize : m_vSize;
    mVector2 inner;
    GetContentSize(inner, layoutFlags);
    // The size grows to hold the content: 100 by 20 with content of 140 by 16 gives 140 by 20.
    size.Max(inner);
    outer += size;
    content += size;
}

mVector2 gcUIControl::DrawnSize(const eSprite* sprite, uint32_t drawFlags) {
    const bool spriteSize = HasControlFlags(CF_USESPRITESIZE);
    mVector2 size = sprite && spriteSize ? sprite->m_vSize : m_vSize;
    // Under CF_USESPRITESIZE the content does not stretch the sprite.
    if (!spriteSize) {
        mVector2 inner;
        GetContentSize(inner, drawFlags);
        size.Max(inner);
    }
    return size;
}

void gcUIControl::DrawSprite(eCamera* camera, eSprite* sprite, const mVector2& position, const mVector2& size,
                             float rotation, float scale, const mVector2* pivot, float opacity) const {
    mMatrix4 transform;
    eSprite::BuildTransform(position, size, rotation, scale, pivot, &transform);
    // Tiling wins over the drop shadow when both flags are set.
    if (HasControlFlags(CF_TILESPRITE))
        sprite->DrawTiled(camera, transform, &size, opacity, 1.0f);
    else if (HasControlFlags(CF_DROPSHADOW))
        sprite->DrawWithShadow(camera, transform, &size, opacity, 1.0f);
    else
        sprite->Draw(camera, transform, &size, opacity, 1.0f);
}

void gcUIControl::Draw(eCamera* camera, const mVector4& rect, const mVector4&, float opacityFactor,
                       float scaleFactor, float rotationOffset, uint32_t drawFlags) {
    if (!(drawFlags & DRAW_FORCE) && !HasFlags(UIWF_VISIBLEINTREE)) return;
    if (!GetDialog()) return;
    const float opacity = opacityFactor * GetOpacity();
    if (!(opacity != 0.0f)) return;
    // A steady control ignores the scale handed down by its parent and keeps its own.
    const float scale = GetScale() * (HasFlags(UIWF_STEADY) ? 1.0f : scaleFactor);
    if (!(scale != 0.0f)) return;
    mVector2 position, outer, contentPosition, contentSize;
    ComputeRects(camera, rect, 0, position, outer, contentPosition, contentSize);
    // The hit test comes before the choice of sprite, so a state change it makes shows in this
    // same draw.
    HitTest(mVector4(position.x, position.y, outer.x, outer.y));
    eSprite* sprite = GetStateSprite(drawFlags);
    const mVector2 drawn = DrawnSize(sprite, drawFlags);
    // The sum is folded into one turn: 350 plus 30 gives 20, and a full 360 gives 0, which needs
    // no pivot.
    const float rotation = std::fmod(GetRotation() + rotationOffset, 360.0f);
    const mVector2 offset = GetOffset();
    const mVector2 anchorPivot(-offset.x, -offset.y);
    const mVector2* pivot = rotation != 0.0f || scale != 1.0f ? &anchorPivot : nullptr;
    const bool focused = HasFlags(UIWF_FOCUSED), over = HasFlags(UIWF_POINTEROVER);
    const bool whenFocused = HasFlags(UIWF_FRAMEWHENFOCUSED), whenPointer = HasFlags(UIWF_FRAMEWHENPOINTER);
    // A frame without either condition flag is drawn regardless of focus and pointer; with both
    // flags, one of the two conditions is enough.
    if (HasFlags(UIWF_FRAMED) &&
        ((focused && whenFocused) || (over && whenPointer) || (!whenFocused && !whenPointer)))
        DrawFrame(camera, mVector4(position.x, position.y, outer.x, outer.y),
                  mVector4(contentPosition.x, contentPosition.y, contentSize.x, contentSize.y),
                  GetFrameSprites(), opacity, scale, rotation, HasFlags(UIWF_TILEFRAME));
    if (sprite) {
        DrawSprite(camera, sprite, contentPosition, drawn, rotation, scale, pivot, opacity);
        if (HasControlFlags(CF_OVERLAYFOCUSSPRITE) && IsHighlighted() && IsEnabledFor(drawFlags)) {
            eSprite* focus = GetFocusSprite();
            // GetStateSprite can fall back to the first sprite, which may be the focus sprite
            // itself; painting it twice would double its opacity.
            if (focus && focus != sprite)
                DrawSprite(camera, focus, contentPosition, drawn, rotation, scale, pivot, opacity);
        }
    }
    DrawContent(camera, contentPosition, contentSize, opacity, scale, rotation, drawFlags);
}
