#pragma once
// The shape the interface values share: the value base, a widget selection (the initiator unless
// set; its own record, after the base's), then each class's fields. The template gives the
// selection's resolution against the class a value needs (reporting "Action/Evaluation: Selects
// invalid UI Widget."), the smoothing of position, size and texture coordinates, and the
// selection's text that starts every Describe.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcui/gcdesireduiwidgethelper.h"
#include "gcgamecore/gcui/gcuiwidget.h"

template <class Class, class Base>
class gcValUIT : public gcExpressionT<Class, Base> {
public:
    // The smoothing factor's default (the float 0x3F59999A): each assignment moves 15 % of the way.
    static constexpr float DEFAULT_SMOOTHING = 0.85f;

    explicit gcValUIT(cBase* owner) : gcExpressionT<Class, Base>(owner) {}

    gcDesiredUIWidgetHelper m_Widget;

protected:
    // The selected widget of the class; null after the selection's report.
    template <class Target>
    Target* Resolve() const {
        return static_cast<Target*>(m_Widget.ResolveWidget(Target::Type(), true));
    }
    // x moved from the current value by (1 - factor) of the way, when smoothing.
    static float Smooth(bool smooth, float factor, float x, float current) {
        return smooth ? (1.0f - factor) * x + factor * current : x;
    }
    // A widget property by its code (a gcValueCodeTable over gcUIWidget&): 0 without a widget or
    // for a code outside the table.
    template <class Codes>
    float ReadWidgetCode(const Codes& codes, uint32_t code) const {
        gcUIWidget* widget = Resolve<gcUIWidget>();
        const auto* entry = codes.Find(code);
        return widget && entry ? entry->m_pRead(*widget) : 0.0f;
    }
    // Assigns it to the resolved widget, smoothed from its current value when asked; nothing
    // without a widget or entry.
    template <class Codes>
    static void AssignWidgetCode(gcUIWidget* widget, const Codes& codes, uint32_t code, bool smooth,
                                 float factor, float x) {
        const auto* entry = codes.Find(code);
        if (widget && entry) entry->m_pAssign(*widget, Smooth(smooth, factor, x, entry->m_pRead(*widget)));
    }
#if !defined(KG_FINAL)
    // The selection's text, then the suffix.
    void DescribeAs(cTextWriter& text, const char* suffix) const {
        m_Widget.Describe(text);
        text.Append(suffix);
    }
#endif
};
