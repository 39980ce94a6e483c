/*
 * Supplies the table rows that let the value family's shared checks run over the interface values.
 * Rows lists one entry per class, giving its type, its versions, a filler and the expected editor
 * text. The fillers go through Focused, which selects the focused widget and then lets a small
 * lambda set the class's own fields. Version and oldest version are both 2 and no row lists an
 * older record.
 */
#pragma once
// The value family's rows of the interface values.

#include <vector>

#include "gcgamecore/gcvalue/gcvaluichecked.h"
#include "gcgamecore/gcvalue/gcvaluienabled.h"
#include "gcgamecore/gcvalue/gcvaluilistinfo.h"
#include "gcgamecore/gcvalue/gcvaluiopacity.h"
#include "gcgamecore/gcvalue/gcvaluiposition.h"
#include "gcgamecore/gcvalue/gcvaluisize.h"
#include "gcgamecore/gcvalue/gcvaluitexcoord.h"
#include "gcgamecore/gcvalue/gcvaluitextparam.h"
#include "gcgamecore/gcvalue/gcvaluivar.h"
#include "gcgamecore/gcvalue/gcvaluivisible.h"
#include "valuefamily.h"

namespace tInterfaceValueRows {

using Children = std::vector<cBase*>;
using Kind = gcDesiredUIWidgetHelper;

// The selection set to the focused widget, the fields through fill.
template <class T, class F>
Children Focused(cBase& object, F&& fill) {
    // The cast is unchecked: the object must be of the class named in the same row.
    auto& value = static_cast<T&>(object);
    value.m_Widget.m_nKind = Kind::KIND_FOCUSED;
    // Runs after the selection is set, so fill could still change it. The empty answer says that
    // the object owns and names nothing.
    fill(value);
    return {};
}
template <class T>
ValueFamilyRow Plain(const char* name, const char* describe) {
    // For classes with no field beyond the selection. T is a template argument and not a capture,
    // so the lambda still converts to the plain function pointer that a row holds.
    return {name,     &T::Type, 2, 2, [](ValueFamilyTest&, cBase& o) { return Focused<T>(o, [](T&) {}); },
            describe, {}};
}

inline std::vector<ValueFamilyRow> Rows() {
    return {
        Plain<gcValUIChecked>("ValUIChecked", "<FocusedControl>.Checked"),
        Plain<gcValUIEnabled>("ValUIEnabled", "<FocusedControl>.Enabled"),
        Plain<gcValUIVisible>("ValUIVisible", "<FocusedControl>.Visible"),
        Plain<gcValUIOpacity>("ValUIOpacity", "<FocusedControl>.Opacity"),
        {"ValUIPosition",
         &gcValUIPosition::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& o) {
             return Focused<gcValUIPosition>(o, [](gcValUIPosition& v) {
                 v.m_nComponent = 3;
                 v.m_bSmooth = true;
                 v.m_fSmoothing = 0.5f;
             });
         },
         "<FocusedControl>.???",
         {}},
        {"ValUISize",
         &gcValUISize::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& o) {
             return Focused<gcValUISize>(o, [](gcValUISize& v) {
                 v.m_nComponent = 6;
                 v.m_bSmooth = true;
                 v.m_fSmoothing = 0.25f;
             });
         },
         "<FocusedControl>.???",
         {}},
        {"ValUITexCoord",
         &gcValUITexCoord::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& o) {
             return Focused<gcValUITexCoord>(o, [](gcValUITexCoord& v) {
                 // State 2 gives "Focused" and coordinate 3 gives "TexCoord2.V" in the expected
                 // text.
                 v.m_nSpriteState = 2;
                 v.m_nCoordinate = 3;
                 v.m_bSmooth = true;
                 v.m_fSmoothing = 0.5f;
             });
         },
         "<FocusedControl>.Focused.TexCoord2.V",
         {}},
        {"ValUITextParam",
         &gcValUITextParam::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& o) {
             return Focused<gcValUITextParam>(o, [](gcValUITextParam& v) { v.m_nParam = 4; });
         },
         "<FocusedControl>.TextParam[4]",
         {}},
        {"ValUIVar",
         &gcValUIVar::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& o) {
             return Focused<gcValUIVar>(o, [](gcValUIVar& v) { v.m_nVariable = 17; });
         },
         "<FocusedControl>.???",
         {}},
        {"ValUIListInfo",
         &gcValUIListInfo::Type,
         2,
         2,
         [](ValueFamilyTest& test, cBase& o) {
             auto& v = static_cast<gcValUIListInfo&>(o);
             // The empty answer of Focused is dropped, since this object does own a child.
             Focused<gcValUIListInfo>(o, [](gcValUIListInfo& info) { info.m_nKind = 4; });
             // The argument is owned by the value and is answered as its one child; its 3.0 is the
             // "[3.000]" in the text.
             v.m_pArgument.Set(test.Number(3.0f, &v));
             return Children{v.m_pArgument.Get()};
         },
         "<FocusedControl>.???[3.000]",
         {}},
    };
}

}  // namespace tInterfaceValueRows
