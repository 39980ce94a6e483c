/*
 * Pins down what the game core's entity, interface, script value and network classes answer when
 * the tests give them next to nothing to work on: mostly null, zero, -1 or false. The first test
 * instead compares the type registry, filled before it runs, with the type table. The larger tests
 * first make calls whose results are not checked, then build a table of labelled booleans and
 * report it in a loop. A table's calls run in row order while it is being built, so later rows see
 * what earlier ones did. Interface and network calls go to global state, which outlives a single
 * test.
 */
#include <gtest/gtest.h>

#include <set>

#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcdolog.h"
#include "gcgamecore/gcentity.h"
#include "gcgamecore/gcentitytemplate.h"
#include "gcgamecore/gcnetgame.h"
#include "gcgamecore/gcui.h"
#include "gcgamecore/gcuidialog.h"
#include "gcgamecore/gcuiwidget.h"
#include "gcgamecore/gcvalcontrollerstate.h"
#include "nwnetwork/nwnetwork.h"
#include "support/typetablecheck.h"

namespace {

// The game core's start-up registered these classes, each as its row of the type table.
TEST(GameCoreSeams, StartupRegistersTheRows) {
    // Test-only types sit in the same registry, so their ids are filtered out here.
    std::set<int> registered;
    for (const cType* type : cScanTypes().m_registered)
        if (!cIsTestTypeId(type->GetTypeId())) registered.insert(type->GetTypeId());
    // Only these ids have to be present; a registered id missing from this list does not fail the
    // test.
    for (int id : {106, 107, 108, 109, 113, 129, 132, 137, 139, 140, 141, 142, 143, 406, 407, 461, 462}) {
        SCOPED_TRACE(id);
        // Stops at the first unregistered id, because the next line dereferences its row and looks
        // its type up.
        ASSERT_TRUE(registered.count(id));
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST(GameCoreSeams, Entities) {
    gcEntity entity;
    gcEntity::EntryRef entry;
    cObject* objects[2] = {};
    // Both start at 0 so that the "template item" row, which expects -1 twice, proves
    // FindRelationshipItem wrote to them.
    int slot = 0, index = 0;
    // These static calls run while a stack entity exists, and that entity is read afterwards, so
    // the destroy calls must leave it usable.
    gcEntity::UpdateAll(cTime(1));
    gcEntity::CompactActiveList();
    gcEntity::DispatchPostedMessages();
    gcEntity::DestroyAllDynamic();
    gcEntity::DestroyDynamicInPool();
    gcEntity::RemoveFromWorldInPool(cMemPool::GetGlobal());
    gcEntity::TestTriggerForActiveEntities(nullptr, true);
    gcEntityTemplate entityTemplate;
    entityTemplate.FindRelationshipItem(entry, true, slot, index);
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"parent", entity.GetParent() == nullptr},
        {"originator", entity.GetOriginator() == nullptr},
        {"player", entity.GetPlayer() == nullptr},
        {"node object", entity.GetNodeObject(entry) == nullptr},
        {"template", entity.GetTemplate().IsNull()},
        {"category", !entity.HasCategory(entry)},
        {"relationship", !entity.HasRelationship(entry)},
        {"search category", !entity.HasAnySearchCategory(1, &entry)},
        {"relationship objects", entity.GetRelationshipObjects(entry, 2, objects) == 0},
        {"system message", !entity.HandleSystemMessage(1, 0, 3, nullptr, nullptr)},
        {"locally controlled", entity.IsLocallyControlled()},
        {"control owner", entity.GetControlOwner() == 0},
        {"dynamic", !entity.IsDynamic()},
        {"player index", entity.GetPlayerIndex() == -1},
        {"template relationship", entityTemplate.FindRelationship(entry) == -1},
        {"template item", slot == -1 && index == -1},
        {"template default", entityTemplate.GetDefaultObject(0, 0) == nullptr},
        {"template category", !entityTemplate.HasCategory(entry)},
        {"template objects", entityTemplate.GetRelationshipObjects(entry, 2, objects) == 0},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide those after it; the label tells
    // which row failed.
    for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
    // Has to follow the table, whose "player index" row expects the initial -1.
    entity.SetPlayerIndex(3);
    EXPECT_EQ(entity.GetPlayerIndex(), 3);
}

TEST(GameCoreSeams, Interface) {
    gcUI& ui = gcUI::GetGlobal();
    EXPECT_EQ(&ui, &gcUI::GetGlobal());
    gcUIDialog dialog;
    gcUIWidget widget;
    ui.CloseDialog(&dialog);
    ui.CloseAllDialogs();
    ui.Update(cTime(1));
    ui.Draw(nullptr);
    ui.Reset();
    ui.ResetDialogState();
    ui.OnPoolReset(cMemPool::GetGlobal(), 0);
    // The "open" row runs before "is open" and "find", so those two also show that the refused
    // OpenDialog left nothing open.
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"focused", ui.GetFocusedDialog() == nullptr},
        {"pausing", ui.GetPausingDialog() == nullptr},
        {"open", ui.OpenDialog(&dialog, nullptr) == nullptr},
        {"instance", ui.GetDialogInstance(&dialog) == &dialog},
        {"instance of null", ui.GetDialogInstance(nullptr) == nullptr},
        {"is open", !ui.IsDialogOpen(&dialog)},
        {"find", ui.FindOpenDialog(&dialog) == -1},
        {"data dialog", !dialog.IsDataDialog()},
        {"focused widget", dialog.GetFocusedWidget() == nullptr},
        {"mouse-over widget", dialog.GetMouseOverWidget() == nullptr},
        {"widget by handle", dialog.Get(0) == nullptr},
        {"widget dialog", widget.GetDialog() == nullptr},
        {"widget handle", widget.GetHandle() == 0},
    };
    for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
    // Set only after the table has seen the flag clear; the dialog is local, so the flag ends with
    // this test.
    dialog.AddFlags(gcUIDialog::OF_DATA_DIALOG);
    EXPECT_TRUE(dialog.IsDataDialog());
}

TEST(GameCoreSeams, ValuesAndActions) {
    gcDoLog log;
    gcValControllerState state;
    EXPECT_EQ(log.Execute(), 1.0f);
    EXPECT_EQ(state.Execute(), 0.0f);
    // Covers a negative index as well as valid-looking ones; each must read as 0.
    for (int controller : {-1, 0, 3}) EXPECT_EQ(gcValControllerState::Sample(1, 2, controller), 0.0f);
}

TEST(GameCoreSeams, Network) {
    // Plants a non-zero error so that the 0 read after Init proves Init cleared it.
    nwNetwork::SetLastError(5);
    EXPECT_TRUE(nwNetwork::Init());
    EXPECT_EQ(nwNetwork::GetLastError(), 0);
    nwNetwork::SetLastError(7);
    EXPECT_EQ(nwNetwork::GetLastError(), 7);
    // The error code is static, so the 7 is wiped before the remaining calls.
    nwNetwork::SetLastError(0);
    nwNetwork::SetConnectionCallback(nullptr);
    nwNetwork::PlatformHook0();
    nwNetwork::PlatformHook1(1);
    nwNetwork::Shutdown();

    gcNetGame::ParseOptions();
    gcNetGame::Update(cTime(1));
    gcNetGame::Flush();
    gcNetGame::SetSendMask(0, 2);
    gcNetGame::ClearAllConnectionStates();
    gcNetGame::Stop();
    // Read after Stop and Shutdown: with no net game running, IsServer still answers true while
    // IsClient answers false.
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"server", gcNetGame::IsServer()},
        {"net game", !gcNetGame::IsNetGame()},
        {"client", !gcNetGame::IsClient()},
        {"lock step", !gcNetGame::IsLockStep()},
        {"server loaded map", !gcNetGame::HasServerLoadedMap()},
        {"max connections", gcNetGame::GetMaxConnections() == 0},
        {"connections", gcNetGame::GetNumConnections() == 0},
    };
    for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
}

}  // namespace
