/*
 * Gives scripts numbered access to the state of a dialog or a widget: parameters, variables,
 * flags, focus, text length and wrapping. Execute and SetValue both start with an empty Target,
 * let Find look up the code and fill in the dialog or the widget, and then call the entry's read
 * or assign function. Those functions rely on what Find checked, so the dialog ones use t.dialog
 * untested. t.text can still be null, because the widget need not be a text control.
 */
#include "gcgamecore/gcvalue/gcvaluivar.h"

#include <cstdint>

#include "ccore/clog.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValUIVar);

namespace gcUIVars {

// What a variable addresses: the selected dialog, or the selected widget (its text control when it
// is one) for the widget variables.
struct Target {
    gcUIDialog* dialog;
    gcUIWidget* widget;
    gcUITextControl* text;
};

namespace {

template <int I>
float Param(const Target& t) {
    return t.dialog->GetParam(I);
}
template <int I>
void SetParam(const Target& t, float x) {
    t.dialog->SetParam(I, x);
}
template <int I>
float Var(const Target& t) {
    return t.dialog->GetVar(I);
}
template <int I>
void SetVar(const Target& t, float x) {
    t.dialog->SetVar(I, x);
}
float HideParam(const Target& t) { return t.dialog->GetHideParam(); }
void SetHideParam(const Target& t, float x) { t.dialog->SetHideParam(x); }
float Shown(const Target& t) { return t.dialog->GetTimeShown().GetSeconds(); }
// Writes to read-only variables such as the time shown are dropped silently; only text length has
// a refusal that logs.
void Ignore(const Target&, float) {}
// Counts 16-bit units, so a character stored as a surrogate pair adds 2.
float TextLength(const Target& t) {
    const char16_t* text = t.text ? t.text->GetText() : nullptr;
    int length = 0;
    if (text)
        while (text[length]) ++length;
    return float(length);
}
void RefuseTextLength(const Target&, float) { cLogError("UIVar: Cannot set text length"); }
// The test is inverted: the result is 0 while DLGS_FIRSTINPUT is set and 1 once it is clear.
float HadInput(const Target& t) { return t.dialog->HasState(gcUIDialog::DLGS_FIRSTINPUT) ? 0.0f : 1.0f; }
float Background(const Target& t) { return t.dialog->HasFlags(gcUIDialog::DLGF_BACKGROUND) ? 1.0f : 0.0f; }
void SetBackground(const Target& t, float x) {
    // The other dialog flags are read and written back, so only the background bit changes.
    const uint32_t flags = t.dialog->GetDialogFlags();
    t.dialog->SetDialogFlags(x != 0.0f ? flags | gcUIDialog::DLGF_BACKGROUND
                                       : flags & ~gcUIDialog::DLGF_BACKGROUND);
}
float Open(const Target& t) { return t.dialog->GetUI() ? 1.0f : 0.0f; }
float Focused(const Target& t) {
    const gcUI* ui = t.dialog->GetUI();
    return ui && ui->GetFocusedDialog() == t.dialog ? 1.0f : 0.0f;
}
float Focusable(const Target& t) { return t.widget->HasFlags(gcUIWidget::UIWF_FOCUSABLE) ? 1.0f : 0.0f; }
float PointerOver(const Target& t) { return t.widget->HasFlags(gcUIWidget::UIWF_POINTEROVER) ? 1.0f : 0.0f; }
float WrapWidth(const Target& t) { return t.text ? float(t.text->GetWrapWidth()) : 0.0f; }
void SetWrapWidth(const Target& t, float x) {
    if (!t.text) return;
    const int32_t width = gcValue::ToInt(x);
    // Clamped to the 16-bit range first, as a plain cast would wrap: 40000 is stored as 32767, not
    // -25536.
    const int16_t stored = int16_t(width < INT16_MIN ? INT16_MIN : (width > INT16_MAX ? INT16_MAX : width));
    if (stored == t.text->GetWrapWidth()) return;
    t.text->SetWrapWidth(stored);
    t.text->InvalidateLayout();
}
float Literal(const Target& t) {
    return t.text && t.text->HasTextFlags(gcUITextControl::TF_LITERALTEXT) ? 1.0f : 0.0f;
}
void SetLiteral(const Target& t, float x) {
    // x is reduced to zero or non-zero before comparing, so writing 2 over 1 changes nothing and
    // causes no new layout.
    if (!t.text || (x != 0.0f) == t.text->HasTextFlags(gcUITextControl::TF_LITERALTEXT)) return;
    const uint16_t flags = t.text->GetTextFlags();
    t.text->SetTextFlags(uint16_t(x != 0.0f ? flags | gcUITextControl::TF_LITERALTEXT
                                            : flags & ~gcUITextControl::TF_LITERALTEXT));
    t.text->InvalidateLayout();
}

using Code = gcValueCode<float (*)(const Target&), void (*)(const Target&, float)>;
// Parameter and variable numbers are spread over the codes: Param<0> to Param<2> are 0, 9 and 11,
// and Param<3> to Param<8> are 17 to 22; Var<0> to Var<2> are 5, 10 and 12, and Var<3> to Var<8>
// are 23 to 28.
constexpr Code ENTRIES[] = {
    {0, &Param<0>, &SetParam<0>},
    {1, &HideParam, &SetHideParam},
    {2, &Shown, &Ignore},
    {3, &TextLength, &RefuseTextLength},
    {4, &HadInput, &Ignore},
    {5, &Var<0>, &SetVar<0>},
    {6, &Background, &SetBackground},
    {7, &Open, &Ignore},
    {8, &Focused, &Ignore},
    {9, &Param<1>, &SetParam<1>},
    {10, &Var<1>, &SetVar<1>},
    {11, &Param<2>, &SetParam<2>},
    {12, &Var<2>, &SetVar<2>},
    {13, &Focusable, &Ignore},
    {14, &PointerOver, &Ignore},
    {15, &WrapWidth, &SetWrapWidth},
    {16, &Literal, &SetLiteral},
    {17, &Param<3>, &SetParam<3>},
    {18, &Param<4>, &SetParam<4>},
    {19, &Param<5>, &SetParam<5>},
    {20, &Param<6>, &SetParam<6>},
    {21, &Param<7>, &SetParam<7>},
    {22, &Param<8>, &SetParam<8>},
    {23, &Var<3>, &SetVar<3>},
    {24, &Var<4>, &SetVar<4>},
    {25, &Var<5>, &SetVar<5>},
    {26, &Var<6>, &SetVar<6>},
    {27, &Var<7>, &SetVar<7>},
    {28, &Var<8>, &SetVar<8>},
};
constexpr gcValueCodeTable CODES(ENTRIES);

// The variables of the selected widget; the others are the dialog's.
constexpr bool IsWidgetVariable(uint32_t v) { return v == 3 || (v >= 13 && v <= 16); }

}  // namespace
}  // namespace gcUIVars

const gcValUIVar::Entry* gcValUIVar::Find(gcUIVars::Target& target) const {
    const auto* entry = gcUIVars::CODES.Find(m_nVariable);
    if (!entry) return nullptr;
    // This split must agree with the table: an entry that reads t.widget or t.text has to be named
    // by IsWidgetVariable, or it would run with both of them null.
    if (gcUIVars::IsWidgetVariable(m_nVariable)) {
        target.widget = Resolve<gcUIWidget>();
        target.text = DynamicCast<gcUITextControl>(target.widget);
        return target.widget ? entry : nullptr;
    }
    target.dialog = m_Widget.ResolveDialog(true);
    return target.dialog ? entry : nullptr;
}

float gcValUIVar::Execute() {
    gcUIVars::Target target{};
    const Entry* entry = Find(target);
    return entry ? entry->m_pRead(target) : 0.0f;
}

void gcValUIVar::SetValue(float value) {
    gcUIVars::Target target{};
    if (const Entry* entry = Find(target)) entry->m_pAssign(target, value);
}

#if !defined(KG_FINAL)
void gcValUIVar::Describe(cTextWriter& text) const { DescribeAs(text, ".???"); }
#endif
