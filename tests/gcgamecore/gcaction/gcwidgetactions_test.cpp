// The widget actions on real controls: texts, colours, fonts, origins, state sprites, the state
// mask, the focus and the edit-box operations, with the checks of values that come from records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdouieditboxop.h"
#include "gcgamecore/gcaction/gcdouifade.h"
#include "gcgamecore/gcaction/gcdouisetfocus.h"
#include "gcgamecore/gcaction/gcdouisetfont.h"
#include "gcgamecore/gcaction/gcdouisetorigin.h"
#include "gcgamecore/gcaction/gcdouisetsprite.h"
#include "gcgamecore/gcaction/gcdouisetstate.h"
#include "gcgamecore/gcaction/gcdouisettext.h"
#include "gcgamecore/gcaction/gcdouisettextcolor.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuieditbox.h"
#include "gcgamecore/gcui/gcuifade.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcui/uitestkit.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// Fixture with one dialog that holds a text control, an edit box and a plain sprite widget. A test
// makes an action with Action, fills in its fields and executes it with Run, which hands the
// chosen widget over as the initiator of the event. Checks then read the widget or the dialog
// directly, next to the 1.0 or 0.0 that the action returned.
class WidgetActionsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        tStringConst::Type();
        m_pDialog = MakeDialog();
        // One cell is enough, since Add places its controls in cell 0, 0.
        m_pDialog->GetRoot().SetGridSize(1, 1);
        m_pText = Add<gcUITextControl>("Text");
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a control
        // without its buffer.
        ASSERT_TRUE(m_pText->SetCapacity(64));
        m_pBox = Add<gcUIEditBox>("Box");
        // The capacity includes the terminator, so the box holds at most seven characters. The
        // edit-box test fills it exactly.
        ASSERT_TRUE(m_pBox->SetCapacity(8));
        m_pPlain = AddWidget(m_pDialog->GetRoot(), 0, 0, "Plain");
        ShowRoot(*m_pDialog);
    }
    // The actions go first, while the sprites and widgets they refer to still exist. The sprites
    // follow the dialog, whose controls may still show them, and the base fixture is taken down
    // last.
    void TearDown() override {
        for (cBase* action : m_actions) delete action;
        delete m_pDialog;
        for (eSprite* sprite : m_sprites) delete sprite;
        UITest::TearDown();
    }
    template <class T>
    T* Add(const char* name) {
        // The root group is passed as the owner, but the control also has to be registered with
        // the dialog and given a cell of the group; the three steps are separate.
        auto* control = Make<T>(&m_pDialog->GetRoot());
        control->SetName(name);
        m_pDialog->AddControl(control);
        m_pDialog->GetRoot().AddWidget(gcUIWidgetGroup::Cell{0, 0}, control);
        return control;
    }
    // An action of the class whose widget is the initiator of the run.
    template <class T>
    T* Action() {
        T* action = Make<T>();
        // With this kind the action takes its widget from the event parameters that Run fills in.
        // A test can overwrite the kind to select nothing.
        action->m_widget.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR;
        // Recording the action hands its deletion to TearDown.
        m_actions.push_back(action);
        return action;
    }
    // The value fields of the actions take expressions, not floats, so a constant is wrapped in a
    // node that has the action as its owner.
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    eSprite* NewSprite(const char* name) {
        auto* sprite = Make<eSprite>();
        sprite->SetName(name);
        // The second half of the id counts the sprites made so far: the first gets 1, the second
        // 2. It must be computed before the push_back below, and it keeps the ids distinct within
        // a test.
        sprite->SetGUID(cGUID(0x3D7, uint32_t(m_sprites.size() + 1)));
        cManager::Add(sprite);
        m_sprites.push_back(sprite);
        return sprite;
    }
    // Makes the selection name one given sprite, independent of the event's participants. Without
    // this call the selection resolves to nothing, which some tests rely on.
    static void Fix(gcDesiredSprite& desired, eSprite* sprite) {
        desired.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
        desired.m_Helper.m_hObject = sprite;
    }
    float Run(gcExpression& action, gcUIWidget* widget) {
        // The parameters are kept between runs, so the initiator is written each time, also when
        // it is null to stand for no widget.
        m_params.pParticipants[gcEventParams::INITIATOR] = widget;
        // Execute takes no arguments, so the action reaches the participants through this context,
        // which has to stay alive until the call returns.
        gcScriptContext context(&m_params, &m_frame, nullptr);
        return action.Execute();
    }
    static std::u16string Text(const gcUITextControl& control) {
        const char16_t* text = control.GetText();
        // A control may have no text pointer at all; that is turned into an empty string, since a
        // string must not be built from null.
        return text ? std::u16string(text) : std::u16string();
    }

    // Only the dialog is deleted in TearDown. The three widgets below belong to its root group and
    // are not deleted on their own.
    gcUIDialog* m_pDialog = nullptr;
    gcUITextControl* m_pText = nullptr;
    gcUIEditBox* m_pBox = nullptr;
    tSpriteWidget* m_pPlain = nullptr;
    std::vector<cBase*> m_actions;
    std::vector<eSprite*> m_sprites;
    gcEventParams m_params;
    gcScriptFrame m_frame;
};

TEST_F(WidgetActionsTest, SetTextFromATableKeepsTheTextOutsideTheTable) {
    // The table gets two strings, so the valid numbers are 0 and 1.
    gcStringTable* table = MakeTable(0x51);
    gcStringRef refs[2];
    const char16_t* texts[] = {u"First", u"Second"};
    for (int i = 0; i < 2; ++i) {
        auto* string = Make<gcString>(table);
        string->SetText(texts[i]);
        table->AddString(string, refs[i]);
    }
    auto* action = Action<gcDoUISetText>();
    action->m_nSource = gcDoUISetText::SOURCE_TABLE;
    auto* selection = Make<gcDesiredStringTable>(action);
    selection->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    selection->m_Helper.m_hObject = table;
    action->m_pStringTable.Set(selection);
    m_pText->SetText(u"Old");
    // One step past either end: the action returns 0.0 and the control keeps the text it had.
    for (float outside : {-1.0f, 2.0f}) {
        action->m_number.Set(Number(action, outside));
        EXPECT_EQ(Run(*action, m_pText), 0.0f) << outside;
        EXPECT_EQ(Text(*m_pText), u"Old");
    }
    action->m_number.Set(Number(action, 0.0f));
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(Text(*m_pText), u"First");
    action->m_number.Set(Number(action, 1.0f));
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(Text(*m_pText), u"Second");
}

TEST_F(WidgetActionsTest, SetTextParameterModeChoosesWholeTextOrParameter) {
    // One parameter of capacity 16, so 0 is the only valid parameter index.
    ASSERT_TRUE(m_pText->SetStringParamCount(1, 16));
    auto* action = Action<gcDoUISetText>();
    auto* value = Make<tStringConst>(action);
    value->m_text = u"Hello";
    action->m_nSource = gcDoUISetText::SOURCE_VALUE;
    action->m_pStringValue.Set(value);
    action->m_nParamIndex = 0;
    // Mode 0: the whole text, whatever the index says.
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(Text(*m_pText), u"Hello");
    m_pText->SetText(u"Kept");
    // Mode 1 writes the parameter at m_nParamIndex and leaves the text itself alone, which is why
    // the text was changed to another value first.
    action->m_nParamMode = 1;
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(Text(*m_pText), u"Kept");
    // Must stop the test on null, because the next line builds a string from the pointer.
    ASSERT_NE(m_pText->GetStringParam(0), nullptr);
    EXPECT_EQ(std::u16string(m_pText->GetStringParam(0)), u"Hello");
    // Past the parameters (a stored index beyond the 32-bit range too): the control refuses, the
    // action still answers 1.0.
    for (uint32_t index : {1u, 0x80000000u, 0xFFFFFFFFu}) {
        // Read as signed numbers, 0x80000000 and 0xFFFFFFFF are negative, so a check against the
        // upper end alone would let them through.
        action->m_nParamIndex = index;
        cLogCapture log;
        EXPECT_EQ(Run(*action, m_pText), 1.0f);
        EXPECT_TRUE(log.Contains("out of range")) << index;
        EXPECT_EQ(Text(*m_pText), u"Kept");
        EXPECT_TRUE(log.Assertions().empty());
    }
}

TEST_F(WidgetActionsTest, ClassAndKindOfTheSelection) {
    // Two ways to be refused, both with 0.0: a widget of the wrong class is logged, a selection
    // that yields no widget stays silent.
    auto* action = Action<gcDoUISetTextColor>();
    {
        cLogCapture log;
        EXPECT_EQ(Run(*action, m_pPlain), 0.0f);
        EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid UI Widget."));
    }
    // Kind 0 selects nothing, although Run still supplies a valid text control as the initiator.
    action->m_widget.m_nKind = 0;
    cLogCapture log;
    EXPECT_EQ(Run(*action, m_pText), 0.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WidgetActionsTest, TextColourSlotsAndFont) {
    auto* colour = Action<gcDoUISetTextColor>();
    colour->m_color = mColor(0x11223344u);
    // All four slots are saved, so the checks can show that a run changed no slot other than the
    // intended one.
    const uint32_t before[4] = {m_pText->GetColor(0), m_pText->GetColor(1), m_pText->GetColor(2),
                                m_pText->GetColor(3)};
    // The slots are 0 to 3. Slot 4 changes none of them, yet the action still answers 1.0.
    colour->m_nSlot = 4;
    EXPECT_EQ(Run(*colour, m_pText), 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m_pText->GetColor(i), before[i]);
    colour->m_nSlot = 2;
    EXPECT_EQ(Run(*colour, m_pText), 1.0f);
    EXPECT_EQ(m_pText->GetColor(2), 0x11223344u);
    EXPECT_EQ(m_pText->GetColor(1), before[1]);

    eFont font;
    font.SetGUID(cGUID(0x3D8, 1));
    cManager::Add(&font);
    auto* setFont = Action<gcDoUISetFont>();
    setFont->m_hFont = &font;
    // Cleared first, so that the flag seen after the run can only come from the font change.
    m_pText->SetFlag(gcUIWidget::UIWF_LAYOUTDIRTY, false);
    EXPECT_EQ(Run(*setFont, m_pText), 1.0f);
    EXPECT_EQ(m_pText->GetFont(), &font);
    EXPECT_TRUE(m_pText->HasFlags(gcUIWidget::UIWF_LAYOUTDIRTY));
    // The same font again asks for no layout.
    m_pText->SetFlag(gcUIWidget::UIWF_LAYOUTDIRTY, false);
    EXPECT_EQ(Run(*setFont, m_pText), 1.0f);
    EXPECT_FALSE(m_pText->HasFlags(gcUIWidget::UIWF_LAYOUTDIRTY));
    // The font is a local of this test while the control lives until TearDown, so the control must
    // let go of it here.
    m_pText->SetFont(cHandleT<eFont>());
}

TEST_F(WidgetActionsTest, OriginOfTheWidgetOrItsDialog) {
    auto* action = Action<gcDoUISetOrigin>();
    // Without m_bDialog the origin becomes the anchor of the widget, and the dialog keeps its 5.
    // With it the origin goes to the widget's dialog, and the widget keeps its 7.
    action->m_nOrigin = 7;
    EXPECT_EQ(Run(*action, m_pPlain), 1.0f);
    EXPECT_EQ(m_pPlain->GetAnchor(), 7);
    EXPECT_EQ(m_pDialog->GetAnchor(), 5);
    action->m_bDialog = true;
    action->m_nOrigin = 3;
    EXPECT_EQ(Run(*action, m_pPlain), 1.0f);
    EXPECT_EQ(m_pDialog->GetAnchor(), 3);
    EXPECT_EQ(m_pPlain->GetAnchor(), 7);
    // Neither resolves: still 1.0.
    for (bool dialog : {false, true}) {
        action->m_bDialog = dialog;
        EXPECT_EQ(Run(*action, nullptr), 1.0f);
    }
}

TEST_F(WidgetActionsTest, SetSpriteChecksTheSpriteAndTheState) {
    eSprite* sprite = NewSprite("Shiny");
    auto* action = Action<gcDoUISetSprite>();
    action->m_nState = 2;
    {
        cLogCapture log;
        // No sprite has been selected yet: the action returns 0.0 without logging anything.
        EXPECT_EQ(Run(*action, m_pText), 0.0f);
        EXPECT_TRUE(log.Lines().empty());
    }
    Fix(action->m_sprite, sprite);
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(m_pText->GetStateSprites().Get(2), sprite);
    // Only the state named by the action receives the sprite.
    EXPECT_EQ(m_pText->GetStateSprites().Get(0), nullptr);

    action->m_nState = 0;
    // Here a gamer picture is not available: the action logs that and sets the selected sprite
    // instead, still returning 1.0.
    action->m_bGamerPicture = true;
    {
        cLogCapture log;
        EXPECT_EQ(Run(*action, m_pText), 1.0f);
        EXPECT_TRUE(
            log.Contains("GamerPicture would of been set but we are not running on the right platform."));
    }
    EXPECT_EQ(m_pText->GetStateSprites().Get(0), sprite);

    action->m_bGamerPicture = false;
    // The states are 0 to 2, so these are the first values past either end. Both are logged and
    // refused without an assertion.
    for (int32_t state : {3, -1}) {
        action->m_nState = state;
        cLogCapture log;
        EXPECT_EQ(Run(*action, m_pText), 0.0f);
        EXPECT_TRUE(log.Contains("UISetSprite: Invalid sprite state [" + std::to_string(state) + "]"));
        EXPECT_TRUE(log.Assertions().empty());
    }
}

TEST_F(WidgetActionsTest, StateMaskNeedsAControlForSizeAndSprite) {
    auto* action = Action<gcDoUISetState>();
    // Each bit enables one field: 0x1 the x position, 0x4 the width and 0x10 the opacity. Fields
    // without their bit are left alone.
    action->m_nMask = 0x1 | 0x4 | 0x10;
    action->m_x.Set(Number(action, 8.0f));
    action->m_width.Set(Number(action, 50.0f));
    action->m_opacity.Set(Number(action, 0.0f));
    const mVector2 offset = m_pPlain->GetOffset();
    const uint8_t opacity = m_pPlain->GetOpacityByte();
    // A plain widget has no size to set, so the whole action is refused before any bit is applied:
    // x and opacity, which it could have taken, stay as they were.
    EXPECT_EQ(Run(*action, m_pPlain), 0.0f);
    EXPECT_EQ(m_pPlain->GetOffset().x, offset.x);
    EXPECT_EQ(m_pPlain->GetOpacityByte(), opacity);
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(m_pText->GetOffset().x, 8.0f);
    EXPECT_EQ(m_pText->GetSize().x, 50.0f);
    EXPECT_EQ(m_pText->GetOpacityByte(), 0);
}

TEST_F(WidgetActionsTest, StatePositionsAreClampedAndNaNSkipsItsBit) {
    auto* action = Action<gcDoUISetState>();
    action->m_nMask = 0x1 | 0x2 | 0x10;
    // Set once for all cases; y has to come out as -3 each time, also when x and opacity are NaN.
    action->m_y.Set(Number(action, -3.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, opacity, expectX;
        int expectOpacity;
    };
    // The positions come out as a signed 16-bit count of 1/32 units: 10.01 is cut to 320/32 =
    // 10.0, and the ends are 32767/32 = 1023.96875 and -32768/32 = -1024. Opacity is clamped to
    // 0..1 and scaled to a byte: 0.5 * 255 = 127.5 is cut to 127. The order matters, since the
    // last row expects what the third one left behind.
    const Case cases[] = {
        {10.01f, 1.2f, 10.0f, 255},
        {5000.0f, 0.5f, 1023.96875f, 127},
        {-5000.0f, -1.0f, -1024.0f, 0},
        {nan, nan, -1024.0f, 0},  // both NaN: the earlier values stay
    };
    for (const Case& c : cases) {
        action->m_x.Set(Number(action, c.x));
        action->m_opacity.Set(Number(action, c.opacity));
        cLogCapture log;
        EXPECT_EQ(Run(*action, m_pPlain), 1.0f);
        EXPECT_EQ(m_pPlain->GetOffset().x, c.expectX) << c.x;
        EXPECT_EQ(m_pPlain->GetOffset().y, -3.0f);
        EXPECT_EQ(m_pPlain->GetOpacityByte(), c.expectOpacity) << c.opacity;
        EXPECT_TRUE(log.Assertions().empty());
    }
}

TEST_F(WidgetActionsTest, StateSpriteBitAndFlags) {
    eSprite* sprite = NewSprite("Dim");
    // Gives state 1 a sprite beforehand, so that the clearing can be seen.
    m_pText->SetStateSprite(1, sprite);
    auto* action = Action<gcDoUISetState>();
    // These three bits cover the enabled flag, the visible flag and the state sprite.
    action->m_nMask = 0x20 | 0x40 | 0x80;
    action->m_enabled.Set(Number(action, 0.0f));
    action->m_visible.Set(Number(action, 0.0f));
    action->m_nSpriteState = 1;
    // A sprite that does not resolve clears the state's sprite.
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(m_pText->GetStateSprites().Get(1), nullptr);
    EXPECT_FALSE(m_pText->HasFlags(gcUIWidget::UIWF_ENABLED));
    EXPECT_FALSE(m_pText->HasFlags(gcUIWidget::UIWF_VISIBLE));

    Fix(action->m_sprite, sprite);
    // Any value other than zero should read as enabled, so 2.0 is used instead of 1.0.
    action->m_enabled.Set(Number(action, 2.0f));
    // Unlike in the sprite action, a bad state skips only the sprite part: the enabled flag is
    // still applied and the answer is 1.0.
    action->m_nSpriteState = 5;
    cLogCapture log;
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_TRUE(log.Contains("UISetStates: Invalid sprite state [5]"));
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(m_pText->GetStateSprites().Get(1), nullptr);
    EXPECT_TRUE(m_pText->HasFlags(gcUIWidget::UIWF_ENABLED));
    action->m_nSpriteState = 1;
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(m_pText->GetStateSprites().Get(1), sprite);
}

TEST_F(WidgetActionsTest, FocusGoesOnlyToAWidgetThatTakesIt) {
    auto* action = Action<gcDoUISetFocus>();
    m_pText->SetFocusable(true, false);
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(m_pDialog->GetFocusHandle(), m_pText->GetHandle());
    // A widget that does not take the focus leaves it where it was, and the action still answers
    // 1.0.
    m_pPlain->SetFocusable(false, false);
    EXPECT_EQ(Run(*action, m_pPlain), 1.0f);
    EXPECT_EQ(m_pDialog->GetFocusHandle(), m_pText->GetHandle());
    // Again on the focused widget: it keeps the focus.
    EXPECT_EQ(Run(*action, m_pText), 1.0f);
    EXPECT_EQ(m_pDialog->GetFocusHandle(), m_pText->GetHandle());
    // A widget in no dialog.
    tSpriteWidget loose;
    // With no dialog there is no focus to set, and this is the one case here that answers 0.0.
    EXPECT_EQ(Run(*action, &loose), 0.0f);
}

TEST_F(WidgetActionsTest, EditBoxCursorAndTextOperations) {
    auto* action = Action<gcDoUIEditBoxOp>();
    // Five characters, so the cursor can stand at 0 to 5.
    m_pBox->SetText(u"abcde");
    m_pBox->SetCursor(0);
    EXPECT_EQ(Run(*action, m_pBox), 1.0f);  // back up at the start
    EXPECT_EQ(Text(*m_pBox), u"abcde");

    struct Case {
        uint32_t operation;
        int start;
        float value;
        int cursor;
    };
    // Moves are clamped to the text: 1 + 40 ends at 5. As a float, 2147483647 becomes 2147483648,
    // one more than an int holds, so both the conversion and the addition to 3 need limits.
    // Fractions are cut toward zero: -1.9 moves by -1, from 3 to 2, where rounding would give 1.
    const Case cases[] = {
        {gcDoUIEditBoxOp::OP_SET_CURSOR, 2, -5.0f, 0},
        {gcDoUIEditBoxOp::OP_SET_CURSOR, 0, 3.0f, 3},
        {gcDoUIEditBoxOp::OP_MOVE_CURSOR, 1, 40.0f, 5},
        {gcDoUIEditBoxOp::OP_MOVE_CURSOR, 3, 2147483647.0f, 5},
        {gcDoUIEditBoxOp::OP_MOVE_CURSOR, 3, -2147483648.0f, 0},
        {gcDoUIEditBoxOp::OP_MOVE_CURSOR, 3, -1.9f, 2},
    };
    for (const Case& c : cases) {
        action->m_nOperation = c.operation;
        action->m_value.Set(Number(action, c.value));
        // Each case places the cursor itself, so the rows do not depend on each other.
        m_pBox->SetCursor(c.start);
        EXPECT_EQ(Run(*action, m_pBox), 1.0f);
        EXPECT_EQ(m_pBox->GetCursor(), c.cursor) << c.operation << " " << c.value;
    }

    // With the cursor at 1 this removes the character after it, the b, and leaves the cursor at 0.
    // It therefore has to be set to 1 again before the next step.
    action->m_nOperation = gcDoUIEditBoxOp::OP_DELETE;
    m_pBox->SetCursor(1);
    EXPECT_EQ(Run(*action, m_pBox), 1.0f);
    EXPECT_EQ(Text(*m_pBox), u"acde");
    EXPECT_EQ(m_pBox->GetCursor(), 0);
    m_pBox->SetCursor(1);
    // Removes the character before the cursor, the a, and the cursor steps back with it.
    action->m_nOperation = gcDoUIEditBoxOp::OP_BACKSPACE;
    EXPECT_EQ(Run(*action, m_pBox), 1.0f);
    EXPECT_EQ(Text(*m_pBox), u"cde");
    EXPECT_EQ(m_pBox->GetCursor(), 0);

    auto* text = Make<tStringConst>(action);
    text->m_text = u"XY";
    action->m_pText.Set(text);
    // The cursor is still 0 from the step above, so the text goes in front and the cursor ends
    // behind it, at 2.
    action->m_nOperation = gcDoUIEditBoxOp::OP_INSERT;
    EXPECT_EQ(Run(*action, m_pBox), 1.0f);
    EXPECT_EQ(Text(*m_pBox), u"XYcde");
    EXPECT_EQ(m_pBox->GetCursor(), 2);
    // Append ignores the cursor, which stands at 2, and adds at the end. The box now holds seven
    // characters and is full.
    action->m_nOperation = gcDoUIEditBoxOp::OP_APPEND;
    EXPECT_EQ(Run(*action, m_pBox), 1.0f);
    EXPECT_EQ(Text(*m_pBox), u"XYcdeXY");
    // Capacity 8: one more would not fit with its terminator.
    action->m_nOperation = gcDoUIEditBoxOp::OP_INSERT;
    // The action reports 1.0 even though the box takes nothing.
    EXPECT_EQ(Run(*action, m_pBox), 1.0f);
    EXPECT_EQ(Text(*m_pBox), u"XYcdeXY");
}

TEST_F(WidgetActionsTest, EditBoxTextOperationsNeedAText) {
    auto* action = Action<gcDoUIEditBoxOp>();
    m_pBox->SetText(u"ab");
    // m_pText is never filled in here, so both operations that need a string log the problem,
    // return 0.0 and leave the box unchanged.
    for (uint32_t operation : {gcDoUIEditBoxOp::OP_APPEND, gcDoUIEditBoxOp::OP_INSERT}) {
        action->m_nOperation = operation;
        cLogCapture log;
        EXPECT_EQ(Run(*action, m_pBox), 0.0f);
        EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid string value"));
        EXPECT_EQ(Text(*m_pBox), u"ab");
    }
    // A text control that is not an edit box is refused.
    action->m_nOperation = gcDoUIEditBoxOp::OP_BACKSPACE;
    EXPECT_EQ(Run(*action, m_pText), 0.0f);
}

TEST_F(WidgetActionsTest, FadeStartsAFaderOfTheGlobalLayer) {
    gcUI& global = gcUI::GetGlobal();
    // The global layer is shared between tests, so the fades are reset before the first check as
    // well as at the end.
    global.ResetFades();
    auto* action = Make<gcDoUIFade>();
    // This action is run without a widget and is not made by Action, so it has to be recorded here
    // for TearDown to delete it.
    m_actions.push_back(action);
    {
        cLogCapture log;
        EXPECT_EQ(Run(*action, nullptr), 0.0f);
        EXPECT_TRUE(log.Contains("UIFade: Invalid material selected for fade."));
        EXPECT_FALSE(global.GetScreenFade().IsActive());
    }
    tRecordMtl material("FadeMtl");
    action->m_hMaterial = &material;
    action->m_time.Set(Number(action, 0.5f));
    action->m_amount.Set(Number(action, 0.25f));
    // m_nFader is still at its default, which is the screen fade; the amount arrives there as the
    // bar size, and the letterbox stays inactive.
    EXPECT_EQ(Run(*action, nullptr), 1.0f);
    const gcUIFade& fade = global.GetScreenFade();
    EXPECT_TRUE(fade.IsActive());
    EXPECT_TRUE(fade.GetFlags() & gcUIFade::UIFADE_COVER);
    EXPECT_EQ(fade.GetMaterial(), &material);
    EXPECT_EQ(fade.GetBarSize(), 0.25f);
    EXPECT_FALSE(global.GetLetterbox().IsActive());
    // There are two faders, 0 for the screen fade and 1 for the letterbox, so 2 is refused with
    // 0.0.
    action->m_nFader = 2;
    EXPECT_EQ(Run(*action, nullptr), 0.0f);
    action->m_nFader = 1;
    // Replaces the default flags, with which the first fade had the cover flag; the letterbox
    // started with this value does not have it.
    action->m_nFlags = gcDoUIFade::FLAG_FULLSCREEN;
    EXPECT_EQ(Run(*action, nullptr), 1.0f);
    EXPECT_TRUE(global.GetLetterbox().IsActive());
    EXPECT_FALSE(global.GetLetterbox().GetFlags() & gcUIFade::UIFADE_COVER);
    // Both faders were started with the local material, so they are reset before it goes out of
    // scope.
    global.ResetFades();
}

}  // namespace
