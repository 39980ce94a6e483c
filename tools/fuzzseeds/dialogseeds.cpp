// The seeds of the dialogs fuzz target: dialog records with root and nested groups of the target's
// widget, written by the dialog's own Write, and the interface's run-time state on bit streams,
// written by the manager's WriteOpenDialogs and Replicate and the dialog's WriteState.
#include <cstdint>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "fuzz/fuzzdialogs.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"

#if !defined(KG_FINAL)
namespace {

gcUIWidget* AddWidget(gcUIDialog& dialog, gcUIWidgetGroup& group, int row, int column, gcUIWidget* widget) {
    dialog.AddControl(widget);
    group.AddWidget(gcUIWidgetGroup::Cell{row, column}, widget);
    return widget;
}

// A 2 × 2 root: two widgets sharing a cell, one alone and a framed, clipping group of 1 × 2.
void Fill(gcUIDialog& dialog) {
    gcUIWidgetGroup& root = dialog.GetRoot();
    root.SetGridSize(2, 2);
    AddWidget(dialog, root, 0, 0, SeedMake<cFuzzDialogWidget>(&root));
    AddWidget(dialog, root, 0, 0, SeedMake<cFuzzDialogWidget>(&root));
    AddWidget(dialog, root, 1, 1, SeedMake<cFuzzDialogWidget>(&root));
    auto* group =
        static_cast<gcUIWidgetGroup*>(AddWidget(dialog, root, 1, 0, SeedMake<gcUIWidgetGroup>(&root)));
    group->SetGridSize(1, 2);
    group->SetFlag(gcUIWidget::UIWF_FRAMED, true);
    group->SetGroupFlags(group->GetGroupFlags() | gcUIWidgetGroup::UIGF_CLIPCHILDREN);
    group->SetContentOffset(0, 10.0f);
    AddWidget(dialog, *group, 0, 0, SeedMake<cFuzzDialogWidget>(group));
    AddWidget(dialog, *group, 0, 1, SeedMake<cFuzzDialogWidget>(group));
}

template <class F>
cSeedBytes Bits(F&& write) {
    uint8_t bytes[1024] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    write(out);
    out.Flush();
    return cSeedBytes(bytes, bytes + out.GetNumBytes());
}

}  // namespace

// The first byte chooses the entry (even a record, odd bits) and the second the update steps.
FUZZ_SEEDS(gcgamecore_dialogs) {
    cFuzzDialogWidget::Type();
    const struct {
        const char* name;
        uint32_t flags;
        uint8_t rows, columns;
        uint8_t transition;
    } records[] = {
        {"plain", 0, 0, 0, gcUIDialog::TRANSITION_NONE},
        {"framed", gcUIDialog::DLGF_FRAME | gcUIDialog::DLGF_BACKGROUND | gcUIDialog::DLGF_TILEFRAME, 2, 3,
         gcUIDialog::TRANSITION_SLIDE},
        {"template", gcUIDialog::DLGF_TEMPLATE | gcUIDialog::DLGF_FULLSURFACE, 1, 1,
         gcUIDialog::TRANSITION_SCALE},
    };
    for (const auto& r : records) {
        gcUIDialog* dialog = SeedMake<gcUIDialog>();
        dialog->SetName("Seed");
        dialog->SetDialogFlags(r.flags);
        dialog->SetTiles(r.rows, r.columns);
        dialog->SyncTileSprites();
        dialog->SyncFrameSprites();
        dialog->SetTransition(r.transition);
        Fill(*dialog);
        seeds.Add(std::string("record_") + r.name, Join({0, 0x29}, ObjectBody(*dialog)));
        delete dialog;
    }

    // The target's template, open here as itself and through two copies.
    gcUIDialog* dialog = SeedMake<gcUIDialog>();
    dialog->SetName("Template");
    dialog->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
    dialog->SetMaxInstances(4);
    dialog->SetGUID(FuzzDialogTemplateGUID());
    if (!cManager::Add(dialog)) return;
    Fill(*dialog);
    {
        gcUI ui;
        ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 1.0f, 2.0f, 3.0f);
        ui.OpenDialog(dialog);
        seeds.Add("replicate", Join({1, 0}, Bits([&ui](cBitStreamWriter& out) {
                                        gcReplication replication(gcReplication::RVOP_MEMCARD_WRITE);
                                        replication.SetOutStream(&out);
                                        ui.Replicate(replication);
                                    })));
        ui.CloseAllDialogs();
        ui.DestroyPendingDialogs();
        // The template itself in the open list, as a restore may name any dialog.
        dialog->SetDialogFlags(0);
        ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 4.0f, 5.0f, 6.0f);
        seeds.Add("openlist", Join({1, 0}, Bits([&ui](cBitStreamWriter& out) { ui.WriteOpenDialogs(out); })));
        // No initiator: the first bit is 0, so only the state reader takes the record.
        seeds.Add("state", Join({3, 0}, Bits([dialog](cBitStreamWriter& out) { dialog->WriteState(out); })));
        ui.CloseAllDialogs();
        ui.DestroyPendingDialogs();
    }
    delete dialog;
}
#endif
