// The seeds of the widget lists' fuzz target: lists of text-control cells with each subscriber
// class, the subscribers alone, and an in-world geometry and its template, each written by its
// class's Write. The first byte picks the class (gcgamecore_uilists.cpp), the second the steps.
#include <cstdint>

#include "fuzzseeds.h"
#include "gcgamecore/gcui/gcuigeom.h"
#include "gcgamecore/gcui/gcuigeomtemplate.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "gcgamecore/gcvalue/gcgenericsubscriber.h"
#include "gcgamecore/gcvalue/gcsettingssubscriber.h"

#if !defined(KG_FINAL)
namespace {

// A list of rows × 1 text-control cells, each with the handle that keeps it in the record.
gcUIWidgetList* List(int rows, uint32_t flags, cListSubscriber* subscriber) {
    auto* list = SeedMake<gcUIWidgetList>(nullptr);
    list->SetName("SeedList");
    list->SetGridSize(rows, 1);
    for (int r = 0; r < rows; ++r) {
        auto* cell = SeedMake<gcUITextControl>(list);
        cell->SetName("Cell");
        cell->SetHandle(0x10001u + uint32_t(r));
        cell->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
        list->AddWidget(gcUIWidgetGroup::Cell{r, 0}, cell);
    }
    list->SetListFlags(flags);
    list->SetSubscriber(subscriber);
    return list;
}

}  // namespace

FUZZ_SEEDS(gcgamecore_uilists) {
    auto* generic = SeedMake<gcGenericSubscriber>(nullptr);
    generic->SetCapacity(3);
    gcUIWidgetList* lists[] = {
        List(3, gcUIWidgetList::UILF_NAVIGATION | gcUIWidgetList::UILF_WRAP, generic),
        List(2, gcUIWidgetList::UILF_NAVIGATION | gcUIWidgetList::UILF_HORIZONTAL,
             SeedMake<gcProfileSubscriber>(nullptr)),
        List(1, gcUIWidgetList::UILF_NOPAGINGKEYS, SeedMake<gcSaveGameSubscriber>(nullptr)),
    };
    const char* names[] = {"list_generic", "list_profiles", "list_saves"};
    for (int i = 0; i < 3; ++i) {
        seeds.Add(names[i], Join({0, uint8_t(0x21 + i)}, ObjectBody(*lists[i])));
        delete lists[i];
    }
    auto* alone = SeedMake<gcGenericSubscriber>(nullptr);
    alone->SetCapacity(5);
    seeds.Add("generic", Join({1, 7}, ObjectBody(*alone)));
    delete alone;
    auto* profiles = SeedMake<gcProfileSubscriber>(nullptr);
    seeds.Add("profiles", Join({2, 3}, ObjectBody(*profiles)));
    delete profiles;
    auto* saves = SeedMake<gcSaveGameSubscriber>(nullptr);
    seeds.Add("saves", Join({3, 3}, ObjectBody(*saves)));
    delete saves;
    auto* geom = SeedMake<gcUIGeom>(nullptr);
    seeds.Add("geom", Join({4, 9}, ObjectBody(*geom)));
    delete geom;
    auto* settings = SeedMake<gcUIGeomTemplate>(nullptr);
    settings->SetName("SeedScreen");
    settings->m_fWorldWidth = 2.0f;
    seeds.Add("template", Join({5, 1}, ObjectBody(*settings)));
    delete settings;
}
#endif
