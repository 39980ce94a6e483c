// The player actions on the game's player table: the controller operations with the input states
// set per case, the avatar offset, the avatar with a joining player's script, the viewport, the
// warp, and their texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/einput/euser.h"
#include "gcgamecore/gcaction/gcdoplayerassigncontroller.h"
#include "gcgamecore/gcaction/gcdoplayersetavataroffset.h"
#include "gcgamecore/gcaction/gcdoplayersetentity.h"
#include "gcgamecore/gcaction/gcdoplayersetviewport.h"
#include "gcgamecore/gcaction/gcdoplayerwarp.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvaleventvar.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

using tPlayerOp = gcDoPlayerAssignController;

// The string is static and handed out by reference, so the order values append to the very string
// a test compares. It outlives a single test, which is why SetUp clears it and the
// evaluation-order test clears it again for each operation.
std::string& PlayerEvaluationOrder() {
    static std::string s_order;
    return s_order;
}

// A value that notes its tag as it is evaluated and answers its number.
class tPlayerOrderValue : public gcValue {
public:
    tPlayerOrderValue(cBase* owner, char tag, float value) : gcValue(owner), m_cTag(tag), m_fValue(value) {}
    float Execute() override {
        // Appending at the moment of evaluation makes the string the call order: "BA" means that B
        // ran before A.
        PlayerEvaluationOrder() += m_cTag;
        return m_fValue;
    }
    // Copies nothing, so tag and number stay as the constructor set them.
    void CopyFrom(const cBase*) override {}

    char m_cTag;
    float m_fValue;
};

// Renders one node into a fixed buffer and returns a std::string, so the text outlives the buffer.
// The buffer starts uninitialised, so the result relies on the writer leaving a terminated text of
// less than 256 characters.
std::string PlayerLine(const gcExpression& node) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

// Index given to Game().GetEvent. The joining test appends its action to this event's list, and a
// join then runs it.
constexpr int PLAYER_GAME_JOINING = 38;

// The player table at its start, input at rest and a game with a map, inside a running script.
class PlayerActionTest : public GameTest {
protected:
    // Input, viewports, players and the current user are static state shared between tests, so
    // each test starts by putting input, viewports and players to a known start. The base fixture
    // goes first because Game() is used for the map.
    void SetUp() override {
        GameTest::SetUp();
        ResetInput();
        gcViewport::CreateAll();
        gcPlayer::ResetAll();
        gcPlayer::UnbindAll();
        m_pMap = Game().CreateMap(cGUID(2, 1), 0);
        // A fatal failure here leaves SetUp early and the test body is skipped, but TearDown still
        // runs, then with an empty m_pContext.
        ASSERT_NE(m_pMap, nullptr);
        // The context gets the addresses of m_params and m_frame, which are members and so outlive
        // it. It is held by pointer so that it can begin here and end as the first step of
        // TearDown.
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
        PlayerEvaluationOrder().clear();
    }
    void TearDown() override {
        m_pContext.reset();
        // A test that makes itself a network client must not leave that role behind, since a
        // client refuses to set avatars and the next test would inherit it.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        gcPlayer::ResetAll();
        gcPlayer::UnbindAll();
        // Binding the default controller also switches the current user, so the user found when
        // the fixture was built is put back.
        eUser::SetCurrentUser(m_nUser);
        ResetInput();
        gcMap::DeleteCurrent();
        GameTest::TearDown();
        // The entities are deleted last, after the players were reset and the map is gone. The
        // actions in m_actions stay until the fixture itself is destroyed.
        m_entities.clear();
    }
    // Tests also call this between steps, so that the next controller pressed is the sole one
    // pressing.
    static void ResetInput() {
        eInputKeyboard::ClearState();
        eInputMouse::ClearState();
        eInputJoystick::ClearState();
    }
    // Writes the button state directly, and nothing but ResetInput lets it go again. Several
    // Execute calls in a row therefore see the same press.
    static void PressPad(int pad, int button) {
        eInputJoystick::GetState(pad).m_buttons[button].m_bPressed = true;
    }

    template <class T>
    T* Make(cBase* owner = nullptr) {
        // The node comes from the game pool and is not recorded anywhere. The caller must pass it
        // to Own or set it into something that keeps it.
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    // Leaves both values unset, which suits the codes that read no value and lets the text test
    // show an unset one.
    tPlayerOp* Op(int operation) {
        auto* action = Own(Make<tPlayerOp>());
        action->m_nOperation = operation;
        return action;
    }
    tPlayerOp* Op(int operation, float a, float b) {
        tPlayerOp* action = Op(operation);
        // The numbers are made with the action as their owner and set into its references, so they
        // are not passed to Own.
        action->m_valueA.Set(Number(action, a));
        action->m_valueB.Set(Number(action, b));
        return action;
    }
    template <class T>
    T* Own(T* action) {
        // m_actions takes ownership. The pointer comes back unchanged so that a test can make, own
        // and execute an action in one expression.
        m_actions.emplace_back(action);
        return action;
    }
    // A registered entity named as given (players hold entities by handle).
    gcEntity* MakeEntity(const char* name) {
        auto* entity = new gcEntity();
        // The second half of the GUID grows with the number of entities made: 10 for the first, 11
        // for the second. It is computed before the entity joins m_entities, so no two entities of
        // a test share an id.
        entity->SetGUID(cGUID(0x9108, static_cast<uint32_t>(10 + m_entities.size())));
        entity->SetName(name);
        EXPECT_TRUE(cManager::Add(entity));
        m_entities.emplace_back(entity);
        return entity;
    }
    // A null entity is a valid argument: it makes a fixed selection that finds nothing, which the
    // tests use to unbind a player.
    gcDoPlayerSetEntity* SetEntity(float player, gcEntity* entity) {
        auto* action = Own(Make<gcDoPlayerSetEntity>());
        action->m_player.Set(Number(action, player));
        action->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        action->m_entity.m_Helper.m_hObject = entity;
        return action;
    }
    gcDoPlayerSetViewport* SetViewport(float player, float viewport) {
        auto* action = Own(Make<gcDoPlayerSetViewport>());
        action->m_player.Set(Number(action, player));
        action->m_viewport.Set(Number(action, viewport));
        return action;
    }
    gcDoPlayerSetAvatarOffset* SetOffset(float player, float x, float y, float z) {
        auto* action = Own(Make<gcDoPlayerSetAvatarOffset>());
        action->m_player.Set(Number(action, player));
        action->m_offsetX.Set(Number(action, x));
        action->m_offsetY.Set(Number(action, y));
        action->m_offsetZ.Set(Number(action, z));
        return action;
    }
    // Null when the player has no entity. The player number must lie inside the table, because the
    // result of Get is used unchecked.
    static gcEntity* EntityOf(int player) { return gcPlayer::Get(player)->GetEntityHandle().Get(); }

    gcMap* m_pMap = nullptr;
    gcEventParams m_params{};
    gcScriptFrame m_frame{};
    std::unique_ptr<gcScriptContext> m_pContext;
    std::vector<std::unique_ptr<gcExpression>> m_actions;
    std::vector<std::unique_ptr<gcEntity>> m_entities;
    // Read when the fixture is constructed, before SetUp and before a test can bind another user.
    int m_nUser = eUser::GetCurrentUser();
};

// Code 0 binds the pressing controller as the default and current user; code 6 only finds it.
TEST_F(PlayerActionTest, TheDefaultControllerIsThePressingOne) {
    tPlayerOp* bind = Op(tPlayerOp::OP_BIND_DEFAULT);
    tPlayerOp* find = Op(tPlayerOp::OP_FIND_PRESSING);
    cLogCapture log;
    // With nothing pressed both codes answer -1, and binding leaves the default at -1 instead of
    // failing.
    EXPECT_EQ(find->Execute(), -1.0f);
    EXPECT_EQ(bind->Execute(), -1.0f);
    EXPECT_EQ(gcPlayer::GetDefaultController(), -1);

    PressPad(2, 30);
    EXPECT_EQ(find->Execute(), 2.0f);
    // Finding answers 2 but must leave no trace: the default is still -1 and the log holds no
    // binding message. The same press is then used to bind.
    EXPECT_EQ(gcPlayer::GetDefaultController(), -1);
    EXPECT_FALSE(log.Contains("Default controller bound"));
    EXPECT_EQ(bind->Execute(), 2.0f);
    EXPECT_EQ(gcPlayer::GetDefaultController(), 2);
    // Binding moves the current user along with the default controller, and each change has its
    // own log line.
    EXPECT_EQ(eUser::GetCurrentUser(), 2);
    EXPECT_TRUE(log.Contains("Default controller bound to [2]"));
    EXPECT_TRUE(log.Contains("Current user set to [2]"));
}

// Code 1 joins a pressing controller once, into the first free slot; without a free slot or a free
// player it answers as the table says.
TEST_F(PlayerActionTest, APressingControllerJoinsOnce) {
    tPlayerOp* join = Op(tPlayerOp::OP_JOIN_PRESSING);
    EXPECT_EQ(join->Execute(), -1.0f);
    PressPad(1, 32);
    EXPECT_EQ(join->Execute(), 0.0f);
    // Pad 1 is still pressed but already holds slot 0, so the second attempt answers -1 instead of
    // taking slot 1.
    EXPECT_EQ(join->Execute(), -1.0f);
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), 1);
    ResetInput();
    // A key press joins as controller 0. Slot 0 is taken by pad 1, so the keyboard gets slot 1 and
    // player 1.
    eInputKeyboard::GetState().m_keys[61].m_bPressed = true;
    EXPECT_EQ(join->Execute(), 1.0f);
    EXPECT_EQ(gcPlayer::Get(1)->GetControllerId(), 0);

    // Slots 0 and 1 are held by the joins above, and filling 2 to 7 with controller 3 leaves none
    // free. No player is bound by this, so the refusal below comes from the slots alone.
    for (int slot = 2; slot < gcPlayer::MAX_PLAYERS; ++slot) gcPlayer::SetJoinSlot(slot, 3, 0.0f);
    ResetInput();
    PressPad(2, 30);
    EXPECT_EQ(join->Execute(), -1.0f);

    // Every record taken by controllers that hold no slot: the slot keeps the pressing controller.
    gcPlayer::UnbindAll();
    // UnbindAll has emptied the slots while pad 2 is still down, so the join that was just refused
    // now gets slot 0. Binding the players directly leaves the slots free, which separates the two
    // shortages.
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) gcPlayer::Get(i)->RespondToController(3, false);
    cLogCapture log;
    EXPECT_EQ(join->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Unable to find an available player."));
    EXPECT_EQ(gcPlayer::GetJoinSlot(0), 2);
}

// Code 4 frees players 1..7 with their slots and join data; code 2 frees everything and the default.
TEST_F(PlayerActionTest, ReleasesFreeControllersAndSlots) {
    tPlayerOp* join = Op(tPlayerOp::OP_JOIN_PRESSING);
    PressPad(1, 30);
    ASSERT_EQ(join->Execute(), 0.0f);
    ResetInput();
    PressPad(3, 30);
    // Slot 0 is taken, so the next join lands in slot 1. The join data has to be stored for that
    // slot beforehand, as the join is what hands it to the player.
    ASSERT_EQ(Op(tPlayerOp::OP_SET_JOIN_DATA, 1.0f, 0.5f)->Execute(), 1.0f);
    ASSERT_EQ(join->Execute(), 1.0f);
    ASSERT_EQ(gcPlayer::Get(1)->GetJoinValue(), 0.5f);

    // Player 0 keeps controller 1 and its slot, while player 1 loses controller 3 and its slot.
    EXPECT_EQ(Op(tPlayerOp::OP_RELEASE_OTHERS)->Execute(), 1.0f);
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), 1);
    EXPECT_EQ(gcPlayer::GetJoinSlot(0), 1);
    EXPECT_EQ(gcPlayer::Get(1)->GetControllerId(), -1);
    EXPECT_EQ(gcPlayer::GetJoinSlot(1), -1);
    // Slot 1's join data went with it: the next join there gets 0.
    EXPECT_EQ(join->Execute(), 1.0f);
    // Pad 3 is still pressed and joined slot 1 again. The 0.5 of its first join must not come
    // back, so the value reads 0.
    EXPECT_EQ(gcPlayer::FindByController(3)->GetJoinValue(), 0.0f);

    // Pad 1 was let go before pad 3 was pressed, so 3 is the pressing controller that becomes the
    // default.
    ASSERT_EQ(Op(tPlayerOp::OP_BIND_DEFAULT)->Execute(), 3.0f);
    cLogCapture log;
    EXPECT_EQ(Op(tPlayerOp::OP_RELEASE_ALL)->Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("Default controller unbound from [3]"));
    EXPECT_EQ(gcPlayer::GetDefaultController(), -1);
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) {
        EXPECT_EQ(gcPlayer::Get(i)->GetControllerId(), -1) << i;
        EXPECT_EQ(gcPlayer::GetJoinSlot(i), -1) << i;
    }
    // Releasing twice is harmless: it answers 1 again, but with the default already at -1 there is
    // no second log line.
    EXPECT_EQ(Op(tPlayerOp::OP_RELEASE_ALL)->Execute(), 1.0f);
    EXPECT_EQ(log.Count("Default controller unbound"), 1);
}

// Code 3's join data reaches the player that joins in the slot; a slot outside the table (NaN
// and beyond the 32-bit range too) stores nothing and reaches no assertion.
TEST_F(PlayerActionTest, JoinDataReachesTheJoiningPlayer) {
    // 8 is the first slot past the table of 0 to 7, and 3e9 exceeds the largest int, 2147483647,
    // where a plain float conversion is undefined. Each call still answers 1, so the answer does
    // not tell whether anything was stored.
    for (float slot : {8.0f, -1.0f, std::nanf(""), 3e9f})
        EXPECT_EQ(Op(tPlayerOp::OP_SET_JOIN_DATA, slot, 7.0f)->Execute(), 1.0f);
    EXPECT_EQ(Op(tPlayerOp::OP_SET_JOIN_DATA, 0.0f, 0.5f)->Execute(), 1.0f);
    PressPad(2, 30);
    EXPECT_EQ(Op(tPlayerOp::OP_JOIN_PRESSING)->Execute(), 0.0f);
    EXPECT_EQ(gcPlayer::Get(0)->GetJoinValue(), 0.5f);
}

// Code 5 binds the player and records the controller in its join slot; a negative controller frees
// both; a player outside the table is reported.
TEST_F(PlayerActionTest, AssignBindsThePlayerAndItsSlot) {
    // A is the player and B the controller: player 2 gets controller 3, and join slot 2 records
    // the same 3.
    EXPECT_EQ(Op(tPlayerOp::OP_ASSIGN, 2.0f, 3.0f)->Execute(), 1.0f);
    EXPECT_EQ(gcPlayer::Get(2)->GetControllerId(), 3);
    EXPECT_EQ(gcPlayer::GetJoinSlot(2), 3);
    EXPECT_EQ(Op(tPlayerOp::OP_ASSIGN, 2.0f, -1.0f)->Execute(), 1.0f);
    EXPECT_EQ(gcPlayer::Get(2)->GetControllerId(), -1);
    EXPECT_EQ(gcPlayer::GetJoinSlot(2), -1);

    cLogCapture log;
    EXPECT_EQ(Op(tPlayerOp::OP_ASSIGN, 9.0f, 1.0f)->Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("PlayerAssignController: Invalid player Id [9]."));
    // Player 2 was freed just above, so a refused assignment must leave -1 in every record and
    // slot.
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) {
        EXPECT_EQ(gcPlayer::Get(i)->GetControllerId(), -1) << i;
        EXPECT_EQ(gcPlayer::GetJoinSlot(i), -1) << i;
    }
}

// Codes 3 and 5 evaluate B before A; another code evaluates nothing, changes nothing and answers 1.
TEST_F(PlayerActionTest, BIsEvaluatedBeforeA) {
    // The casts give the braced list a single element type, int. 7 and -1 match no operation and
    // stand for the unknown codes.
    for (int operation : {int(tPlayerOp::OP_SET_JOIN_DATA), int(tPlayerOp::OP_ASSIGN), 7, -1}) {
        SCOPED_TRACE(operation);
        PlayerEvaluationOrder().clear();
        tPlayerOp* action = Op(operation);
        // Made with plain new because Make passes an owner and nothing else, while this node also
        // needs its tag and number.
        action->m_valueA.Set(new tPlayerOrderValue(action, 'A', 1.0f));
        action->m_valueB.Set(new tPlayerOrderValue(action, 'B', 2.0f));
        EXPECT_EQ(action->Execute(), 1.0f);
        const bool both = operation == tPlayerOp::OP_SET_JOIN_DATA || operation == tPlayerOp::OP_ASSIGN;
        EXPECT_EQ(PlayerEvaluationOrder(), both ? "BA" : "");
    }
    // A is 1 and B is 2, so the assignment bound player 1 to controller 2. Once that is undone, no
    // player may hold a controller, which shows that the other three codes bound nobody.
    EXPECT_EQ(gcPlayer::Get(1)->GetControllerId(), 2);
    gcPlayer::AssignController(1, -1);
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) EXPECT_EQ(gcPlayer::Get(i)->GetControllerId(), -1) << i;
}

// A player outside the table is reported and answers 0, a valid one answers 1. The player number
// is truncated, so 2.9 means player 2, and a component that is NaN or infinite is stored as 0
// while its finite neighbours are kept: (4, NaN, 5) becomes (4, 0, 5).
TEST_F(PlayerActionTest, TheAvatarOffsetGoesToAPlayerOfTheTable) {
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        float player;
        float x, y, z;
        const char* report;  // null: stored on player int(player)
        mVector3 stored;
    } cases[] = {
        {8.0f, 1, 2, 3, "PlayerSetAvatarOffset: Invalid player [8]. Must be within. (0 - 7)", {}},
        {-1.0f, 1, 2, 3, "PlayerSetAvatarOffset: Invalid player [-1]. Must be within. (0 - 7)", {}},
        {2.9f, 1, 2, 3, nullptr, mVector3(1, 2, 3)},
        {3.0f, nan, inf, -inf, nullptr, mVector3(0, 0, 0)},
        {3.0f, 4, nan, 5, nullptr, mVector3(4, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        cLogCapture log;
        gcDoPlayerSetAvatarOffset* action = SetOffset(c.player, c.x, c.y, c.z);
        if (c.report) {
            EXPECT_EQ(action->Execute(), 0.0f);
            EXPECT_TRUE(log.Contains(c.report));
            continue;
        }
        // The offset starts at (9, 9, 9), so an expected 0 proves that the action wrote it and did
        // not just leave an earlier value.
        gcPlayer::Get(static_cast<int>(c.player))->SetAvatarOffset(mVector3(9, 9, 9));
        EXPECT_EQ(action->Execute(), 1.0f);
        const mVector3& offset = gcPlayer::Get(static_cast<int>(c.player))->GetAvatarOffset();
        EXPECT_EQ(offset.x, c.stored.x);
        EXPECT_EQ(offset.y, c.stored.y);
        EXPECT_EQ(offset.z, c.stored.z);
    }
    // Players 2 and 3 are left out because the cases above wrote to them.
    for (int i : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(gcPlayer::Get(i)->GetAvatarOffset().x, 0.0f) << i;
}

// The player plays the selected entity; a selection that finds nothing unbinds it; a network
// client leaves the avatar to the server.
TEST_F(PlayerActionTest, SetEntityBindsTheAvatar) {
    gcEntity* crate = MakeEntity("Crate");
    cLogCapture log;
    EXPECT_EQ(SetEntity(8.0f, crate)->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("PlayerSetEntity: Invalid player [8]. Must be within. (0 - 7)"));
    // The refused call must not touch the entity either: it still names no player.
    EXPECT_EQ(crate->GetPlayerIndex(), -1);

    EXPECT_EQ(SetEntity(1.0f, crate)->Execute(), 1.0f);
    EXPECT_EQ(EntityOf(1), crate);
    EXPECT_EQ(crate->GetPlayerIndex(), 1);

    // As a client both directions are refused with 0: the null selection does not unbind player 1,
    // and the crate does not move to player 2.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    EXPECT_EQ(SetEntity(1.0f, nullptr)->Execute(), 0.0f);
    EXPECT_EQ(SetEntity(2.0f, crate)->Execute(), 0.0f);
    EXPECT_EQ(EntityOf(1), crate);
    EXPECT_EQ(EntityOf(2), nullptr);
    gcNetGame::SetRole(0, 0, nwConnectionHandle());

    // The same null selection that the client role refused now takes effect and answers 1. Both
    // sides of the link are cleared, the player's handle and the entity's player index.
    EXPECT_EQ(SetEntity(1.0f, nullptr)->Execute(), 1.0f);
    EXPECT_EQ(EntityOf(1), nullptr);
    EXPECT_EQ(crate->GetPlayerIndex(), -1);
}

// The joining player's script gives it an avatar: the game's joining event sets the entity of
// the player its Param1 names.
TEST_F(PlayerActionTest, AJoiningPlayerGetsItsAvatarFromTheJoiningScript) {
    gcEntity* avatar = MakeEntity("Avatar");
    // Not passed to Own, because this action goes into the event's list and not into m_actions.
    auto* give = Make<gcDoPlayerSetEntity>();
    auto* param1 = Make<gcValEventVar>(give);
    param1->m_nKind = gcValEventVar::KIND_PARAM;
    // Parameter indexes count from 0, so index 0 is Param1. The join puts the number of the
    // joining player there, here 0.
    param1->m_nIndex = 0;
    give->m_player.Set(param1);
    give->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
    give->m_entity.m_Helper.m_hObject = avatar;
    Game().GetEvent(PLAYER_GAME_JOINING).GetList().Append(give);

    PressPad(2, 30);
    // The join runs the appended action before it returns, so the avatar can be checked straight
    // away.
    EXPECT_EQ(Op(tPlayerOp::OP_JOIN_PRESSING)->Execute(), 0.0f);
    EXPECT_EQ(gcPlayer::Get(0)->GetControllerId(), 2);
    EXPECT_EQ(EntityOf(0), avatar);
    EXPECT_EQ(avatar->GetPlayerIndex(), 0);
    // Unbinds the avatar before the fixture takes players and entities down.
    gcPlayer::Get(0)->SetEntity(nullptr);
}

// The action answers 0 on success and on refusal alike, so the cases are told apart by the log and
// by the viewport the player ends up with. An inactive viewport draws a message but is still set.
TEST_F(PlayerActionTest, SetViewportChecksThePlayerAndTheViewport) {
    gcViewport::Get(0)->SetActive(true);
    gcViewport::Get(3)->SetActive(false);
    const struct {
        float player, viewport;
        const char* report;
        int set;  // the viewport player 1 then has
    } cases[] = {
        {8.0f, 0.0f, "PlayerSetViewport: Invalid player [8]. Must be within. (0 - 7)", 1},
        {1.0f, 5.0f, "PlayerSetViewport: Invalid viewport [5]. Must be within. (0 - 4)", 1},
        {1.0f, -1.0f, "PlayerSetViewport: Invalid viewport [-1]. Must be within. (0 - 4)", 1},
        {1.0f, 3.0f, "Setting Player[1] to inactive viewport [3]", 3},
        {1.0f, 0.0f, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.viewport));
        // Each case starts from viewport 1, which no case asks for, so a result of 1 means that
        // the call changed nothing.
        gcPlayer::Get(1)->SetViewport(1);
        cLogCapture log;
        EXPECT_EQ(SetViewport(c.player, c.viewport)->Execute(), 0.0f);
        if (c.report) {
            EXPECT_TRUE(log.Contains(c.report));
        } else {
            EXPECT_FALSE(log.Contains("inactive viewport"));
        }
        EXPECT_EQ(gcPlayer::Get(1)->GetViewport(), c.set);
    }
    // A table that is not made yet counts as inactive.
    gcViewport::ForgetAll();
    cLogCapture log;
    EXPECT_EQ(SetViewport(1.0f, 0.0f)->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Setting Player[1] to inactive viewport [0]"));
    // As with an inactive viewport, the message does not stop the change: player 1 moves from
    // viewport 0 of the last case to the requested 0 and reads it back.
    EXPECT_EQ(gcPlayer::Get(1)->GetViewport(), 0);
    // Makes the table again after ForgetAll, so that what runs next finds its viewports.
    gcViewport::CreateAll();
}

TEST_F(PlayerActionTest, TheWarpIsNotImplemented) {
    cLogCapture log;
    EXPECT_EQ(Own(Make<gcDoPlayerWarp>())->Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("Not implemented.."));
}

TEST_F(PlayerActionTest, Texts) {
    gcEntity* crate = MakeEntity("Crate");
    // A stays unset while B is 1, to show that a missing value is printed as a bare 0 and a number
    // with three decimals.
    tPlayerOp* assign = Op(tPlayerOp::OP_ASSIGN);
    assign->m_valueB.Set(Number(assign, 1.0f));
    // The question marks are escaped because two of them followed by an opening parenthesis form a
    // trigraph, which a compiler that honours trigraphs would turn into a square bracket. Codes
    // that read no values print empty parentheses even when values are set, and the player is
    // printed untruncated as 2.900.
    const std::pair<const gcExpression*, const char*> cases[] = {
        {Op(tPlayerOp::OP_BIND_DEFAULT, 2.0f, 0.5f), "?\?\?( )"},
        {Op(7, 2.0f, 0.5f), "?\?\?( )"},
        {Op(tPlayerOp::OP_SET_JOIN_DATA, 2.0f, 0.5f), "?\?\?( 2.000, 0.500 )"},
        {assign, "?\?\?( 0, 1.000 )"},
        {SetOffset(2.9f, 1.0f, 2.0f, 3.0f), "Player[2.900].SetAvatarOffset( 1.000, 2.000, 3.000 )"},
        {SetEntity(1.0f, crate), "Player[1.000].SetEntity( Crate )"},
        {SetViewport(1.0f, 3.0f), "Player[1.000].SetViewport( 3.000 )"},
        {Own(Make<gcDoPlayerWarp>()), "PlayerWarp( )"},
    };
    for (const auto& [action, text] : cases) EXPECT_EQ(PlayerLine(*action), text);
}

}  // namespace
