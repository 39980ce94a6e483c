// Players: join requests from pads, keys and the mouse, the default controller, join slots, the
// join events and their order, binding and unbinding, free records, the play time, and the
// player's replication and messages.
#include "gcgamecore/gcgame/gcplayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/einput/euser.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "nwnetwork/connectionfixture.h"
#include "support/testasserts.h"

namespace {

// Every record named after its index again: names outlive the resets.
void RestoreNames() {
    // Log checks such as Player[0][Player0] and the comparison with "Player6" count on these exact
    // names.
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i)
        gcPlayer::Get(i)->SetName(("Player" + std::to_string(i)).c_str());
}

// What one probe run saw: the event's tag, its initiator and its two parameters.
struct tPlayerRun {
    std::string tag;
    // Compared by address and not owned; null when the event ran without parameters.
    const cBase* initiator;
    // The first two frame parameters. The join events carry the player's index and join value, the
    // assigned event the index and the controller. Both are -1 when no script frame is current.
    float p1, p2;
    // Lets a whole run list be compared at once. Floats are compared exactly, so expected values
    // are ones a float holds exactly, like 0.75.
    bool operator==(const tPlayerRun&) const = default;
};
// One list shared by all probes, since a probe knows nothing of the fixture that made it. It lives
// as long as the process, so SetUp has to clear it before each test.
std::vector<tPlayerRun>& PlayerRuns() {
    static std::vector<tPlayerRun> s_runs;
    return s_runs;
}

// A script action that changes nothing and only records that it ran. Placed in an event's list, it
// shows when the event was raised, by whom and with which parameters.
class tDoPlayerProbe : public gcExpressionT<tDoPlayerProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoPlayerProbe";
    static constexpr const char* DISPLAY_NAME = "Player Probe";
    static constexpr int TYPE_ID = TESTTYPE_PLAYERPROBE;

    explicit tDoPlayerProbe(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        // Both lookups may give null, so the record below falls back to null and -1 instead of
        // dereferencing them.
        const gcScriptFrame* frame = gcScriptContext::GetFrame();
        const gcEventParams* params = gcScriptContext::GetEventParams();
        PlayerRuns().push_back({m_sTag, params ? params->pParticipants[gcEventParams::INITIATOR] : nullptr,
                                frame ? frame->fParams[0] : -1.0f, frame ? frame->fParams[1] : -1.0f});
        return 1.0f;
    }
    // Only the pointer is kept, so the text must outlive the probe; the fixture passes string
    // literals.
    const char* m_sTag = "?";
    struct Record;
};
struct tDoPlayerProbe::Record : cRecord<tDoPlayerProbe, gcAction, 1, 1> {};

// Indexes for Game().GetEvent; the map's matching events are reached through the gcMap constants
// instead.
constexpr int GAME_PLAYERASSIGNED = 14;
constexpr int GAME_PLAYERJOINING = 38;
constexpr int GAME_PLAYERJOINED = 39;

// Input at rest, the tables reset, and a game with a map whose player events carry probes.
class PlayerTest : public GameTest {
protected:
    // The player table and the input state are static and carry over from test to test, so both
    // are put to rest here before the map is made.
    void SetUp() override {
        GameTest::SetUp();
        PlayerRuns().clear();
        ResetInput();
        gcViewport::CreateAll();
        gcPlayer::ResetAll();
        // ResetAll keeps the join slots, so that a controller can join again at the next map.
        // Without UnbindAll a slot or default controller from an earlier test would join in this
        // one.
        gcPlayer::UnbindAll();
        m_pMap = Game().CreateMap(cGUID(2, 1), 0);
        // A fatal failure here keeps the test body from running, and the lines below dereference
        // the map.
        ASSERT_NE(m_pMap, nullptr);
        Probe(Game().GetEvent(GAME_PLAYERJOINING), "Game:OnPlayerJoining");
        Probe(Game().GetEvent(GAME_PLAYERJOINED), "Game:OnPlayerJoined");
        Probe(Game().GetEvent(GAME_PLAYERASSIGNED), "Game:OnPlayerAssigned");
        // The tags differ in their first letter, onPlayerJoining but OnPlayerAssigned, and the
        // tests compare them letter for letter.
        Probe(m_pMap->GetEvent(gcMap::EVENT_PLAYERJOINING), "Map:onPlayerJoining");
        Probe(m_pMap->GetEvent(gcMap::EVENT_PLAYERJOINED), "Map:onPlayerJoined");
        Probe(m_pMap->GetEvent(gcMap::EVENT_PLAYERASSIGNED), "Map:OnPlayerAssigned");
    }
    void TearDown() override {
        gcPlayer::ResetAll();
        gcPlayer::UnbindAll();
        // The records outlive the test, and the play time test expects player 1 to stand at 0
        // ticks.
        for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) gcPlayer::Get(i)->SetPlayTime(cTime());
        RestoreNames();
        // BindDefaultController changes the current user, which is global, so the one found at
        // construction is put back.
        eUser::SetCurrentUser(m_nUser);
        ResetInput();
        gcMap::DeleteCurrent();
        GameTest::TearDown();
    }
    // Presses are set directly in the device states and stay down until cleared, so tests also
    // call this between two presses.
    static void ResetInput() {
        eInputKeyboard::ClearState();
        eInputMouse::ClearState();
        eInputJoystick::ClearState();
    }
    void Probe(gcEvent& event, const char* tag) {
        auto* probe = new tDoPlayerProbe();
        probe->m_sTag = tag;
        event.GetList().Append(probe);
    }
    // A registered entity (players hold entities by handle), deleted with the test.
    gcEntity* MakeEntity() {
        auto* entity = new gcEntity();
        // The second half grows with the list, so each entity of a test gets its own id: the first
        // 10, the next 11.
        entity->SetGUID(cGUID(0x9190, static_cast<uint32_t>(10 + m_entities.size())));
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // function returns a pointer.
        EXPECT_TRUE(cManager::Add(entity));
        m_entities.emplace_back(entity);
        return entity;
    }
    // For tests that care which events ran and in what order, but not about their parameters.
    static std::vector<std::string> Tags() {
        std::vector<std::string> tags;
        for (const tPlayerRun& run : PlayerRuns()) tags.push_back(run.tag);
        return tags;
    }

    // Deleted through gcMap::DeleteCurrent, not by the fixture, so it dangles once that has been
    // called.
    gcMap* m_pMap = nullptr;
    // Destroyed with the fixture, which is after TearDown has reset the players that refer to
    // them.
    std::vector<std::unique_ptr<gcEntity>> m_entities;
    // Read while the fixture is constructed, before SetUp or a test can change the user.
    int m_nUser = eUser::GetCurrentUser();
};

using S = std::vector<std::string>;

// In the table -1 leaves a device untouched. A pad answers with its own index, while the keyboard
// and the mouse both answer 0. In the last row pad 1 and key 61 are down together and the result
// is 1, so pads are looked at first.
TEST_F(PlayerTest, JoinRequestsComeFromPadsKeysAndTheMouse) {
    const struct {
        const char* what;
        int pad, padButton, key, mouseButton;
        int expected;
    } cases[] = {
        {"nothing", -1, 0, -1, -1, -1},
        {"pad 2, button 30", 2, 30, -1, -1, 2},
        {"pad 3, button 32", 3, 32, -1, -1, 3},
        {"pad 1, another button", 1, 31, -1, -1, -1},
        {"key 61", -1, 0, 61, -1, 0},
        {"key 94", -1, 0, 94, -1, 0},
        {"mouse button 1", -1, 0, -1, 1, 0},
        {"mouse button 0", -1, 0, -1, 0, -1},
        {"a pad before the keyboard", 1, 32, 61, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the pad 2 press of the second row would still be down in the key 61 row,
        // which expects 0.
        ResetInput();
        if (c.pad >= 0) eInputJoystick::GetState(c.pad).m_buttons[c.padButton].m_bPressed = true;
        if (c.key >= 0) eInputKeyboard::GetState().m_keys[c.key].m_bPressed = true;
        if (c.mouseButton >= 0) eInputMouse::GetState().m_buttons[c.mouseButton].m_bPressed = true;
        EXPECT_EQ(gcPlayer::FindPressingController(), c.expected);
    }
}

TEST_F(PlayerTest, JoinAllTakesTheDefaultControllerWhenNoSlotHoldsOne) {
    // No slot holds a controller and no default is bound, so nothing joins: no event runs and
    // record 0 stays free.
    gcPlayer::JoinAll(true);
    EXPECT_TRUE(PlayerRuns().empty());
    EXPECT_EQ(gcPlayer::FindFreeSlot(-1), 0);

    cLogCapture log;
    // With nothing pressed there is no controller to bind, and the call reports -1 without
    // asserting.
    EXPECT_EQ(gcPlayer::BindDefaultController(), -1);
    eInputJoystick::GetState(2).m_buttons[30].m_bPressed = true;
    EXPECT_EQ(gcPlayer::BindDefaultController(), 2);
    EXPECT_EQ(eUser::GetCurrentUser(), 2);
    EXPECT_TRUE(log.Contains("Default controller bound to [2]"));
    EXPECT_TRUE(log.Contains("Current user set to [2]"));

    gcPlayer::JoinAll(true);
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), 2);
    // The default controller joins one player only; the next record stays unbound.
    EXPECT_EQ(gcPlayer::Get(1)->GetControllerId(), -1);
    EXPECT_TRUE(log.Contains("Player[0][Player0] now responds to controller [2]"));
    // Each step reaches the game before the map. Player 0 has no entity and no assigned event
    // appears, unlike in the next test, where the joining player has one.
    EXPECT_EQ(Tags(), (S{"Game:OnPlayerJoining", "Map:onPlayerJoining", "Game:OnPlayerJoined",
                         "Map:onPlayerJoined"}));
    gcPlayer::UnbindAll();
    EXPECT_TRUE(log.Contains("Default controller unbound from [2]"));
    EXPECT_EQ(gcPlayer::GetDefaultController(), -1);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(PlayerTest, AJoinRaisesItsEventsInOrderWithTheIndexAndJoinValue) {
    gcEntity& entity = *MakeEntity();
    gcPlayer::Get(0)->RespondToController(0, false);  // record 0 is taken: the join gets record 1
    // Set before the join, so that the events can name the entity as their initiator.
    gcPlayer::Get(1)->SetEntity(&entity);
    // Slot 3 waits with controller 2 and join value 0.75. The slot number does not choose the
    // record: the join goes to record 1, the first free one.
    gcPlayer::SetJoinSlot(3, 2, 0.75f);
    gcPlayer::JoinAll(true);
    const std::vector<tPlayerRun> expected = {
        {"Game:OnPlayerJoining", &entity, 1.0f, 0.75f}, {"Map:onPlayerJoining", &entity, 1.0f, 0.75f},
        {"Game:OnPlayerJoined", &entity, 1.0f, 0.75f},  {"Map:onPlayerJoined", &entity, 1.0f, 0.75f},
        {"Game:OnPlayerAssigned", &entity, 1.0f, 2.0f},
    };
    // The four join events carry index 1 and value 0.75; the assigned event carries index 1 and
    // controller 2. The map's assigned probe is absent because the map is not yet marked ready.
    EXPECT_EQ(PlayerRuns(), expected);
    EXPECT_EQ(gcPlayer::Get(1)->GetControllerId(), 2);
    EXPECT_EQ(gcPlayer::Get(1)->GetJoinValue(), 0.75f);
    EXPECT_FALSE(gcPlayer::Get(1)->IsAssigning());

    // A map read from its file is ready and hears the assignment too; without notify no join runs.
    PlayerRuns().clear();
    // This flag stands for a map read from its file, since the fixture's map is created in memory.
    m_pMap->AddFlags(cObject::OF_NETWORKED);
    gcPlayer::AssignController(1, 3);
    EXPECT_EQ(Tags(), (S{"Game:OnPlayerAssigned", "Map:OnPlayerAssigned"}));
    gcPlayer::Get(1)->SetEntity(nullptr);
    // The link runs both ways: taking the entity from the player also clears the index kept in the
    // entity.
    EXPECT_EQ(entity.GetPlayerIndex(), -1);
}

TEST_F(PlayerTest, UnbindingLogsOnlyABoundController) {
    gcPlayer::SetJoinSlot(0, 1, 2.0f);
    gcPlayer::JoinLocalPlayer(0, false);
    ASSERT_EQ(gcPlayer::Get(0)->GetControllerId(), 1);
    // The first pass unbinds controller 1 and logs it; the second finds nothing bound and must
    // stay silent. Each pass has its own log, so the first pass's line is not counted again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        cLogCapture log;
        gcPlayer::Get(0)->RespondToController(-1, true);
        EXPECT_EQ(log.Count("Player[0][Player0] no longer responds to controller [1]"), pass == 0 ? 1 : 0);
        EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), -1);
        // Unbinding frees the join slot too, otherwise the next JoinAll would bring the controller
        // back.
        EXPECT_EQ(gcPlayer::GetJoinSlot(0), -1);
    }
    // The join passed false, and unbinding raised no event even though it passed true.
    EXPECT_TRUE(PlayerRuns().empty());
}

TEST_F(PlayerTest, ASecondPressOfAJoinedControllerTakesNoSecondSlot) {
    eInputJoystick::GetState(1).m_buttons[32].m_bPressed = true;
    EXPECT_EQ(gcPlayer::JoinNewController(), 0);
    // The button is still down, but controller 1 already holds slot 0, so the press no longer
    // counts as new.
    EXPECT_EQ(gcPlayer::JoinNewController(), -1);
    EXPECT_EQ(gcPlayer::FindNewController(), -1);
    EXPECT_EQ(gcPlayer::GetJoinSlot(1), -1);
    EXPECT_EQ(gcPlayer::FindByController(1), gcPlayer::Get(0));
    // Releases pad 1, so that the key alone is pressed when the next controller is looked for.
    ResetInput();
    eInputKeyboard::GetState().m_keys[61].m_bPressed = true;
    EXPECT_EQ(gcPlayer::JoinNewController(), 1);
    EXPECT_EQ(gcPlayer::FindByController(0), gcPlayer::Get(1));
    EXPECT_EQ(gcPlayer::FindByController(3), nullptr);
}

TEST_F(PlayerTest, FreeSlotsPreferTheGivenIndex) {
    gcPlayer::AssignController(0, 0);
    gcPlayer::AssignController(2, 1);
    EXPECT_TRUE(gcPlayer::Get(0)->IsInUse());
    EXPECT_FALSE(gcPlayer::Get(1)->IsInUse());
    // Index 3 is free and is returned as asked. Index 2 is taken, and -1 and 8 lie outside the
    // table, so those three fall back to the lowest free record, 1.
    EXPECT_EQ(gcPlayer::FindFreeSlot(3), 3);
    EXPECT_EQ(gcPlayer::FindFreeSlot(2), 1);
    EXPECT_EQ(gcPlayer::FindFreeSlot(-1), 1);
    EXPECT_EQ(gcPlayer::FindFreeSlot(8), 1);
    // Eight records share four controllers, so players 0 and 4 both get controller 0: a controller
    // may serve more than one player here.
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) gcPlayer::AssignController(i, i % 4);
    EXPECT_EQ(gcPlayer::FindFreeSlot(5), -1);
}

// An assigned controller holds its player's join slot, so the next map's JoinAll joins it again;
// the slot's join value stays, and unassigning frees both.
TEST_F(PlayerTest, AnAssignedControllerIsJoinedAgainAtTheNextMap) {
    gcPlayer::SetJoinData(2, 0.25f);
    gcPlayer::AssignController(2, 3);
    EXPECT_EQ(gcPlayer::GetJoinSlot(2), 3);
    gcPlayer::ResetAll();
    // The join starts from slot 2 but lands in record 0, the first free one after the reset, and
    // takes the slot's value 0.25 along.
    gcPlayer::JoinAll(false);
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), 3);
    EXPECT_EQ(gcPlayer::Get(0)->GetJoinValue(), 0.25f);
    // Record 2 holds no controller by now, as controller 3 sits in record 0, yet unassigning it
    // still frees slot 2.
    gcPlayer::AssignController(2, -1);
    EXPECT_EQ(gcPlayer::GetJoinSlot(2), -1);
}

// Join data waits in a free slot and keeps a slot's controller; a slot outside the table asserts
// and stores nothing.
TEST_F(PlayerTest, JoinDataStaysInItsSlot) {
    gcPlayer::SetJoinSlot(1, 2, 0.5f);
    // Replaces only the value 0.5; controller 2 stays in the slot.
    gcPlayer::SetJoinData(1, 4.0f);
    // Slot 0 gets a value but no controller, so it still counts as free and reads -1.
    gcPlayer::SetJoinData(0, 3.0f);
    EXPECT_EQ(gcPlayer::GetJoinSlot(1), 2);
    EXPECT_EQ(gcPlayer::GetJoinSlot(0), -1);
    for (int slot : {-1, 8}) {
        SCOPED_TRACE(slot);
        EXPECT_ASSERTS(gcPlayer::SetJoinData(slot, 9.0f), "nJoinSlot >= 0 && nJoinSlot < MAX_PLAYERS");
    }
    // Slot 1 is joined first and takes record 0, so from here on slot and record numbers differ.
    gcPlayer::JoinLocalPlayer(1, false);
    EXPECT_EQ(gcPlayer::Get(0)->GetJoinValue(), 4.0f);
    // A pressing pad takes free slot 0 and the value waiting there.
    eInputJoystick::GetState(3).m_buttons[30].m_bPressed = true;
    // The result is the join slot, 0, not the player: the controller itself ends up in record 1.
    EXPECT_EQ(gcPlayer::JoinNewController(), 0);
    EXPECT_EQ(gcPlayer::FindByController(3), gcPlayer::Get(1));
    EXPECT_EQ(gcPlayer::Get(1)->GetJoinValue(), 3.0f);
}

TEST_F(PlayerTest, InvalidPlayersAndAFullTableAreReported) {
    EXPECT_ASSERTS(gcPlayer::Unbind(8), "( nPlayer >= 0 ) && ( nPlayer < MAX_PLAYERS )");
    cLogCapture log;
    // A bad index is logged as an error here, where Unbind asserts.
    gcPlayer::AssignController(9, 0);
    gcPlayer::AssignController(-1, 0);
    EXPECT_TRUE(log.Contains("PlayerAssignController: Invalid player Id [9].", LOG_ERROR));
    EXPECT_TRUE(log.Contains("PlayerAssignController: Invalid player Id [-1].", LOG_ERROR));
    // Neither refused call took a record.
    EXPECT_EQ(gcPlayer::FindFreeSlot(-1), 0);

    gcPlayer::SetJoinSlot(0, 3, 0.0f);
    // Joining the same slot again takes a further record each time. Eight joins fill the table and
    // the ninth finds none, which gives the single log line.
    for (int join = 0; join < 9; ++join) gcPlayer::JoinLocalPlayer(0, false);
    EXPECT_EQ(log.Count("Unable to find an available player."), 1);
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) EXPECT_EQ(gcPlayer::Get(i)->GetControllerId(), 3) << i;
}

TEST_F(PlayerTest, ResetGivesEachRecordItsOwnViewportAndCamera) {
    // Both values are moved off their defaults, so the checks on record 3 show that the reset put
    // them back.
    gcPlayer::Get(3)->SetViewport(-1);
    gcPlayer::Get(3)->SetAvatarOffset(mVector3(1.0f, 2.0f, 3.0f));
    gcPlayer::ResetAll();
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gcPlayer::Get(i)->GetViewport(), i);
        EXPECT_TRUE(gcPlayer::Get(i)->IsLocal());
        EXPECT_EQ(gcPlayer::Get(i)->GetRemoteId(), -1);
    }
    EXPECT_EQ(gcPlayer::Get(3)->GetAvatarOffset().x, 0.0f);
    // Viewports 0..4 have cameras; players 5..7 look through none.
    EXPECT_EQ(gcPlayer::Get(4)->GetCamera(), gcViewport::Get(4)->GetCamera());
    EXPECT_EQ(gcPlayer::Get(5)->GetCamera(), nullptr);
    EXPECT_EQ(gcPlayer::FindByCamera(gcViewport::Get(2)->GetCamera()), gcPlayer::Get(2));
    gcPlayer::Get(2)->SetViewport(-1);
    // Viewport 2 still has its camera, but no player looks through it any more.
    EXPECT_EQ(gcPlayer::FindByCamera(gcViewport::Get(2)->GetCamera()), nullptr);
}

TEST_F(PlayerTest, PlayTimeGrowsOnlyInAStartedUnpausedMapWithAnEntity) {
    gcEntity& entity = *MakeEntity();
    const struct {
        const char* what;
        uint32_t flags;
        bool withEntity;
        int32_t grows;
    } cases[] = {
        {"not started", 0, true, 0},
        {"started", gcMap::MF_STARTED, true, 20},
        {"started and paused", gcMap::MF_STARTED | gcMap::MF_PAUSED, true, 0},
        {"started, no entity", gcMap::MF_STARTED, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting flags adds to those already there, so both are cleared first; otherwise the last
        // row would still be paused and would pass for the wrong reason.
        m_pMap->SetMapFlags(gcMap::MF_STARTED | gcMap::MF_PAUSED, false);
        m_pMap->SetMapFlags(c.flags, true);
        gcPlayer::Get(0)->SetEntity(c.withEntity ? &entity : nullptr);
        // Each row starts again from 100, so a counted update of 20 ends at 120 and an uncounted
        // one stays at 100.
        gcPlayer::Get(0)->SetPlayTime(cTime(100));
        gcPlayer::UpdateAll(cTime(20));
        EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime().GetTicks(), 100 + c.grows);
        // Player 1 has no entity and stays at 0 even while the map runs.
        EXPECT_EQ(gcPlayer::Get(1)->GetPlayTime().GetTicks(), 0);
    }
    gcPlayer::Get(0)->SetEntity(nullptr);
    // Without a map nothing counts.
    gcMap::DeleteCurrent();
    // The player has an entity again, so the missing map alone is what keeps the time at 100.
    gcPlayer::Get(0)->SetEntity(&entity);
    gcPlayer::UpdateAll(cTime(20));
    EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime().GetTicks(), 100);
    gcPlayer::Get(0)->SetEntity(nullptr);
}

TEST_F(PlayerTest, NotImplementedOnlyReports) {
    cLogCapture log;
    gcPlayer::NotImplemented();
    EXPECT_EQ(log.Count("Not implemented.."), 1);
}

// Replication over a live connection: the server writes player 0, the client reads it into
// another record.
class PlayerReplicationTest : public cConnectionFixture {
protected:
    void SetUp() override {
        cConnectionFixture::SetUp();
        Connect();
        gcPlayer::ResetAll();
        m_entity.SetGUID(cGUID(0x9190, 1));
        // The flag is needed on both objects, because an id from the peer resolves only to
        // networked ones.
        m_entity.AddFlags(cObject::OF_NETWORKED);
        ASSERT_TRUE(cManager::Add(&m_entity));
        m_template.SetGUID(cGUID(0x9190, 2));
        m_template.AddFlags(cObject::OF_NETWORKED);
        ASSERT_TRUE(cManager::Add(&m_template));
    }
    void TearDown() override {
        gcPlayer::ResetAll();
        RestoreNames();
        cConnectionFixture::TearDown();
    }
    // The bytes of a full network write of the player for the client's connection.
    std::vector<uint8_t> WritePlayer(gcPlayer& player) {
        std::vector<uint8_t> bytes(256);
        cBitStreamWriter stream(bytes.data(), static_cast<int>(bytes.size()));
        gcReplication replication(gcReplication::RVOP_NET_WRITE);
        replication.InitNetWrite(&stream, ServerSide()->GetHandle(), true, true);
        replication.Replicate(&player);
        // Cuts the buffer to what was written. The truncation loop relies on it: with spare bytes
        // at the end, some shortened copies would still hold the whole state.
        bytes.resize(static_cast<size_t>(stream.GetNumBytes()));
        return bytes;
    }
    void ReadPlayer(gcPlayer& player, const std::vector<uint8_t>& bytes) {
        cBitStreamReader stream(bytes.data(), static_cast<int>(bytes.size()));
        gcReplication replication(gcReplication::RVOP_NET_READ);
        // Reads with the client's connection handle, where the write used the server's.
        replication.InitNetRead(&stream, m_hConnection, true, true);
        replication.Replicate(&player);
    }

    gcEntity m_entity;
    gcEntityTemplate m_template;
};

TEST_F(PlayerReplicationTest, ARoundTripKeepsTheEntityNameAndAvatarOffsetExactly) {
    gcPlayer& from = *gcPlayer::Get(0);
    from.SetEntity(&m_entity);
    from.SetName("Wanderer");
    // All three are whole sixteenths, 4095/16, -1608/16 and 1/16, and come through the quantized
    // encoding unchanged, so the checks below can ask for equality.
    from.SetAvatarOffset(mVector3(255.9375f, -100.5f, 0.0625f));
    const std::vector<uint8_t> bytes = WritePlayer(from);

    gcPlayer& to = *gcPlayer::Get(5);
    ReadPlayer(to, bytes);
    EXPECT_EQ(to.GetEntityHandle().Get(), &m_entity);
    // The entity was linked to player 0 before; reading it into record 5 moves its index there.
    EXPECT_EQ(m_entity.GetPlayerIndex(), 5);
    EXPECT_STREQ(to.GetPlayerName(), "Wanderer");
    EXPECT_EQ(to.GetAvatarOffset().x, 255.9375f);
    EXPECT_EQ(to.GetAvatarOffset().y, -100.5f);
    EXPECT_EQ(to.GetAvatarOffset().z, 0.0625f);

    // Each truncation of the stream changes nothing.
    gcPlayer& untouched = *gcPlayer::Get(6);
    // The entity comes early in the stream and the name after it, so a cut behind the entity would
    // show if fields were stored before the whole state had been read.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ReadPlayer(untouched, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        EXPECT_EQ(untouched.GetEntityHandle().Get(), nullptr) << n;
        EXPECT_STREQ(untouched.GetPlayerName(), "Player6") << n;
    }
}

TEST_F(PlayerReplicationTest, ThePeersNameIsCutAndItsIdsResolveOnlyToNetworkedEntities) {
    const struct {
        const char* what;
        cObject* named;
        bool networked;
        gcEntity* expected;
    } cases[] = {
        {"a networked entity", &m_entity, true, &m_entity},
        {"an entity not networked", &m_entity, false, nullptr},
        {"a template in the entity's place", &m_template, true, nullptr},
    };
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(256);
        {
            cBitStreamWriter stream(bytes.data(), static_cast<int>(bytes.size()));
            // Written by hand in the order the player reads it: group flag, entity id, name,
            // offset. A change to the player's network layout has to be made here too.
            stream.TransferBool(true);   // the group is present
            stream.TransferBool(false);  // not a run-time entity
            cObjectId(c.named).Transfer(stream);
            stream.WriteString(longName);
            const float offset[3] = {1.0f, 2.0f, 3.0f};
            stream.TransferQuantizedArray(3, offset, gcPlayer::OFFSET_INT_BITS, gcPlayer::OFFSET_FRAC_BITS);
            bytes.resize(static_cast<size_t>(stream.GetNumBytes()));
        }
        // Removed only after the id is written, so the stream is the same as for a networked
        // entity and the refusal comes from the reading side.
        if (!c.networked) c.named->RemoveFlags(cObject::OF_NETWORKED);
        ReadPlayer(*gcPlayer::Get(2), bytes);
        // Put back for the later rows, which use the same objects; for a row that never lost the
        // flag this changes nothing.
        c.named->AddFlags(cObject::OF_NETWORKED);
        EXPECT_EQ(gcPlayer::Get(2)->GetEntityHandle().Get(), c.expected);
        // The 30 characters are cut to 19, A to S. The name is taken even in the rows where the
        // entity is refused.
        EXPECT_STREQ(gcPlayer::Get(2)->GetPlayerName(), "ABCDEFGHIJKLMNOPQRS");
        // Each row starts without an entity, so one found after a read came from that read.
        gcPlayer::Get(2)->SetEntity(nullptr);
    }
}

TEST_F(PlayerReplicationTest, ARemotePlayerTakesARecordAndIsSentItsStateOnceItHasTheMap) {
    const nwConnectionHandle handle = ServerSide()->GetHandle();
    ASSERT_TRUE(gcPlayer::AssignToConnection(handle, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 0.5f));
    gcPlayer* player = gcPlayer::FindByConnection(handle);
    // The record is the connection index plus one, so connection 0 gets record 1 and record 0 is
    // left to the local side.
    ASSERT_EQ(player, gcPlayer::Get(handle.GetConnectionIndex() + 1));
    EXPECT_FALSE(player->IsLocal());
    EXPECT_TRUE(player->NeedsClientAssignment());
    EXPECT_EQ(player->GetRemoteId(), 7);
    EXPECT_EQ(player->GetJoinValue(), 0.5f);
    EXPECT_STREQ(player->GetPlayerName(), "ABCDEFGHIJKLMNOPQRS");
    // Asking for the player's own index gives another one, which shows that the record counts as
    // taken.
    EXPECT_NE(gcPlayer::FindFreeSlot(player->GetIndex()), player->GetIndex());
    EXPECT_TRUE(player->IsInUse());  // by its connection, without a controller

    // Only a connection that has loaded the map is sent its player's state, on the reliable channel.
    const int unacked = ServerSide()->GetUnackedCount();
    gcPlayer::SendPlayerStates(1, &handle, true);
    Server()->FlushAll();
    EXPECT_EQ(ServerSide()->GetUnackedCount(), unacked);
    // The same call is repeated with only this mask changed, so the one extra unacknowledged entry
    // is due to the loaded map.
    ServerSide()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP);
    gcPlayer::SendPlayerStates(1, &handle, true);
    Server()->FlushAll();
    EXPECT_EQ(ServerSide()->GetUnackedCount(), unacked + 1);
}

TEST(PlayerMessages, BodiesRoundTripAndHostileValuesAreRefused) {
    gcMsgRequestPlayerId request(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0.5f, 0x12345u);
    // The constructor already cuts the 26 letters to 19, so the sender never writes more than
    // that.
    EXPECT_STREQ(request.m_szName, "ABCDEFGHIJKLMNOPQRS");
    uint8_t bytes[128] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    request.Write(out, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    // Pushes out the last bits before the bytes are read back.
    out.Flush();
    gcMsgRequestPlayerId read;
    cBitStreamReader in(bytes, out.GetNumBytes());
    read.Read(in, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_TRUE(read.m_bValid);
    EXPECT_EQ(read.m_nController, 2);
    EXPECT_STREQ(read.m_szName, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(read.m_fJoinValue, 0.5f);
    EXPECT_EQ(read.m_nMapInstanceId, 0x12345u);

    // Controllers outside -1..3 read as -1; players outside 0..7 drop the message.
    const struct {
        int controller, player;
        int expectedController;
        bool valid;
    } cases[] = {{3, 7, 3, true},   {-1, 0, -1, true}, {9, 1, -1, true},
                 {-7, 1, -1, true}, {0, 8, 0, false},  {0, -1, 0, false}};
    // Controller 9 becomes -1 and the message stays valid, while player 8 makes it invalid. The
    // body is read to its end either way, so controller and name are checked in the refused rows
    // as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controller << " " << c.player);
        uint8_t body[64] = {};
        cBitStreamWriter w(body, sizeof(body));
        gcMsgAssignPlayerId(c.controller, c.player, nullptr, "Guest")
            .Write(w, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        w.Flush();
        gcMsgAssignPlayerId assign;
        cBitStreamReader r(body, w.GetNumBytes());
        assign.Read(r, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        EXPECT_EQ(assign.m_nController, c.expectedController);
        EXPECT_EQ(assign.m_bValid, c.valid);
        EXPECT_STREQ(assign.m_szName, "Guest");
    }
    for (int id : {8, 9, 10, 11}) {
        SCOPED_TRACE(id);
        // Fatal, because the next line dereferences the type.
        ASSERT_NE(nwMsg::FindType(id), nullptr);
        // Of these four message types only 8 is quiet.
        EXPECT_EQ(nwMsg::FindType(id)->IsQuiet(), id == 8);
    }
}

}  // namespace
