#include <gtest/gtest.h>

#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"

namespace {

class UIDialogs : public ::testing::Test {
protected:
    void SetUp() override { m_ui.Reset(); }
    gcUI m_ui;
    gcUIDialog m_dialogs[4];
};

TEST_F(UIDialogs, TheListKeepsTheTopMostFirst) {
    m_dialogs[0].SetDialogFlags(gcUIDialog::DLGF_PAUSEGAME);
    m_dialogs[1].SetDialogFlags(gcUIDialog::DLGF_NEVERFOCUS);
    m_dialogs[2].SetDialogFlags(gcUIDialog::DLGF_NOFOCUS | gcUIDialog::DLGF_NOCURSOR);
    for (gcUIDialog& dialog : m_dialogs) EXPECT_EQ(m_ui.OpenDialog(&dialog, nullptr), &dialog);
    EXPECT_EQ(m_ui.OpenDialog(&m_dialogs[1], nullptr), &m_dialogs[1]);  // already open: stays put
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 4);
    EXPECT_EQ(m_ui.FindOpenDialog(&m_dialogs[3]), 0);
    EXPECT_EQ(m_ui.FindOpenDialog(&m_dialogs[0]), 3);
    EXPECT_EQ(m_ui.GetFocusedDialog(), &m_dialogs[3]);
    EXPECT_EQ(m_ui.GetPausingDialog(), &m_dialogs[0]);
    EXPECT_TRUE(m_dialogs[2].HidesCursor());
    m_ui.CloseDialog(&m_dialogs[3]);
    // Neither 2 (no focus) nor 1 (never focus) takes the focus: the pausing dialog does.
    EXPECT_EQ(m_ui.GetFocusedDialog(), &m_dialogs[0]);
    EXPECT_EQ(m_ui.FindOpenDialog(&m_dialogs[3]), -1);
    EXPECT_EQ(m_ui.GetOpenDialog(0), &m_dialogs[2]);
    m_ui.Update(cTime(5));
    EXPECT_EQ(m_dialogs[0].GetUpdateCount(), 1);
    EXPECT_EQ(m_dialogs[3].GetUpdateCount(), 0);
    m_ui.CloseAllDialogs();
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 0);
    EXPECT_EQ(m_ui.GetPausingDialog(), nullptr);
    EXPECT_EQ(m_ui.OpenDialog(nullptr, nullptr), nullptr);
}

}  // namespace
