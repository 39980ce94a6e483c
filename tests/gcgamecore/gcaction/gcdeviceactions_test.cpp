// The pad, mouse, user and viewport actions over the input stand-ins and the null video layer:
// each operation reaches its device call, bad numbers from values are refused with their report
// and no device assertion, and the old pointer operations read as their new form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/einput/euser.h"
#include "eengine/einput/inputfixture.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdoinputop.h"
#include "gcgamecore/gcaction/gcdomouseop.h"
#include "gcgamecore/gcaction/gcdouserop.h"
#include "gcgamecore/gcaction/gcdoviewportsetconfig.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gameloopfixture.h"

namespace {

using Platform = eInputJoystickPlatform;

// The writer gets the buffer's size as its limit, and the caller receives a copy that doesn't
// depend on the buffer.
std::string DeviceLine(const gcExpression& node) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

// Attaches two pads that differ in their product number, so a test can show that an action on one
// leaves the other alone. The input, player and viewport state behind the actions is global; what
// a test changes has to be put back in TearDown or by the test itself.
class DeviceActionTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The returned number is what PlatSetJoystickState takes. The mapping and pointer calls in
        // the tests name the pads 0 and 1.
        m_nPad0 = Attach(0x1234, 0x5678, "Pad A");
        m_nPad1 = Attach(0x1234, 0x5679, "Pad B");
    }
    // One test binds player 1 to a pad. Undoing that here, before the input layer goes down, keeps
    // the binding out of the next test.
    void TearDown() override {
        gcPlayer::UnbindAll();
        gcPlayer::ResetAll();
        gcGame::SetLocalPlayerId(0);
        InputTest::TearDown();
    }
    // The fixture keeps no list of these objects, so each test deletes what it makes. Values made
    // for an action belong to it and are not deleted separately.
    template <class T>
    T* New() {
        return static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
    }
    // The pad value of the input action, with source 2.
    static void OnPad(gcDoInputOp& action, float pad) {
        action.m_nControllerSource = gcDoInputOp::SOURCE_VALUE;
        action.m_controller.Set(tConst(action, pad));
    }
    // The context lives just for this one Execute. It is built over m_params, so an initiator that
    // the test puts there beforehand is the one the action sees.
    float Run(gcExpression& action) {
        gcScriptContext context(&m_params, &m_frame, nullptr);
        return action.Execute();
    }
    // Takes the whole mapping in its written form, so comparing two snapshots notices a change in
    // any written field and not only in the one a test has in mind.
    static std::vector<uint8_t> MappingBytes(int pad) {
        std::vector<uint8_t> bytes(eInputJoystickMapping::SIZE);
        Platform::GetMapping(pad)->Write(bytes.data());
        return bytes;
    }

    cStaticMemPool m_pool{"DeviceActions", 0x10000, 0};
    gcEventParams m_params;
    gcScriptFrame m_frame;
    int m_nPad0 = -1;
    int m_nPad1 = -1;
};

// Operation 0 for pad -1 takes the rest state of both pads: with the sticks held away from the
// centre, a mapping afterwards finds nothing moved. Moving one axis of pad 0 then maps that axis.
TEST_F(DeviceActionTest, RestOfEveryPadThenAnAxisIsLearnt) {
    // Two axes are held well off the centre: one at 1000, the other at 60000. If the rest state
    // were not taken from the pads, these would look like movements.
    DIJOYSTATE2 held = Rest();
    held.lX = 1000;
    held.lRz = 60000;
    PlatSetJoystickState(m_nPad0, held);
    PlatSetJoystickState(m_nPad1, held);
    auto* rest = New<gcDoInputOp>();
    // For this operation -1 means every pad. The pointer operations refuse the same number.
    OnPad(*rest, -1.0f);
    EXPECT_EQ(Run(*rest), 0.0f);

    auto* learn = New<gcDoInputOp>();
    learn->m_nOperation = gcDoInputOp::OP_MAP_AXIS;
    learn->m_nArg1 = 1;
    learn->m_nArg2 = 1;
    learn->m_nArg3 = 0;
    OnPad(*learn, -1.0f);
    // Taken after the rest operation and before learning, so any difference can only come from the
    // learning step.
    const std::vector<uint8_t> before0 = MappingBytes(0), before1 = MappingBytes(1);
    EXPECT_EQ(Run(*learn), 0.0f);
    EXPECT_EQ(MappingBytes(0), before0);
    EXPECT_EQ(MappingBytes(1), before1);

    // Starts from the held state, so the second slider is the one thing that differs from rest.
    // The two held axes must still not be picked.
    DIJOYSTATE2 moved = held;
    moved.rglSlider[1] = 60000;
    PlatSetJoystickState(m_nPad0, moved);
    learn->m_controller.Set(tConst(*learn, 0.0f));
    EXPECT_EQ(Run(*learn), 0.0f);
    // Arguments 1, 1, 0 lead to m_sticks[3]. The second slider is recorded there as source 8, with
    // the usual centre and with 60000, the position it was moved to, as end A.
    const eInputJoystickMapping::Axis& axis = Platform::GetMapping(0)->m_sticks[3];
    EXPECT_EQ(axis.nSource, 8);
    EXPECT_EQ(axis.nCentre, CENTRE);
    EXPECT_EQ(axis.nEndA, 60000);
    // Learning was aimed at pad 0, so pad 1 keeps its mapping although it took part in the rest
    // operation.
    EXPECT_EQ(MappingBytes(1), before1);
    delete rest;
    delete learn;
}

// A code without a mapping slot changes nothing; 14 maps slot 2, 3 clears it and 4 restores the
// product's preset.
TEST_F(DeviceActionTest, ButtonsAreMappedClearedAndReset) {
    const std::vector<uint8_t> preset = MappingBytes(0);
    DIJOYSTATE2 s = Rest();
    // In DirectInput the high bit of a button's byte means pressed, so 0x80 holds button 77 down.
    s.rgbButtons[77] = 0x80;
    PlatSetJoystickState(m_nPad0, s);
    auto* action = New<gcDoInputOp>();
    OnPad(*action, 0.0f);
    action->m_nOperation = gcDoInputOp::OP_MAP_BUTTON;
    action->m_nButtonCode = 6;
    EXPECT_EQ(Run(*action), 0.0f);
    // Button 77 is held during this run too, so the unchanged mapping is due to code 6 having no
    // slot, not to a missing press.
    EXPECT_EQ(MappingBytes(0), preset);

    action->m_nButtonCode = 14;
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_EQ(Platform::GetMapping(0)->m_nButtons[2], 77);
    action->m_nOperation = gcDoInputOp::OP_UNMAP_BUTTON;
    EXPECT_EQ(Run(*action), 0.0f);
    // The button is still held down here, so clearing doesn't learn it again: the slot goes from
    // 77 to -1.
    EXPECT_EQ(Platform::GetMapping(0)->m_nButtons[2], -1);
    action->m_nOperation = gcDoInputOp::OP_RESET_MAPPING;
    EXPECT_EQ(Run(*action), 0.0f);
    // The whole mapping is compared with the snapshot from the start, not just slot 2.
    EXPECT_EQ(MappingBytes(0), preset);
    delete action;
}

// The pointer follows the global switch; a pad outside 0..3 is refused without the pad layer's
// assertion; no sprite clears the pointer's sprite.
TEST_F(DeviceActionTest, PointersFollowTheGlobalSwitch) {
    auto* mode = New<gcDoInputOp>();
    OnPad(*mode, 0.0f);
    mode->m_nOperation = gcDoInputOp::OP_POINTER_MODE;
    mode->m_value1.Set(tConst(*mode, 1.0f));
    // With the global switch off, the request is answered as usual but the pad gets no pointer.
    EXPECT_EQ(Run(*mode), 0.0f);
    EXPECT_FALSE(eInputJoystick::HasCursor(0));

    auto* enable = New<gcDoInputOp>();
    enable->m_nOperation = gcDoInputOp::OP_ENABLE_POINTERS;
    enable->m_value1.Set(tConst(*enable, 1.0f));
    EXPECT_EQ(Run(*enable), 0.0f);
    EXPECT_TRUE(eInputJoystick::IsCursorFeatureEnabled());
    // The mode is asked for again after the switch goes on; the test doesn't count on the first
    // request being remembered.
    EXPECT_EQ(Run(*mode), 0.0f);
    EXPECT_TRUE(eInputJoystick::HasCursor(0));

    eSprite sprite;
    cHandle handle;
    handle.Set(&sprite);
    // The pad gets a sprite first, or clearing it would have nothing to show.
    eInputJoystick::SetCursorSprite(0, handle);
    auto* clear = New<gcDoInputOp>();
    OnPad(*clear, 0.0f);
    clear->m_nOperation = gcDoInputOp::OP_POINTER_SPRITE;
    EXPECT_EQ(Run(*clear), 0.0f);
    EXPECT_TRUE(eInputJoystick::GetState(0).m_cursorSprite.IsNull());

    // Pad 1 is given the sprite and no pointer before the bad numbers run. Both are checked after
    // the loop, to show that no refused number ended up on a real pad.
    eInputJoystick::SetCursorSprite(1, handle);
    for (gcDoInputOp* action : {mode, clear}) {
        for (float pad : {4.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
            SCOPED_TRACE(pad);
            OnPad(*action, pad);
            cLogCapture log;
            EXPECT_EQ(Run(*action), 0.0f);
            // The expected number goes through the game's own conversion, so the NaN case needs no
            // assumption about which index it becomes.
            const int index = gcValue::ToIndex(pad);
            EXPECT_TRUE(log.Contains("Input: Invalid controller [" + std::to_string(index) + "]"));
            EXPECT_TRUE(log.Assertions().empty());
        }
    }
    EXPECT_EQ(eInputJoystick::GetState(1).m_cursorSprite, handle);
    EXPECT_FALSE(eInputJoystick::HasCursor(1));
    delete mode;
    delete enable;
    delete clear;
}

// Source 1: the pad of the player that controls the entity or its attachment parent; -1 for an
// entity that no player controls. Source 0: the local player's.
TEST_F(DeviceActionTest, TheEntitysPlayerChoosesThePad) {
    eInputJoystick::SetCursorFeature(true);
    gcPlayer::Get(1)->RespondToController(1, false);
    // Only the parent has a player index. The child gets its player through the attachment, and
    // the loose entity has neither.
    gcEntity parent, child, loose;
    parent.SetPlayerIndex(1);
    child.Attach(&parent, -1, false);
    // Neither the controller source nor the entity selection is set, so the action's initial
    // values are what lead it to the initiator.
    auto* action = New<gcDoInputOp>();
    action->m_nOperation = gcDoInputOp::OP_POINTER_MODE;
    action->m_value1.Set(tConst(*action, 1.0f));
    m_params.pParticipants[gcEventParams::INITIATOR] = &child;
    EXPECT_EQ(Run(*action), 0.0f);
    // The way to the pad is child, parent, player 1, pad 1. Pad 0 staying without a pointer shows
    // that the local player was not used.
    EXPECT_TRUE(eInputJoystick::HasCursor(1));
    EXPECT_FALSE(eInputJoystick::HasCursor(0));

    m_params.pParticipants[gcEventParams::INITIATOR] = &loose;
    {
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Contains("Input: Invalid controller [-1]"));
    }
    // The initiator is still the loose entity. It no longer matters, because this source goes by
    // the local player, who is player 0 with pad 0.
    action->m_nControllerSource = gcDoInputOp::SOURCE_DEFAULT;
    gcGame::SetLocalPlayerId(0);
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_TRUE(eInputJoystick::HasCursor(0));
    // Undoes the link while both entities still exist; they are locals and are destroyed at the
    // end of the test.
    child.Detach(false, true);
    delete action;
}

// Every operation, known or not, answers 0.0.
TEST_F(DeviceActionTest, EveryInputOperationAnswersZero) {
    auto* action = New<gcDoInputOp>();
    OnPad(*action, 0.0f);
    // Most fields stay unset on purpose of the loop: operations have to cope with missing values
    // and sprites as well as with numbers such as -1 that name no operation.
    for (int32_t operation = -1; operation <= 16; ++operation) {
        SCOPED_TRACE(operation);
        action->m_nOperation = operation;
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Assertions().empty());
    }
    delete action;
}

// Version 4: operation 11 took the pad from value 1 and the mode from value 2, and 13 the pad
// from value 1; they read as 9 and 12 with the pad in the controller value.
TEST_F(DeviceActionTest, OldPointerOperationsReadAsTheNewOnes) {
    for (int32_t old : {11, 13}) {
        SCOPED_TRACE(old);
        // This action is only a source of nodes for the file. Its own fields are not written as
        // they stand; the old layout is put together by hand below.
        auto* source = New<gcDoInputOp>();
        source->m_nOperation = old;
        source->m_value1.Set(tConst(*source, 2.0f));
        source->m_value2.Set(tConst(*source, 1.0f));
        const std::string path = m_dir / "old";
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            // The 4 is the version that makes the reader translate the operation. The order that
            // follows is fixed by the layout: action part, entity, five words, value 1, value 2,
            // sprite.
            cWriteBlock block(file, 4);
            tLayAction(file);
            source->m_entity.Write(file);
            for (int32_t word : {old, 0, 0, 0, 14}) block.WriteInt(word);
            tLayNode(block, source->m_value1.Get());
            // Operation 13 had no second value, so an empty node is written for it even though the
            // source action holds one.
            tLayNode(block, old == 11 ? source->m_value2.Get() : nullptr);
            source->m_sprite.Write(file);
            block.End();
        }
        auto* read = New<gcDoInputOp>();
        {
            cFile file;
            ASSERT_TRUE(file.Open(path.c_str()));
            ASSERT_TRUE(read->Read(file, &m_pool));
        }
        // 11 becomes 9 and 13 becomes 12.
        EXPECT_EQ(read->m_nOperation, old == 11 ? 9 : 12);
        EXPECT_EQ(read->m_nControllerSource, gcDoInputOp::SOURCE_VALUE);
        ASSERT_NE(read->m_controller.Get(), nullptr);
        // The 2.0 written as value 1 is now the controller value.
        EXPECT_EQ(read->m_controller.GetFloat(), 2.0f);
        // A node that has moved to another field must still belong to the action that was read,
        // since the action is responsible for its values.
        EXPECT_EQ(read->m_controller.Get()->GetOwner(), read);
        // For operation 11 the mode moves up from value 2 to value 1, so 1.0 is found there.
        // Operation 13 had just the pad, which leaves value 1 empty. In both cases value 2 ends up
        // empty.
        if (old == 11) {
            ASSERT_NE(read->m_value1.Get(), nullptr);
            EXPECT_EQ(read->m_value1.GetFloat(), 1.0f);
        } else {
            EXPECT_EQ(read->m_value1.Get(), nullptr);
        }
        EXPECT_EQ(read->m_value2.Get(), nullptr);
        delete read;
        delete source;
    }
}

TEST_F(DeviceActionTest, InputTexts) {
    auto* action = New<gcDoInputOp>();
    // The question marks are literal text. They are written with backslashes because two of them
    // followed by a bracket would form a trigraph, which older C++ standards replace with another
    // character. The rows show the prefix rules: source 2 prints the controller's number, sources
    // 0 and 1 print the default here, and operation 14 prints no prefix at all.
    const struct {
        int32_t source, operation;
        int8_t kind;
        const char* line;
    } cases[] = {
        {0, 1, 1, "<Default>.Input.?\?\?( ?\?\?, ?\?\?, ?\?\? )"},
        {1, 2, 0, "<Default>.Input.?\?\?( ?\?\? )"},
        {2, 9, 1, "Controller[3].Input.?\?\?( 1 )"},
        {2, 5, 1, "Controller[3].Input.?\?\?( 1, 0 )"},
        {0, 14, 1, "Input.?\?\?( 1 )"},
        {0, 4, 1, "<Default>.Input.?\?\?( )"},
        {0, 12, 1, "<Default>.Input.?\?\?( <none> )"},
    };
    // Both values are whole and appear without decimals: 3.0 as the 3 in the brackets, 1.0 as the
    // argument 1.
    action->m_controller.Set(tConst(*action, 3.0f));
    action->m_value1.Set(tConst(*action, 1.0f));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        action->m_nControllerSource = c.source;
        action->m_nOperation = c.operation;
        action->m_entity.m_Helper.m_nKind = c.kind;
        EXPECT_EQ(DeviceLine(*action), c.line);
    }
    action->m_nControllerSource = 1;
    action->m_nOperation = 0;
    // With source 1 and an entity kind that selects something, the entity's own text takes the
    // place of the default prefix.
    action->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    EXPECT_NE(DeviceLine(*action).find(".Input.?\?\?( )"), std::string::npos);
    // A reverse search from position 0 can only match at the very start, so this says that the
    // line doesn't begin with the default prefix.
    EXPECT_NE(DeviceLine(*action).rfind("<Default>", 0), 0u);
    delete action;
}

// The drag box begins, moves and ends with the colour and the material; a move without a begin
// moves the end of the inactive box. The cursor takes the sprite, none, or the game's.
TEST_F(DeviceActionTest, MouseBoxAndCursor) {
    eSprite sprite;
    cHandle handle;
    handle.Set(&sprite);
    auto* action = New<gcDoMouseOp>();
    // Run before any begin: the end point follows the mouse to 30, -20, but no drag starts.
    action->m_nOperation = gcDoMouseOp::OP_UPDATE_SELECTION;
    eInputMouse::GetState().m_nX = 30;
    eInputMouse::GetState().m_nY = -20;
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_FALSE(eInputMouse::IsDragging());
    EXPECT_EQ(eInputMouse::GetState().m_fDragEndX, 30.0f);
    EXPECT_EQ(eInputMouse::GetState().m_fDragEndY, -20.0f);

    action->m_nOperation = gcDoMouseOp::OP_BEGIN_SELECTION;
    action->m_color = mColor(0x80112233u);
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_TRUE(eInputMouse::IsDragging());
    EXPECT_EQ(eInputMouse::GetState().m_nDragColour, 0x80112233u);
    // The box starts where the mouse is when the begin runs, which is still x = 30.
    EXPECT_EQ(eInputMouse::GetState().m_fDragStartX, 30.0f);
    eInputMouse::GetState().m_nX = 50;
    action->m_nOperation = gcDoMouseOp::OP_UPDATE_SELECTION;
    EXPECT_EQ(Run(*action), 0.0f);
    // After the mouse moves to 50 the box spans 30 to 50: a move changes the end and leaves the
    // start alone.
    EXPECT_EQ(eInputMouse::GetState().m_fDragEndX, 50.0f);
    EXPECT_EQ(eInputMouse::GetState().m_fDragStartX, 30.0f);
    action->m_nOperation = gcDoMouseOp::OP_END_SELECTION;
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_FALSE(eInputMouse::IsDragging());

    // A sprite is set first so that the action, whose own sprite is empty, has something to
    // remove.
    eInputMouse::SetCursorSprite(handle);
    action->m_nOperation = gcDoMouseOp::OP_SET_CURSOR;
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_TRUE(eInputMouse::GetCursorSprite().IsNull());
    EXPECT_EQ(DeviceLine(*action), "Mouse.?\?\?( <none> )");

    // Without a game the game's cursor changes nothing.
    eInputMouse::SetCursorSprite(handle);
    action->m_nOperation = gcDoMouseOp::OP_GAME_CURSOR;
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_EQ(eInputMouse::GetCursorSprite(), handle);
    EXPECT_EQ(DeviceLine(*action), "Mouse.?\?\?( )");
    {
        // From here until the end of the block a game exists. Its cursor sprite is empty at first,
        // so the same operation that changed nothing before now clears the cursor.
        gcGame game;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(eInputMouse::GetCursorSprite().IsNull());
        game.m_hCursorSprite = handle;
        // Cleared by hand, so the sprite found afterwards must have come from the game.
        eInputMouse::SetCursorSprite(cHandle());
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_EQ(eInputMouse::GetCursorSprite(), handle);
    }
    // The cursor state is global while the sprite is a local of this test, so the cursor has to
    // let go of it before the test ends.
    eInputMouse::SetCursorSprite(cHandle());
    delete action;
}

// Counts of 0..4 and users 0..3 are set; others are reported and change nothing.
TEST_F(DeviceActionTest, UsersAreCountedAndChosen) {
    // The user state is global; both numbers are saved here and put back at the end.
    const int oldCount = eUser::GetNumUsers();
    const int oldUser = eUser::GetCurrentUser();
    auto* action = New<gcDoUserOp>();
    // The node is kept at hand so that its number can be changed in place for each case.
    auto* value = tConst(*action, 2.0f);
    action->m_value.Set(value);
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_EQ(eUser::GetNumUsers(), 2);
    // The nearest whole numbers outside the accepted range of 0 to 4. The count must stay at the 2
    // set above.
    for (float bad : {5.0f, -1.0f}) {
        value->m_fValue = bad;
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Contains("UserOp: Invalid number of users [" + std::to_string(int(bad)) + "]"));
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(eUser::GetNumUsers(), 2);
    }
    action->m_nOperation = gcDoUserOp::OP_SET_DEFAULT_USER;
    value->m_fValue = 3.0f;
    // User 3 is accepted while the count is 2, so the choice is checked against the fixed range 0
    // to 3 and not against the number of users.
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_EQ(eUser::GetCurrentUser(), 3);
    for (float bad : {4.0f, -1.0f}) {
        value->m_fValue = bad;
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Contains("UserOp: Invalid user [" + std::to_string(int(bad)) + "]"));
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(eUser::GetCurrentUser(), 3);
    }
    // An unknown operation still answers 0.0. The -1 in the text below is the last bad number of
    // the loop, which is still in the value node.
    action->m_nOperation = 7;
    EXPECT_EQ(Run(*action), 0.0f);
    EXPECT_EQ(DeviceLine(*action), "User.?\?\?( -1 )");
    eUser::SetNumUsers(oldCount);
    eUser::SetCurrentUser(oldUser);
    delete action;
}

// Starts the video at 640 x 480 before the viewports are made, since the rectangles expected below
// are those of that screen. TearDown resets the viewports and goes back to layout 0 before the
// base class closes the video.
class ViewportActionTest : public GameLoopTest {
protected:
    void SetUp() override {
        GameLoopTest::SetUp();
        StartVideo(640, 480);
        gcViewport::CreateAll();
    }
    void TearDown() override {
        gcViewport::ResetAll();
        gcViewport::SetLayout(0);
        GameLoopTest::TearDown();
    }
    gcDoViewportSetConfig* New(int32_t operation) {
        auto* action =
            static_cast<gcDoViewportSetConfig*>(cNewObject<gcDoViewportSetConfig>(&m_pool, nullptr));
        action->m_nOperation = operation;
        return action;
    }
    cStaticMemPool m_pool{"ViewportActions", 0x4000, 0};
};

// The layouts' rectangles on a 640 x 480 screen; layout 5 shows no viewport.
TEST_F(ViewportActionTest, LayoutsPlaceTheViewports) {
    using R = eViewport;
    // Each rectangle is x, y, width, height. In layout 4 the wide view takes two thirds of 640,
    // about 426.7, rounded to 427; the remaining 213 go to three views of 160 each, which fill the
    // height of 480.
    const struct {
        int layout, views;
        R rects[4];
    } cases[] = {
        {0, 1, {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}}},
        {1, 2, {{0, 0, 640, 240}, {0, 240, 640, 240}, {0, 0, 640, 240}, {0, 240, 640, 240}}},
        {2, 2, {{0, 0, 320, 480}, {320, 0, 320, 480}, {0, 0, 320, 480}, {320, 0, 320, 480}}},
        {3, 4, {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}, {320, 240, 320, 240}}},
        {4, 4, {{0, 0, 427, 480}, {427, 0, 213, 160}, {427, 160, 213, 160}, {427, 320, 213, 160}}},
        {5, 0, {}},
    };
    auto* action = New(gcDoViewportSetConfig::OP_SET_LAYOUT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        action->m_nLayout = c.layout;
        // The viewport action answers 1.0, where the input, mouse and user actions answer 0.0.
        EXPECT_EQ(action->Execute(), 1.0f);
        EXPECT_EQ(gcViewport::GetLayout(), c.layout);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(gcViewport::Get(i)->IsActive(), i < c.views) << "viewport " << i;
            // Rectangles are compared for active viewports only, so the entries past the view
            // count in layouts 0 to 2 are not checked.
            if (i < c.views) {
                EXPECT_EQ(gcViewport::Get(i)->GetCamera()->GetView().GetViewport(), c.rects[i]) << i;
            }
        }
    }
    EXPECT_EQ(DeviceLine(*action), "?\?\?( ?\?\? )");
    delete action;
}

// Single view on, then off, gives back the layout set before.
TEST_F(ViewportActionTest, SingleViewRestoresTheLayout) {
    auto* layout = New(gcDoViewportSetConfig::OP_SET_LAYOUT);
    // Layout 3 is used because single view itself switches to layout 0; starting from 0 would not
    // show whether the old layout came back.
    layout->m_nLayout = 3;
    layout->Execute();
    auto* on = New(gcDoViewportSetConfig::OP_SINGLE_VIEW_ON);
    auto* off = New(gcDoViewportSetConfig::OP_SINGLE_VIEW_OFF);
    EXPECT_EQ(on->Execute(), 1.0f);
    EXPECT_EQ(gcViewport::GetLayout(), 0);
    EXPECT_TRUE(gcViewport::IsSingleView());
    EXPECT_EQ(off->Execute(), 1.0f);
    EXPECT_EQ(gcViewport::GetLayout(), 3);
    EXPECT_FALSE(gcViewport::IsSingleView());
    delete layout;
    delete on;
    delete off;
}

// Viewport 4 is active only with a render target; the world and projection switches act on the
// value's viewport, and a viewport outside 0..4 or NaN is refused without the table's assertion.
TEST_F(ViewportActionTest, RenderTargetWorldAndProjection) {
    auto* target = New(gcDoViewportSetConfig::OP_RENDER_TARGET);
    // Switched on by hand, so that the inactive state afterwards is the work of the operation,
    // which has no render target to show.
    gcViewport::Get(4)->SetActive(true);
    EXPECT_EQ(target->Execute(), 1.0f);
    EXPECT_FALSE(gcViewport::Get(4)->IsActive());
    EXPECT_EQ(DeviceLine(*target), "?\?\?( <none> )");

    auto* action = New(gcDoViewportSetConfig::OP_WORLD_OFF);
    auto* value = tConst(*action, 2.0f);
    action->m_viewport.Set(value);
    EXPECT_EQ(action->Execute(), 1.0f);
    EXPECT_FALSE(gcViewport::Get(2)->IsWorldVisible());
    // The neighbouring viewport is checked too, to show that the switch acts on number 2 alone.
    EXPECT_TRUE(gcViewport::Get(1)->IsWorldVisible());
    action->m_nOperation = gcDoViewportSetConfig::OP_WORLD_ON;
    EXPECT_EQ(action->Execute(), 1.0f);
    EXPECT_TRUE(gcViewport::Get(2)->IsWorldVisible());
    action->m_nOperation = gcDoViewportSetConfig::OP_ORTHO_ON;
    EXPECT_EQ(action->Execute(), 1.0f);
    action->m_nOperation = gcDoViewportSetConfig::OP_ORTHO_OFF;
    EXPECT_EQ(action->Execute(), 1.0f);
    EXPECT_EQ(DeviceLine(*action), "?\?\?( 2 )");

    // The switch is set to off for the bad numbers because all viewports are visible at this
    // point. A refused number that still reached one of them would leave it hidden, which the loop
    // over the whole table would find.
    action->m_nOperation = gcDoViewportSetConfig::OP_WORLD_OFF;
    for (float bad : {5.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        value->m_fValue = bad;
        cLogCapture log;
        EXPECT_EQ(action->Execute(), 1.0f);
        EXPECT_TRUE(log.Contains("ViewportSetConfig: Invalid viewport [" +
                                 std::to_string(gcValue::ToIndex(bad)) + "]"));
        EXPECT_TRUE(log.Assertions().empty());
    }
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i)
        EXPECT_TRUE(gcViewport::Get(i)->IsWorldVisible()) << i;
    delete target;
    delete action;
}

// Before the table is made, nothing is configured and nothing asserts.
TEST(ViewportActionWithoutTable, ChangesNothing) {
    // Takes the global viewport table away. The test has no fixture, so it also needs a pool of
    // its own.
    gcViewport::ForgetAll();
    cStaticMemPool pool{"NoViewports", 0x1000, 0};
    for (int32_t operation = 0; operation <= 8; ++operation) {
        auto* action = static_cast<gcDoViewportSetConfig*>(cNewObject<gcDoViewportSetConfig>(&pool, nullptr));
        action->m_nOperation = operation;
        cLogCapture log;
        EXPECT_EQ(action->Execute(), 1.0f);
        EXPECT_TRUE(log.Assertions().empty());
        // Deleted on each turn, so the small pool holds one action at a time.
        delete action;
    }
    // Makes the table again, so tests that run later in the same process find it.
    gcViewport::CreateAll();
}

}  // namespace
