// The interface's run-time state on bit streams: a dialog's state record, the open list of a
// manager, and the replicated copies of templates.
#include <gtest/gtest.h>

#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "uitestkit.h"

namespace {

// Writes the state of open dialogs to a bit stream in memory and reads it back, usually from the
// manager m_ui into the manager m_read. Both work on the same dialogs: New registers each one with
// cManager, and the streams name them by object id, so a reader finds the very object the writer
// used. The tests therefore change or close the dialogs between writing and reading. m_dialogs
// owns what New made, while copies spawned from templates are not in it and have to be destroyed
// separately.
class UIState : public UITest {
protected:
    void TearDown() override {
        // Both managers let go of their dialogs before any is deleted. Closing only queues spawned
        // copies, so the pending ones are destroyed in a second call.
        for (gcUI* ui : {&m_ui, &m_read}) {
            ui->CloseAllDialogs();
            ui->DestroyPendingDialogs();
        }
        for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) delete *it;
        UITest::TearDown();
    }
    // A dialog known by its object id, with one widget.
    gcUIDialog* New(const char* name, uint32_t flags = 0) {
        gcUIDialog* dialog = MakeDialog(name);
        dialog->SetDialogFlags(flags);
        // The id is set before cManager::Add, which registers the dialog under it. Counting from
        // m_dialogs.size() + 1 gives 1, 2, 3 and so on, so the push_back below must happen once
        // for each dialog.
        dialog->SetGUID(cGUID(0x5EED, uint32_t(m_dialogs.size() + 1)));
        EXPECT_TRUE(cManager::Add(dialog));
        dialog->GetRoot().SetGridSize(1, 1);
        AddWidget(dialog->GetRoot(), 0, 0, "W");
        m_dialogs.push_back(dialog);
        return dialog;
    }
    // The stream's bytes so far, for a reader.
    struct Buffer {
        // The fixed size also ends the writer in EndlessOrForeignEntriesAreBounded, which goes on
        // until the buffer is full.
        uint8_t bytes[4096] = {};
        int size = 0;
    };
    // Runs the callback on a writer over a local buffer and returns the buffer by value. Flush
    // comes before GetNumBytes so that a last, partly filled byte is stored and counted. The
    // writer is gone on return, so the callback must not keep it.
    template <class F>
    static Buffer Write(F&& write) {
        Buffer buffer;
        cBitStreamWriter out(buffer.bytes, sizeof(buffer.bytes));
        write(out);
        out.Flush();
        buffer.size = out.GetNumBytes();
        return buffer;
    }

    gcUI m_ui;
    gcUI m_read;
    std::vector<gcUIDialog*> m_dialogs;
};

TEST_F(UIState, TheOpenListReopensTheVisibleDialogsWithTheirStates) {
    gcUIDialog* first = New("First");
    gcUIDialog* hidden = New("Hidden");
    gcUIDialog* last = New("Last", gcUIDialog::DLGF_COVERBELOW);
    for (gcUIDialog* d : {first, hidden, last})
        m_ui.OpenDialog(d, nullptr, cHandle(), cHandle(), 1.0f, 2.0f, 3.0f);
    // Hidden only after it was opened, so the list has to leave out a dialog that is open but not
    // visible.
    hidden->SetDialogFlags(gcUIDialog::DLGF_HIDDEN);
    first->SetVar(8, 7.5f);
    first->SetParam(5, -4.0f);
    first->SetOpacity(0.25f);
    m_ui.Update(cTime(120));
    const Buffer buffer = Write([&](cBitStreamWriter& out) { m_ui.WriteOpenDialogs(out); });

    // Back into a fresh manager, after the values changed here.
    m_ui.CloseAllDialogs();
    // What was written is overwritten on the dialogs themselves, as m_read reopens the same
    // objects and old values would otherwise pass the checks.
    first->SetVar(8, 0.0f);
    first->SetParam(5, 0.0f);
    first->SetOpacity(1.0f);
    last->SetDialogFlags(0);
    cBitStreamReader in(buffer.bytes, buffer.size);
    m_read.ReadOpenDialogs(in);
    ASSERT_EQ(m_read.GetNumOpenDialogs(), 2);
    EXPECT_EQ(m_read.GetOpenDialog(0), first);
    EXPECT_EQ(m_read.GetOpenDialog(1), last);
    EXPECT_FALSE(m_read.IsDialogOpen(hidden));
    EXPECT_EQ(first->GetUI(), &m_read);
    EXPECT_EQ(first->GetVar(8), 7.5f);
    EXPECT_EQ(first->GetParam(5), -4.0f);
    // The third number given to OpenDialog. It was not touched later, so it shows that the opening
    // parameters travel with the state.
    EXPECT_EQ(first->GetParam(2), 3.0f);
    EXPECT_EQ(first->GetOpacity(), 0.25f);
    EXPECT_EQ(first->GetTimeShown().GetTicks(), 120);
    EXPECT_EQ(last->GetDialogFlags(), gcUIDialog::DLGF_COVERBELOW);
    EXPECT_TRUE(first->GetRoot().HasFlags(gcUIWidget::UIWF_VISIBLEINTREE)) << "the root is shown";
}

TEST_F(UIState, AStateRecordNeverMakesATemplateAndAShortOneChangesNothing) {
    gcUIDialog* dialog = New("Dlg");
    dialog->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE | gcUIDialog::DLGF_FRAME);
    dialog->SetVar(0, 9.0f);
    const Buffer buffer = Write([&](cBitStreamWriter& out) { dialog->WriteState(out); });
    dialog->SetVar(0, 1.0f);
    dialog->SetDialogFlags(0);
    cBitStreamReader in(buffer.bytes, buffer.size);
    dialog->ReadState(in);
    // DLGF_TEMPLATE was in the written flags and is dropped on reading, while DLGF_FRAME comes
    // back.
    EXPECT_EQ(dialog->GetDialogFlags(), gcUIDialog::DLGF_FRAME);
    EXPECT_EQ(dialog->GetVar(0), 9.0f);

    dialog->SetVar(0, 1.0f);
    // Half the bytes cannot hold the whole record. Variable 0 stays at 1 and does not turn into
    // the stored 9, so nothing may be applied before the record has been read completely.
    cBitStreamReader cut(buffer.bytes, buffer.size / 2);
    dialog->ReadState(cut);
    EXPECT_EQ(dialog->GetVar(0), 1.0f);
}

TEST_F(UIState, ReplicationSendsTheVisibleCopiesAndSpawnsTheMissingOnes) {
    gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
    // Three copies are opened below; a lower limit would make one of the calls fail and stop the
    // test at the ASSERT.
    menu->SetMaxInstances(3);
    gcUIDialog* plain = New("Plain");
    gcUIDialog* a = m_ui.OpenDialog(menu);
    gcUIDialog* b = m_ui.OpenDialog(menu);
    gcUIDialog* c = m_ui.OpenDialog(menu);
    m_ui.OpenDialog(plain);
    ASSERT_TRUE(a && b && c);
    c->SetDialogFlags(c->GetDialogFlags() | gcUIDialog::DLGF_HIDDEN);
    // Taken as plain numbers now, because the copies are destroyed before the ids are looked up
    // again.
    const uint32_t ids[] = {cObjectId(a).GetValue(), cObjectId(b).GetValue()};
    // An entry is a 1 bit, the template's 32-bit id and the copy's 32-bit id. Two entries and the
    // closing bit make 131 bits, or 17 bytes, which leaves no room for the hidden copy or the
    // plain dialog.
    const Buffer buffer = Write([&](cBitStreamWriter& out) {
        gcReplication replication(gcReplication::RVOP_MEMCARD_WRITE);
        replication.SetOutStream(&out);
        m_ui.Replicate(replication);
    });
    // Two entries of 65 bits and the closing 0 bit.
    EXPECT_EQ(buffer.size, (2 * 65 + 1 + 7) / 8);

    // Reading closes everything, so the copies go; then the missing ones come back under their ids.
    cBitStreamReader in(buffer.bytes, buffer.size);
    gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
    replication.SetInStream(&in);
    m_read.Replicate(replication);
    m_ui.CloseAllDialogs();
    m_ui.DestroyPendingDialogs();
    EXPECT_EQ(cManager::Find(ids[0]), nullptr);
    // The first reader has used up its bits, so the second pass needs a new one over the same
    // bytes.
    cBitStreamReader again(buffer.bytes, buffer.size);
    replication.SetInStream(&again);
    m_read.Replicate(replication);
    for (uint32_t id : ids) {
        auto* copy = DynamicCast<gcUIDialog>(cManager::Find(id));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsSpawned());
        EXPECT_EQ(copy->GetOwner(), menu);
        // The copy was made by the reader and is not in m_dialogs, so it is destroyed here.
        gcUIDialog::Destroy(copy);
    }
}

TEST_F(UIState, EndlessOrForeignEntriesAreBounded) {
    gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
    gcUIDialog* plain = New("Plain");
    // Every entry names the template, then a fresh id; the stream never says 0.
    Buffer endless = Write([&](cBitStreamWriter& out) {
        // TransferBool fails once the buffer is full, which ends the loop. 4096 bytes are 32768
        // bits, enough for 504 entries of 65 bits, so the search up to 1000 below covers each id
        // written.
        for (uint32_t i = 1; out.TransferBool(true); ++i) {
            if (!cObjectId(menu).Transfer(out) || !out.TransferU(0xA000 + i, 32)) break;
        }
    });
    cBitStreamReader in(endless.bytes, endless.size);
    gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
    replication.SetInStream(&in);
    m_read.Replicate(replication);
    int spawned = 0;
    for (uint32_t i = 1; i < 1000; ++i)
        if (auto* copy = DynamicCast<gcUIDialog>(cManager::Find(0xA000 + i))) {
            ++spawned;
            gcUIDialog::Destroy(copy);
        }
    EXPECT_EQ(spawned, gcUI::MAX_OPENDIALOGS);

    // A reference to a dialog that is no template spawns nothing.
    const Buffer foreign = Write([&](cBitStreamWriter& out) {
        out.TransferBool(true);
        cObjectId(plain).Transfer(out);
        out.TransferU(0xB001, 32);
        out.TransferBool(false);
    });
    cBitStreamReader fin(foreign.bytes, foreign.size);
    replication.SetInStream(&fin);
    m_read.Replicate(replication);
    EXPECT_EQ(cManager::Find(0xB001), nullptr);

    // An open list of 1 bits ends at the stream's end.
    Buffer ones;
    // Each presence bit reads as 1 and no closing 0 follows within the 64 bytes, and the ids made
    // of 1 bits name no dialog. The reader must stop at the end without opening anything.
    std::fill(std::begin(ones.bytes), std::end(ones.bytes), 0xFF);
    ones.size = 64;
    cBitStreamReader oin(ones.bytes, ones.size);
    m_read.ReadOpenDialogs(oin);
    EXPECT_EQ(m_read.GetNumOpenDialogs(), 0);
}

}  // namespace
