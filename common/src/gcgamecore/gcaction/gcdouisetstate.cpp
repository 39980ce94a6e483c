/*
 * Changes several properties of a widget in one action, each chosen by a bit of m_nMask. Size and
 * sprite need a gcUIControl, which is checked before the first change, so the action never stops
 * halfway for lack of one. A set bit without a value counts as 0 or false, and a NaN position,
 * size or opacity is skipped.
 */
#include "gcgamecore/gcaction/gcdouisetstate.h"

#include <algorithm>
#include <cmath>

#include "gcgamecore/gcui/gcuicontrol.h"

namespace {

// The value of a set bit; false for NaN, which has no position, size or opacity.
bool gcStateNumber(const gcValueRef& value, float& out) {
    out = value.Get() ? value.GetFloat() : 0.0f;
    return !std::isnan(out);
}

// The widget stores positions as 16-bit units of 1/32.
float gcStatePosition(float value) { return std::clamp(value, -1024.0f, 1023.96875f); }

}  // namespace

cCLASS_STARTUP(gcDoUISetState);

float gcDoUISetState::Execute() {
    gcUIWidget* widget = ResolveWidget();
    if (!widget) return 0.0f;
    const uint32_t mask = static_cast<uint32_t>(m_nMask);
    gcUIControl* control = widget->IsA(gcUIControl::Type()) ? static_cast<gcUIControl*>(widget) : nullptr;
    // The size and the sprite are a control's: a plain widget changes nothing at all.
    if ((mask & (0x4 | 0x8 | 0x80)) && !control) return 0.0f;
    float number = 0.0f;
    for (const uint32_t bit : {0x1u, 0x2u}) {
        if (!(mask & bit) || !gcStateNumber(bit == 0x1u ? m_x : m_y, number)) continue;
        // Read again for each axis, so that y keeps the x just written. An x of 2000 is stored as
        // 1023.96875, which is 32767 / 32.
        mVector2 offset = widget->GetOffset();
        (bit == 0x1u ? offset.x : offset.y) = gcStatePosition(number);
        widget->SetOffset(offset);
        widget->InvalidateLayout();
    }
    for (const uint32_t bit : {0x4u, 0x8u}) {
        if (!(mask & bit) || !gcStateNumber(bit == 0x4u ? m_width : m_height, number)) continue;
        mVector2 size = control->GetSize();
        float& component = bit == 0x4u ? size.x : size.y;
        // An unchanged size skips the layout work.
        if (component == number) continue;
        component = number;
        control->SetSize(size);
        control->InvalidateLayout();
    }
    if ((mask & 0x10) && gcStateNumber(m_opacity, number)) widget->SetOpacity(number);
    if (mask & 0x20) widget->SetEnabled(m_enabled.Get() && m_enabled.GetFloat() != 0.0f);
    if (mask & 0x40) widget->SetVisible(m_visible.Get() && m_visible.GetFloat() != 0.0f);
    if (mask & 0x80) gcSetControlSprite(*control, m_nSpriteState, m_sprite.ResolveAs(true), "UISetStates");
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetState::Describe(cTextWriter& text) const {
    text.Append("UISetStates( ");
    DescribeWidget(text);
    // Each round clears the lowest set bit, giving one mark per chosen property: 0x13 becomes
    // 0x12, then 0x10, then 0, which makes three.
    for (uint32_t bits = static_cast<uint32_t>(m_nMask); bits; bits &= bits - 1) text.Append(", ?\?\?");
    text.Append(" )");
}
#endif
