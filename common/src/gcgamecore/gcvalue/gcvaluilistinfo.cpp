/*
 * Answers a script's question about a UI list as a float. Execute goes from the widget to the
 * list's subscriber, looks up m_nKind in a code table and calls the reader found there. An
 * unresolved list, a missing subscriber or an unknown kind gives 0, and of these only the missing
 * subscriber is logged in Execute itself.
 */
#include "gcgamecore/gcvalue/gcvaluilistinfo.h"

#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValUIListInfo);

namespace {
namespace gcUIListInfos {

using View = const cListSubscriber&;

float Count(View s, float) { return float(s.GetNumItems()); }
float Selected(View s, float) { return float(s.GetSelected()); }
float FirstVisible(View s, float) { return float(s.GetFirstVisible()); }
float Visible(View s, float) { return float(s.GetNumVisible()); }
// Items are float words: the item itself is the value, no conversion of its bits.
float ItemOfRow(View s, float row) { return s.GetItem(gcValue::ToIndex(row)); }
float RowOfItem(View s, float item) { return float(s.GetListIndex(item)); }

using Code = gcValueCode<float (*)(View, float)>;
constexpr Code ENTRIES[] = {
    {0, &Count}, {1, &Selected}, {2, &FirstVisible}, {3, &Visible}, {4, &ItemOfRow}, {5, &RowOfItem},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcUIListInfos
}  // namespace

float gcValUIListInfo::Execute() {
    const gcUIWidgetList* list = Resolve<gcUIWidgetList>();
    if (!list) return 0.0f;
    const cListSubscriber* subscriber = list->GetSubscriber();
    if (!subscriber) {
        cLogError("UIList [%s] does not have an assigned subscriber", list->GetName());
        return 0.0f;
    }
    const auto* entry = gcUIListInfos::CODES.Find(m_nKind);
    if (!entry) return 0.0f;
    // The argument is evaluated only for kinds that use it, so the others do not run its script
    // value; readers 0 to 3 ignore the number they are passed.
    const float argument = UsesArgument() ? m_pArgument.GetFloat() : 0.0f;
    return entry->m_pRead(*subscriber, argument);
}

#if !defined(KG_FINAL)
void gcValUIListInfo::Describe(cTextWriter& text) const {
    DescribeAs(text, ".???");
    if (!UsesArgument()) return;
    text.Append("[");
    m_pArgument.Describe(text);
    text.Append("]");
}
#endif
