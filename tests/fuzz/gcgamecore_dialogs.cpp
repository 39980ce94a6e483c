// Fuzz target: dialog records and the interface's run-time state. The first byte chooses the entry
// and the second the update steps. Even: the rest is a dialog record behind a valid object-file
// header (its root and nested groups holding the target's widget, of either widget version); the
// dialog read is shown in a manager, updated a few times, drawn on the null device, its state written
// and read back, then every dialog is closed and the copies destroyed. Odd: the rest is bits for a
// manager's open list, for a replication read and for a dialog's state record.
// Invariants: no read outside the input, no endless loop on any stream, and every object made is
// freed.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/esprite.h"
#include "eengine/eworld/ecamera.h"
#include "fuzzdialogs.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"
#include "mmath/mmatrix4.h"

namespace {

constexpr size_t HEAD = 2;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("dialogs");
    return s_path;
}

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("Fuzz", cHostBudget(0x400000), 0);
    return s_pool;
}

// The template the state inputs name, made once.
gcUIDialog* Template() {
    static gcUIDialog* s_pTemplate = [] {
        gcUIDialog* dialog = FuzzMake<gcUIDialog>(Pool());
        dialog->SetName("Template");
        dialog->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
        dialog->SetMaxInstances(4);
        dialog->SetGUID(FuzzDialogTemplateGUID());
        if (!cManager::Add(dialog)) std::abort();
        return dialog;
    }();
    return s_pTemplate;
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
    eSprite::Type();
    cFuzzDialogWidget::Type();
    if (!FuzzStartNullVideo()) return false;
    Screen().SetViewport(nullptr, true);
    Screen().SetScreenOrtho(nullptr);
    Template();
    return true;
}

void Draw(gcUI& ui) {
    eViewport rect;
    Screen().GetScreenRect(&rect);
    ui.Draw(&Screen(), mMatrix4::Identity(), 1.0f,
            mVector4(float(rect.nX), float(rect.nY), float(rect.nWidth), float(rect.nHeight)));
}

void Finish(gcUI& ui) {
    ui.CloseAllDialogs();
    ui.DestroyPendingDialogs();
}

void RunRecord(const uint8_t* data, size_t size, uint8_t steps) {
    if (!WriteFuzzObjectFile(ScratchPath(), data, size)) std::abort();
    gcUIDialog* dialog = FuzzMake<gcUIDialog>(Pool());
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        dialog->Read(file, &Pool());
        file.Close(false);
    }
    dialog->SetGUID(cGUID(0xD1A20000u, 1u));
    if (!cManager::Add(dialog)) std::abort();
    {
        gcUI ui;
        ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 1.0f, 2.0f, 3.0f);
        for (int i = 0; i < 1 + (steps & 3); ++i) {
            ui.Update(cTime(int32_t(steps >> 2) * 5));
            Draw(ui);
        }
        if (gcUIDialog* open = ui.GetOpenDialog(ui.GetNumOpenDialogs() - 1)) {
            uint8_t bytes[512];
            cBitStreamWriter out(bytes, sizeof(bytes));
            open->WriteState(out);
            out.Flush();
            cBitStreamReader in(bytes, out.GetNumBytes());
            open->ReadState(in);
        }
        Finish(ui);
    }
    FuzzDestroy(Pool(), dialog);
}

// The spawned copies a replication read made: their ids, read again the way the manager reads them.
void DestroyReplicated(const uint8_t* data, size_t size) {
    cBitStreamReader in(data, int(size));
    for (int n = 0; n < gcUI::MAX_OPENDIALOGS && in.GetBitsLeft() > 0 && in.ReadBool() && !in.IsUnderrun();
         ++n) {
        cObjectId source, id;
        source.ReadBits(in);
        id.ReadBits(in);
        if (in.IsUnderrun()) break;
        auto* copy = DynamicCast<gcUIDialog>(cManager::Find(id.GetValue()));
        if (copy && copy->IsSpawned() && !copy->GetUI()) gcUIDialog::Destroy(copy);
    }
}

void RunBits(const uint8_t* data, size_t size) {
    {
        gcUI ui;
        cBitStreamReader in(data, int(size));
        ui.ReadOpenDialogs(in);
        Draw(ui);
        Finish(ui);
    }
    {
        gcUI ui;
        cBitStreamReader in(data, int(size));
        gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
        replication.SetInStream(&in);
        ui.Replicate(replication);
        DestroyReplicated(data, size);
        Finish(ui);
    }
    cBitStreamReader in(data, int(size));
    Template()->ReadState(in);
    Template()->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_bStarted = Start();
    if (!s_bStarted || size < HEAD) return 0;
    const uint32_t used = Pool().GetAllocator()->GetUsedSize();
    if (data[0] & 1)
        RunBits(data + HEAD, size - HEAD);
    else
        RunRecord(data + HEAD, size - HEAD, data[1]);
    // Everything a run made is gone again.
    if (Pool().GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
