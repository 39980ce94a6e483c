/*
 * Sets a widget's effect or moves it within its cell. A single move calls StepInCell once; a move
 * to either end repeats the call until it returns false, with RingSize as the upper limit.
 */
#include "gcgamecore/gcaction/gcdouieffect.h"

cCLASS_STARTUP(gcDoUIEffect);

namespace {

// The widgets of the ring the widget is in; a broken ring counts no further than the bound.
int RingSize(const gcUIWidget& widget) {
    // 65536 widgets. Without it, a chain that loops without coming back to this widget would never
    // end the count.
    constexpr int BOUND = 1 << 16;
    // The widget itself counts, so a ring of four gives 4 and a widget with no next gives 1.
    int count = 1;
    for (const gcUIWidget* next = widget.GetNext(); next && next != &widget && count < BOUND;
         next = next->GetNext())
        ++count;
    return count;
}

}  // namespace

float gcDoUIEffect::Execute() {
    gcUIWidget* widget = ResolveWidget();
    if (!widget) return 0.0f;
    switch (m_nOperation) {
        case OP_SET_EFFECT:
            widget->SetEffect(m_nEffect);
            break;
        case OP_LATER:
        case OP_EARLIER:
            widget->StepInCell(m_nOperation == OP_EARLIER);
            break;
        case OP_TO_END:
        case OP_TO_START: {
            // Outside a group nothing moves, and the result is still 1.
            if (!widget->GetGroup()) break;
            for (int steps = RingSize(*widget); steps > 0 && widget->StepInCell(m_nOperation == OP_TO_START);
                 --steps) {
            }
            break;
        }
        default:
            break;
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUIEffect::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(m_nOperation == OP_SET_EFFECT ? ".Effect( ?\?\? )" : ".?\?\?( )");
}
#endif
