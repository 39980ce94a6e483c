// Fuzz target: widget lists with every subscriber class, the subscribers alone, and in-world
// interface geometries and their templates. The first byte picks the class and the second the
// steps; the rest, behind a valid object-file header, is read as its record in a pool. A list read
// is shown in a manager's dialog and driven for a few frames: selections, moves in every direction
// and items added and removed by the steps' bytes, each frame updated and drawn on the null device.
// A subscriber is subscribed and fed items; a geometry is updated and drawn. Everything is copied
// and freed. Invariants: no read outside the input, no crash or endless loop, and once the objects
// are gone the pool holds what it held before.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "fuzzinput.h"
#include "fuzzobjectkinds.h"
#include "fuzzsprite.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuigeom.h"
#include "gcgamecore/gcui/gcuigeomtemplate.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "gcgamecore/gcvalue/gcgenericsubscriber.h"
#include "gcgamecore/gcvalue/gcsettingssubscriber.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"

using cFuzzUIListKinds = std::tuple<gcUIWidgetList, gcGenericSubscriber, gcProfileSubscriber,
                                    gcSaveGameSubscriber, gcUIGeom, gcUIGeomTemplate>;

namespace {

constexpr size_t HEAD = 2;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("uilists");
    return s_path;
}

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("FuzzUILists", cHostBudget(0x400000), 0);
    return s_pool;
}

eCamera& Screen() {
    static eCamera s_camera;
    return s_camera;
}

bool Start() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    gcUIDialog::Type();
    gcUIWidgetGroup::Type();
    gcUITextControl::Type();
    gcUIWidgetList::Type();
    gcGenericSubscriber::Type();
    gcProfileSubscriber::Type();
    gcSaveGameSubscriber::Type();
    gcUIGeom::Type();
    gcUIGeomTemplate::Type();
    if (!FuzzStartNullVideo()) return false;
    Screen().SetViewport(nullptr, true);
    Screen().SetScreenOrtho(nullptr);
    return true;
}

void Draw(gcUI& ui) {
    eViewport rect;
    Screen().GetScreenRect(&rect);
    ui.Draw(&Screen(), mMatrix4::Identity(), 1.0f,
            mVector4(float(rect.nX), float(rect.nY), float(rect.nWidth), float(rect.nHeight)));
}

// Items by the byte: add one, remove one by its row's item, clear.
void Feed(cListSubscriber& subscriber, uint8_t b) {
    switch (b & 3) {
        case 0:
        case 1:
            subscriber.OnItemAdded(float(b));
            break;
        case 2:
            if (subscriber.GetNumItems() > 0)
                subscriber.OnItemRemoved(subscriber.GetItem(b % subscriber.GetNumItems()));
            break;
        default:
            if (b & 0x80) subscriber.OnListCleared();
            break;
    }
}

void RunList(gcUIWidgetList& list, uint8_t steps, const uint8_t* bytes, size_t count) {
    gcUIDialog* dialog = FuzzMake<gcUIDialog>(Pool());
    dialog->SetName("Lists");
    dialog->SetDialogFlags(0);
    gcUIWidgetGroup& root = dialog->GetRoot();
    root.SetGridSize(1, 1);
    // The list moves into the dialog's root for the run and back out before it is freed.
    root.AddWidget(gcUIWidgetGroup::Cell{0, 0}, &list);
    dialog->AddControl(&list);
    {
        gcUI ui;
        ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < count && i < 64; ++i) {
            const uint8_t b = bytes[i];
            if (cListSubscriber* subscriber = list.GetSubscriber()) Feed(*subscriber, b);
            if (b & 0x10) list.MoveSelection(b & 3);
            if (b & 0x20) list.Select(int(int8_t(b)), (b & 0x40) != 0);
            if ((b & 0x0F) == 0x0F) list.SetVisible((b & 0x80) != 0);
            if (i % (1 + (steps & 7)) == 0) {
                ui.Update(cTime(20));
                Draw(ui);
            }
        }
        ui.CloseAllDialogs();
        ui.DestroyPendingDialogs();
    }
    list.Unlink();
    // The list and its cells outlive the dialog they visited: none may keep pointing at it.
    list.SetDialog(nullptr);
    FuzzDestroy(Pool(), dialog);
}

void RunGeom(gcUIGeom& geom, uint8_t steps) {
    for (int i = 0; i < 1 + (steps & 3); ++i) geom.Update(float(steps) * 5.0f);
    Screen().SetPerspective(60.0f, 0.1f, 100.0f);
    eCameraBins bins(eCameraBins::ALL_BINS, nullptr);
    geom.Cull(1, &Screen(), nullptr, &bins, mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
    eDrawInfo entry{};
    entry.m_pCamera = &Screen();
    geom.Draw(entry);
    Screen().SetScreenOrtho(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Start();
    if (!s_bReady || size < HEAD || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + HEAD, size - HEAD)) return 0;
    const uint8_t steps = data[1];
    const uint8_t* bytes = data + HEAD;
    const size_t count = size - HEAD;
    const uint32_t used = Pool().GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzUIListKinds>(data[0], [&]<class T>() {
        FuzzReadAndCopy<T>(Pool(), ScratchPath(), [&](T& object) {
            if constexpr (std::is_same_v<T, gcUIWidgetList>) {
                RunList(object, steps, bytes, count);
            } else if constexpr (std::is_base_of_v<cListSubscriber, T>) {
                object.Subscribe();
                for (size_t i = 0; i < count && i < 64; ++i) Feed(object, bytes[i]);
                object.Unsubscribe();
            } else if constexpr (std::is_same_v<T, gcUIGeom>) {
                RunGeom(object, steps);
            }
        });
    });
    if (Pool().GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
