/*
 * Calls a broad range of game-core entry points with empty, default or null arguments and pins
 * down the neutral answers: null pointers, zero counts, -1 for a missing slot. Calls without a
 * result only have to return; the answers then go into a table of label and bool that one loop
 * checks, so a failure names its entry and the other entries are still checked. The table's
 * expressions are evaluated where it is declared, so the calls that prepare them must come first.
 * The network error, the user flags and the current user outlive a test, so the tests that write
 * them reset them.
 */
#include <gtest/gtest.h>

#include <set>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "eengine/einput/euser.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuicontrol.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidget.h"
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"
#include "nwnetwork/nwnetwork.h"
#include "support/typetablecheck.h"

namespace {

// The game core's start-up registered these classes, each as its row of the type table.
TEST(GameCoreSeams, StartupRegistersTheRows) {
    // Ids of test types are left out, so a class that only a test registered cannot satisfy the
    // list below.
    std::set<int> registered;
    for (const cType* type : cScanTypes().m_registered)
        if (!cIsTestTypeId(type->GetTypeId())) registered.insert(type->GetTypeId());
    // The check runs one way: each listed id must be registered, while a registered id missing
    // from the list fails nothing.
    for (int id : {100, 106, 107, 108, 109, 113, 129, 132, 137, 139, 140,
                   141, 142, 143, 399, 406, 407, 435, 440, 461, 462, 653}) {
        SCOPED_TRACE(id);
        // A missing id ends the test here, before its row pointer is dereferenced on the next
        // line.
        ASSERT_TRUE(registered.count(id));
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST(GameCoreSeams, Entities) {
    gcEntity entity;
    gcEntity::EntryRef entry;
    cObject* objects[2] = {};
    // Both start at 0, so the -1 expected in the table proves that FindRelationship writes its two
    // out-parameters even when it finds nothing.
    int slot = 0, index = 0;
    gcEntity::UpdateAll(cTime(1));
    gcEntity::CompactActiveList();
    gcEntity::DispatchPostedMessages();
    // The entity above lives on the stack and is queried further down, so the destroy calls have
    // to pass it over. The table confirms that it does not count as dynamic.
    gcEntity::DestroyAllDynamic();
    gcEntity::DestroyDynamicInPool();
    gcEntity::DestroyPoolEntities(cMemPool::GetGlobal());
    gcEntity::TestTrigger(nullptr, true);
    gcEntityTemplate entityTemplate;
    entityTemplate.FindRelationship(entry, true, slot, index);
    // The limit of 2 given to both object queries is the size of the objects array; the count that
    // comes back is 0.
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"parent", entity.GetParent() == nullptr},
        {"originator", entity.GetOriginator() == nullptr},
        {"player", entity.GetPlayer() == nullptr},
        {"node object", entity.GetNodeObject(entry) == nullptr},
        {"template", entity.GetTemplate().IsNull()},
        {"category", !entity.HasTemplateCategory(entry)},
        {"relationship", !entity.HasRelationship(entry)},
        {"search category", !entity.HasAnySearchCategory(1, &entry)},
        {"relationship objects", entity.GetRelationshipObjects(entry.GetOwner(), 2, objects) == 0},
        {"system message", entity.HandleSystemMessage(true, 0, 3, nullptr, nullptr) == 0.0f},
        {"locally controlled", entity.IsLocallyControlled()},
        {"control owner", entity.GetControlOwner() == 0},
        {"dynamic", !entity.IsDynamic()},
        {"player index", entity.GetPlayerIndex() == -1},
        {"template relationship", entityTemplate.FindRelationshipSlot(entry.GetOwner()) == -1},
        {"template item", slot == -1 && index == -1},
        {"template default", entityTemplate.GetRelationshipDefault(0, 0) == nullptr},
        {"template category", !entityTemplate.HasSearchCategory(entry)},
        {"template objects", entityTemplate.GetRelationshipDefaults(entry.GetOwner(), 2, objects) == 0},
    };
    for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
    // Done after the table, which expects the unset index of -1.
    entity.SetPlayerIndex(3);
    EXPECT_EQ(entity.GetPlayerIndex(), 3);
}

TEST(GameCoreSeams, Interface) {
    gcUI& ui = gcUI::GetGlobal();
    EXPECT_EQ(&ui, &gcUI::GetGlobal());
    gcUIDialog dialog;
    gcUIControl widget;
    // This dialog was never opened, so closing it must be harmless.
    ui.CloseDialog(&dialog);
    ui.CloseAllDialogs();
    ui.Update(cTime(1));
    EXPECT_FALSE(ui.Draw(nullptr, mMatrix4::Identity(), 1.0f, mVector4(-320.0f, -240.0f, 640.0f, 480.0f)))
        << "an idle manager draws nothing";
    ui.ResetFades();
    ui.DestroyPendingDialogs();
    ui.OnPoolReset(cMemPool::GetGlobal(), 0);
    // A dialog that is not a template is its own instance, so GetDialogInstance gives back the
    // pointer it was handed, and null for null.
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"focused", ui.GetFocusedDialog() == nullptr},
        {"pausing", ui.GetPausingDialog() == nullptr},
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
    // The template flag alone turns the answer of IsDataDialog. It is set last because the table
    // expects the dialog without it.
    dialog.SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
    EXPECT_TRUE(dialog.IsDataDialog());
}

TEST(GameCoreSeams, ValuesAndActions) {
    gcValControllerState state;
    EXPECT_EQ(state.Execute(), 0.0f);
    // The controller index -1 gets the same 0.0 as the indices 0 and 3.
    for (int controller : {-1, 0, 3}) EXPECT_EQ(gcControllerInput::Sample(1, 2, controller), 0.0f);
}

TEST(GameCoreSeams, Network) {
    // The error is planted so that the 0 read after Init shows that Init clears it.
    nwNetwork::SetLastError(5);
    EXPECT_TRUE(nwNetwork::Init());
    EXPECT_EQ(nwNetwork::GetLastError(), 0);
    nwNetwork::SetLastError(7);
    EXPECT_EQ(nwNetwork::GetLastError(), 7);
    // Clears the 7 again, so it does not remain as the last error.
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
    // With no session running the process counts as its own server: IsServer is true while
    // IsNetGame and IsClient are both false.
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"server", gcNetGame::IsServer()},
        {"net game", !gcNetGame::IsNetGame()},
        {"client", !gcNetGame::IsClient()},
        {"lock step", !gcNetGame::IsLockStep()},
        {"server loaded map", !gcNetGame::HasServerLoadedMap()},
        {"max connections", gcNetGame::GetMaxConnections() == 3},
        {"connections", gcNetGame::GetNumConnections() == 0},
    };
    for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
}

TEST(GameCoreSeams, SettingsMapsLoaderAndCinematics) {
    // Declared before the settings are made in it, so the pool outlives them; they are deleted by
    // hand at the end, while it still exists.
    cStaticMemPool pool("Seams", cHostBudget(0x10000), 0);
    gcPlayer::UnbindAll();
    auto* settings = static_cast<gcGameSettings*>(cNewObject<gcGameSettings>(&pool, nullptr));
    settings->SetCounts(1, 1, 1);
    settings->Initialize(&pool, true);
    // The three requests together make 0x7, the value the table expects to find unchanged after
    // ProcessRequests.
    settings->SetRequests(gcGameSettings::REQUEST_SAVE | gcGameSettings::REQUEST_RESTORE | 0x4);
    // The capture and the restore run through the map: until then requests stay latched.
    settings->ProcessRequests();
    gcStreamedCinematic::Delete(0);
    gcStreamedCinematic::Delete(1);
    gcMap::DeleteCurrent();
    const struct {
        const char* what;
        bool ok;
    } answers[] = {
        {"requests kept", settings->GetRequests() == 0x7},
        {"restoring", !settings->IsRestoring()},
        {"buffer untouched", !settings->IsBufferValid(0)},
        {"profile controller", settings->GetCurrentProfile()->GetController() == -1},
        {"map", gcMap::Get() == nullptr},
        {"game job", !gcBackgroundLoader::IsGameJobRunning()},
        {"cinematic 0", gcStreamedCinematic::Get(0) == nullptr},
        {"cinematic 1", gcStreamedCinematic::Get(1) == nullptr},
    };
    for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
    // Only the save and restore requests are dropped: 0x7 becomes 0x4.
    settings->ClearRequests();
    EXPECT_EQ(settings->GetRequests(), 0x4u);
    delete settings;
}

TEST(GameCoreSeams, UserStatus) {
    eUser::SetCurrentUser(1);
    eUser::SetStatus3(1, true);
    eUser::SetStatus5(2, true);
    // User -1 stands for the current user, here 1. Kind 3 is set for user 1, so -1 gives 1.0; kind
    // 5 is set only for user 2, so -1 gives 0.0. The second row of kinds shows that the others
    // tried, -1 included, answer 0.0.
    const struct {
        int kind;
        int user;
        float answer;
    } cases[] = {
        {6, 3, 1.0f}, {3, 1, 1.0f}, {3, -1, 1.0f}, {3, 2, 0.0f}, {5, 2, 1.0f},  {5, -1, 0.0f},
        {1, 1, 0.0f}, {7, 1, 0.0f}, {14, 1, 0.0f}, {0, 1, 0.0f}, {15, 1, 0.0f}, {-1, 1, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gcGetUserStatus(c.kind, c.user), c.answer) << c.kind << "/" << c.user;
    {
        // User 4 fails the range assertion, and the call still returns 0.0.
        cLogCapture log;
        EXPECT_EQ(gcGetUserStatus(3, 4), 0.0f);
        EXPECT_TRUE(log.Asserted("nUserId >= 0 && nUserId < EUSER_MAX_USERS"));
    }
    // The flags and the current user are static state, so they are put back for the tests that
    // follow.
    eUser::SetStatus3(1, false);
    eUser::SetStatus5(2, false);
    eUser::SetCurrentUser(0);
}

}  // namespace
