/*
 * Gives scripts a widget's size, minimum size, measured size and scale, one float at a time,
 * through a code table chosen by m_nComponent. Codes 0 and 1 need a control, and 2 and 3 a widget
 * group; other widgets read 0 and are left unchanged. Codes 4 and 5 are read-only. SetValue first
 * turns away smoothed size writes to controls that take their size from a sprite, then hands over
 * to the shared assign helper.
 */
#include "gcgamecore/gcvalue/gcvaluisize.h"

#include "ccore/clog.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcui/gcuicontrol.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValUISize);

namespace {
namespace gcUISizes {

using Widget = gcUIWidget;

// A UseSpriteSize control shows its "Enabled" sprite at the sprite's own size.
const eSprite* SizingSprite(const gcUIControl& control) {
    return control.HasControlFlags(gcUIControl::CF_USESPRITESIZE)
               ? control.GetStateSprites().Get(gcUIControl::STATE_ENABLED)
               : nullptr;
}
template <int AXIS>
float ControlSize(Widget& w) {
    const auto* control = DynamicCast<gcUIControl>(&w);
    if (!control) return 0.0f;
    // A sprite-sized control without an Enabled sprite also gets null here and falls back to its
    // own size.
    const eSprite* sprite = SizingSprite(*control);
    return sprite ? sprite->m_vSize[AXIS] : control->GetSize()[AXIS];
}
template <int AXIS>
void SetControlSize(Widget& w, float x) {
    auto* control = DynamicCast<gcUIControl>(&w);
    // An unchanged value returns early, so a script that keeps writing the same size does not
    // force a new layout.
    if (!control || control->GetSize()[AXIS] == x) return;
    mVector2 size = control->GetSize();
    size[AXIS] = x;
    control->SetSize(size);
    control->InvalidateLayout();
}
template <int AXIS>
float MinSize(Widget& w) {
    const auto* group = DynamicCast<gcUIWidgetGroup>(&w);
    return group ? group->GetMinSize()[AXIS] : 0.0f;
}
template <int AXIS>
void SetMinSize(Widget& w, float x) {
    auto* group = DynamicCast<gcUIWidgetGroup>(&w);
    if (!group || group->GetMinSize()[AXIS] == x) return;
    mVector2 size = group->GetMinSize();
    size[AXIS] = x;
    group->SetMinSize(size);
    group->InvalidateLayout();
}
template <int AXIS>
float Measured(Widget& w) {
    mVector2 outer, content;
    // Reading runs Layout with LAYOUT_REMEASURE, so it is no plain field access, and asking for
    // width and then height does it twice. Only content is returned; outer is dropped.
    w.Layout(outer, content, gcUIWidget::LAYOUT_REMEASURE);
    return content[AXIS];
}
void RefuseMeasured(Widget& w, float) {
    cLogError("Overall control [%s] width/height is not modifiable", w.GetName());
}
float Scale(Widget& w) { return w.GetScale(); }
void SetScale(Widget& w, float x) { w.SetScale(x); }

using Code = gcValueCode<float (*)(Widget&), void (*)(Widget&, float)>;
constexpr Code ENTRIES[] = {
    {0, &ControlSize<0>, &SetControlSize<0>},
    {1, &ControlSize<1>, &SetControlSize<1>},
    {2, &MinSize<0>, &SetMinSize<0>},
    {3, &MinSize<1>, &SetMinSize<1>},
    {4, &Measured<0>, &RefuseMeasured},
    {5, &Measured<1>, &RefuseMeasured},
    {6, &Scale, &SetScale},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcUISizes
}  // namespace

float gcValUISize::Execute() { return ReadWidgetCode(gcUISizes::CODES, m_nComponent); }

void gcValUISize::SetValue(float value) {
    gcUIWidget* widget = Resolve<gcUIWidget>();
    // Codes 0 and 1 are the control sizes, whose reader returns the sprite's size for such
    // controls. An unsmoothed write passes this test and still goes to the control's own size.
    if (m_bSmooth && m_nComponent <= 1) {
        const auto* control = DynamicCast<gcUIControl>(widget);
        if (control && control->HasControlFlags(gcUIControl::CF_USESPRITESIZE)) {
            cLogWarning("Warning: Control [%s] 'UseSpriteSize', size modification is ignored.",
                        control->GetName());
            return;
        }
    }
    AssignWidgetCode(widget, gcUISizes::CODES, m_nComponent, m_bSmooth, m_fSmoothing, value);
}

#if !defined(KG_FINAL)
void gcValUISize::Describe(cTextWriter& text) const { DescribeAs(text, ".???"); }
#endif
