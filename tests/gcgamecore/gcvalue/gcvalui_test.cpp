// The interface values over a dialog of a check box, a text control, a sprite control and a
// widget list in a group: what each reads and assigns, what it refuses, and what an unresolved
// selection gives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuicheckbox.h"
#include "gcgamecore/gcui/gcuicontrol.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "gcgamecore/gcui/uitestkit.h"
#include "gcgamecore/gcvalue/gcgenericsubscriber.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvaluichecked.h"
#include "gcgamecore/gcvalue/gcvaluienabled.h"
#include "gcgamecore/gcvalue/gcvaluilistinfo.h"
#include "gcgamecore/gcvalue/gcvaluiopacity.h"
#include "gcgamecore/gcvalue/gcvaluiposition.h"
#include "gcgamecore/gcvalue/gcvaluisize.h"
#include "gcgamecore/gcvalue/gcvaluitexcoord.h"
#include "gcgamecore/gcvalue/gcvaluitextparam.h"
#include "gcgamecore/gcvalue/gcvaluivar.h"
#include "gcgamecore/gcvalue/gcvaluivisible.h"
#include "support/testasserts.h"

namespace {

// Points a script initiator at a widget, or at the dialog itself, and lets each interface value
// find its target from there. SetUp builds the tree, Value makes the value under test, and Get and
// Set evaluate or assign it; the tests then check the widget, sprite or dialog directly as well as
// the value's own reading. The calls share m_params and m_frame, so each one writes the initiator
// slot anew. Values and sprites are recorded in m_made and m_sprites as they are made, and
// TearDown deletes them around the dialog.
class UIValues : public UITest {
protected:
    // The root has two cells: the group takes the first and m_pLoose the second, so disabling the
    // group cannot affect m_pLoose. ShowRoot runs last, on the complete tree.
    void SetUp() override {
        UITest::SetUp();
        m_pDialog = MakeDialog("Values");
        gcUIWidgetGroup& root = m_pDialog->GetRoot();
        root.SetGridSize(1, 2);
        m_pGroup = AddGroup(root, 0, 0, 4, 1);
        m_pBox = Add<gcUICheckBox>(*m_pGroup, 0, "Box");
        m_pText = Add<gcUITextControl>(*m_pGroup, 1, "Text");
        // Makes 0 and 1 the valid parameter indices; TextParameters counts on 2 being the first
        // one outside.
        m_pText->SetNumericParamCount(2);
        m_pSprite = Add<gcUIControl>(*m_pGroup, 2, "Sprite");
        m_pList = Add<gcUIWidgetList>(*m_pGroup, 3, "List");
        m_pLoose = AddWidget(root, 0, 1, "Loose");
        ShowRoot(*m_pDialog);
    }
    void TearDown() override {
        // Values go newest to oldest, then the dialog, and the sprites last, because some tests
        // hand these sprites to m_pSprite, which lives as long as the dialog does.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        delete m_pDialog;
        for (eSprite* sprite : m_sprites) delete sprite;
        UITest::TearDown();
    }
    // Enters the widget in two places, the dialog's controls and a cell in column 0 of the group.
    // The name matters to the tests: the expected log lines quote it in brackets.
    template <class T>
    T* Add(gcUIWidgetGroup& group, int row, const char* name) {
        auto* widget = Make<T>(&group);
        widget->SetName(name);
        m_pDialog->AddControl(widget);
        group.AddWidget(gcUIWidgetGroup::Cell{row, 0}, widget);
        return widget;
    }
    // A value of the class selecting the initiator.
    template <class T>
    T* Value() {
        // Made without an owner, so the entry in m_made is what gets it deleted.
        T* value = Make<T>();
        m_made.push_back(value);
        return value;
    }
    // Evaluates or assigns with the object as the initiator.
    float Get(gcValue& value, cBase* initiator) {
        // Overwriting the slot, even with null, keeps the widget of an earlier call from being
        // selected again.
        m_params.pParticipants[gcEventParams::INITIATOR] = initiator;
        // Execute takes no arguments, so the initiator reaches the value by way of this context,
        // which must stay alive until the call returns.
        gcScriptContext context(&m_params, &m_frame, nullptr);
        return value.Execute();
    }
    void Set(gcLValue& value, cBase* initiator, float x) {
        m_params.pParticipants[gcEventParams::INITIATOR] = initiator;
        gcScriptContext context(&m_params, &m_frame, nullptr);
        value.SetValue(x);
    }
    eSprite* NewSprite(const char* name) {
        auto* sprite = Make<eSprite>();
        sprite->SetName(name);
        // The count is taken before push_back, so the sprites of a test get 1, 2 and so on, and no
        // two share a GUID.
        sprite->SetGUID(cGUID(0x3D6, uint32_t(m_sprites.size() + 1)));
        cManager::Add(sprite);
        sprite->m_vSize.Set(48.0f, 24.0f);
        sprite->m_vUVMin.Set(0.25f, 0.5f);
        sprite->m_vUVMax.Set(0.75f, 1.0f);
        m_sprites.push_back(sprite);
        return sprite;
    }
    // Gives the exact bit pattern of a float. Copying the bytes avoids the undefined behaviour of
    // reading a float through an integer pointer.
    static uint32_t Bits(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        return bits;
    }

    gcUIDialog* m_pDialog = nullptr;
    gcUIWidgetGroup* m_pGroup = nullptr;
    gcUICheckBox* m_pBox = nullptr;
    gcUITextControl* m_pText = nullptr;
    gcUIControl* m_pSprite = nullptr;
    gcUIWidgetList* m_pList = nullptr;
    tSpriteWidget* m_pLoose = nullptr;
    std::vector<cBase*> m_made;
    std::vector<eSprite*> m_sprites;
    gcEventParams m_params;
    gcScriptFrame m_frame;
};

// Reading and assigning are not symmetric for the enabled flag: a read takes the enclosing groups
// into account, while an assignment touches just the widget's own flag.
TEST_F(UIValues, FlagsReadTheTreeAndAssignTheWidget) {
    auto* checked = Value<gcValUIChecked>();
    Set(*checked, m_pBox, 0.5f);
    EXPECT_TRUE(m_pBox->IsChecked()) << "any number but 0 checks";
    EXPECT_EQ(Get(*checked, m_pBox), 1.0f);
    Set(*checked, m_pBox, 0.0f);
    EXPECT_FALSE(m_pBox->IsChecked());
    EXPECT_EQ(Get(*checked, m_pText), 0.0f) << "not a check box";

    auto* enabled = Value<gcValUIEnabled>();
    // Only the group's flag changes here; the text control keeps its own, which is why the next
    // two checks disagree.
    m_pGroup->SetEnabled(false);
    EXPECT_TRUE(m_pText->HasFlags(gcUIWidget::UIWF_ENABLED));
    EXPECT_EQ(Get(*enabled, m_pText), 0.0f) << "inside a disabled group";
    Set(*enabled, m_pText, 0.0f);
    EXPECT_FALSE(m_pText->HasFlags(gcUIWidget::UIWF_ENABLED));
    // The widget's flag is set again, yet the value still reads 0 until the group is enabled too,
    // so reading back is no proof that an assignment failed.
    Set(*enabled, m_pText, 1.0f);
    EXPECT_TRUE(m_pText->HasFlags(gcUIWidget::UIWF_ENABLED));
    EXPECT_EQ(Get(*enabled, m_pText), 0.0f);
    m_pGroup->SetEnabled(true);
    EXPECT_EQ(Get(*enabled, m_pText), 1.0f);

    auto* visible = Value<gcValUIVisible>();
    EXPECT_EQ(Get(*visible, m_pLoose), 1.0f);
    Set(*visible, m_pLoose, 0.0f);
    EXPECT_FALSE(m_pLoose->HasFlags(gcUIWidget::UIWF_VISIBLE));
    EXPECT_EQ(Get(*visible, m_pLoose), 0.0f);
}

TEST_F(UIValues, OpacityOfAWidgetElseOfItsDialog) {
    auto* opacity = Value<gcValUIOpacity>();
    Set(*opacity, m_pLoose, 1.2f);
    EXPECT_EQ(m_pLoose->GetOpacityByte(), 255);
    // Opacity is kept as a byte: 0.5 * 255 is 127.5, which is cut to 127, so the value reads back
    // about 0.498 and not 0.5. The 1.2 above is limited to 1 and gives 255.
    Set(*opacity, m_pLoose, 0.5f);
    EXPECT_EQ(m_pLoose->GetOpacityByte(), 127);
    EXPECT_FLOAT_EQ(Get(*opacity, m_pLoose), 127.0f / 255.0f);

    // The dialog itself selected: no widget, so the dialog's opacity, clamped.
    m_pDialog->SetOpacity(0.75f);
    // Capturing starts before the first read through the dialog, so the last check covers both the
    // reads and the assignments.
    cLogCapture log;
    EXPECT_EQ(Get(*opacity, m_pDialog), 0.75f);
    Set(*opacity, m_pDialog, 3.0f);
    EXPECT_EQ(m_pDialog->GetOpacity(), 1.0f);
    Set(*opacity, m_pDialog, -1.0f);
    EXPECT_EQ(m_pDialog->GetOpacity(), 0.0f);
    EXPECT_TRUE(log.Assertions().empty() && log.Lines().empty()) << "the fall-back is silent";
}

TEST_F(UIValues, PositionComponents) {
    auto* position = Value<gcValUIPosition>();
    position->m_bSmooth = true;
    // The pattern is that of 0.85f, the share of the old position that a smoothed assignment
    // keeps. From 0 the first step gives 0 * 0.85 + 100 * 0.15 = 15, the second 15 * 0.85 + 15 =
    // 27.75.
    ASSERT_EQ(Bits(position->m_fSmoothing), 0x3F59999Au);
    Set(*position, m_pLoose, 100.0f);
    EXPECT_FLOAT_EQ(m_pLoose->GetOffset().x, 15.0f);
    Set(*position, m_pLoose, 100.0f);
    EXPECT_NEAR(m_pLoose->GetOffset().x, 27.75f, 1.0f / 32);
    // The table below expects assignments to land at once; with smoothing left on, -7.5 would move
    // the offset from 0 to just -1.125.
    position->m_bSmooth = false;

    struct {
        uint32_t component;
        gcUIWidget* widget;
        float assign, expect;
    } const cases[] = {
        {1, m_pLoose, -7.5f, -7.5f},    // offset y, in 1/32 pixels
        {2, m_pLoose, 270.0f, -90.0f},  // rotation, wrapped to one turn
        {3, m_pGroup, 12.0f, 12.0f},    // a group's content offset
        {3, m_pLoose, 12.0f, 0.0f},     // none on another widget
        {9, m_pLoose, 5.0f, 0.0f},      // outside the table
    };
    // Each row assigns and then reads the same component. 270 degrees comes back as 270 - 360 =
    // -90, and a component that does not apply to the widget, or does not exist, ignores the
    // assignment and reads 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        position->m_nComponent = c.component;
        Set(*position, c.widget, c.assign);
        EXPECT_FLOAT_EQ(Get(*position, c.widget), c.expect);
    }

    struct {
        uint32_t component;
        const char* text;
    } const refused[] = {
        {5, "UI [Text] Parent Relative Position cannot be changed!"},
        {6, "UI [Text] Parent Relative Position cannot be changed!"},
        {7, "UI [Text] Current Screen Position cannot be changed!"},
        {8, "UI [Text] Current Screen Position cannot be changed!"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.component);
        position->m_nComponent = c.component;
        // The attempted value is built from the current reading, so it always differs from it and
        // an assignment that slipped through would show.
        const float before = Get(*position, m_pText);
        cLogCapture log;
        Set(*position, m_pText, before + 40.0f);
        EXPECT_TRUE(log.Contains(c.text));
        EXPECT_EQ(Get(*position, m_pText), before);
    }
}

TEST_F(UIValues, SizeComponents) {
    auto* size = Value<gcValUISize>();
    // Clears UseSpriteSize, so the control's own size is the one read and written.
    m_pSprite->SetControlFlags(0);
    Set(*size, m_pSprite, 50.0f);
    EXPECT_EQ(m_pSprite->GetSize().x, 50.0f);
    EXPECT_EQ(Get(*size, m_pSprite), 50.0f);
    // With UseSpriteSize the "Enabled" sprite's size is what is drawn.
    m_pSprite->SetControlFlags(gcUIControl::CF_USESPRITESIZE);
    m_pSprite->SetStateSprite(gcUIControl::STATE_ENABLED, NewSprite("Enabled"));
    // 48 is the width NewSprite gives its sprites; the control's own 50 is still stored beneath
    // it.
    EXPECT_EQ(Get(*size, m_pSprite), 48.0f);
    // Smoothing is on to show that a smoothed assignment is refused as well: the stored width
    // stays 50 instead of moving towards 10.
    size->m_bSmooth = true;
    {
        cLogCapture log;
        Set(*size, m_pSprite, 10.0f);
        EXPECT_TRUE(log.Contains("Warning: Control [Sprite] 'UseSpriteSize', size modification is ignored."));
        EXPECT_EQ(m_pSprite->GetSize().x, 50.0f);
    }
    size->m_bSmooth = false;

    // Component 3 is the minimum height, which only a group answers here; m_pLoose reads 0.
    size->m_nComponent = 3;
    Set(*size, m_pGroup, 64.0f);
    EXPECT_EQ(m_pGroup->GetMinSize().y, 64.0f);
    EXPECT_EQ(Get(*size, m_pLoose), 0.0f) << "no minimum size outside groups";

    // The scale is stored as a whole number with 2048 standing for 1.0: 1.5 gives 3072, and 0.0004
    // gives 0.8192, which rounds up to 1 where cutting would give 0.
    size->m_nComponent = 6;
    Set(*size, m_pLoose, 1.5f);
    EXPECT_EQ(m_pLoose->GetScaleWord(), 3072);
    Set(*size, m_pLoose, 0.0004f);
    EXPECT_EQ(m_pLoose->GetScaleWord(), 1) << "round(x * 2048)";

    // The overall width and height can be read but not assigned: the attempt logs a line and the
    // reading stays at 10, not the 5 assigned.
    for (uint32_t component : {4u, 5u}) {
        size->m_nComponent = component;
        cLogCapture log;
        Set(*size, m_pLoose, 5.0f);
        EXPECT_TRUE(log.Contains("Overall control [Loose] width/height is not modifiable"));
        EXPECT_EQ(Get(*size, m_pLoose), component == 4 ? 10.0f : 10.0f) << "the measured content";
    }
}

// The value writes through the control into the sprite object, so whatever else uses that sprite
// sees the new coordinates.
TEST_F(UIValues, TextureCoordinatesChangeTheSpriteItself) {
    eSprite* focused = NewSprite("Focused");
    m_pSprite->SetStateSprite(gcUIControl::STATE_FOCUSED, focused);
    auto* coordinate = Value<gcValUITexCoord>();
    coordinate->m_nSpriteState = gcUIControl::STATE_FOCUSED;
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.0f};
    // Coordinates 0 and 1 are x and y of m_vUVMin, 2 and 3 those of m_vUVMax. Index 4 lies outside
    // and reads 0 without leaving the sprite's fields.
    for (uint32_t c = 0; c < 5; ++c) {
        coordinate->m_nCoordinate = c;
        EXPECT_EQ(Get(*coordinate, m_pSprite), expected[c]) << c;
    }
    coordinate->m_nCoordinate = 2;
    coordinate->m_bSmooth = true;
    coordinate->m_fSmoothing = 0.5f;
    // Half of the old 0.75 and half of the assigned 0.25 make 0.5.
    Set(*coordinate, m_pSprite, 0.25f);
    EXPECT_EQ(focused->m_vUVMax.x, 0.5f);

    // A valid state with no sprite set is an ordinary case: it logs a line and reads 0.
    coordinate->m_nSpriteState = gcUIControl::STATE_DISABLED;
    {
        cLogCapture log;
        EXPECT_EQ(Get(*coordinate, m_pSprite), 0.0f);
        EXPECT_TRUE(log.Contains("ValUITexCoord: Control [Sprite] does not have a [Disabled] sprite"));
    }
    // States run from 0 to 2, so 3 trips the assertion. Execution goes on after it, and the read
    // must still give 0 and the assignment leave the focused sprite alone.
    coordinate->m_nSpriteState = 3;
    EXPECT_ASSERTS(EXPECT_EQ(Get(*coordinate, m_pSprite), 0.0f),
                   "( sprite >= 0 ) && ( sprite < MAX_SPRITES )");
    EXPECT_ASSERTS(Set(*coordinate, m_pSprite, 9.0f), "( sprite >= 0 ) && ( sprite < MAX_SPRITES )");
    EXPECT_EQ(focused->m_vUVMax.x, 0.5f);
}

TEST_F(UIValues, TextParameters) {
    auto* param = Value<gcValUITextParam>();
    param->m_nParam = 1;
    Set(*param, m_pText, 7.0f);
    EXPECT_EQ(m_pText->GetNumericParam(1), 7.0f);
    EXPECT_EQ(Get(*param, m_pText), 7.0f);
    // The control has two parameters. The two large indices are negative when taken as signed, so
    // a signed check against the upper bound alone would let them through.
    for (uint32_t index : {2u, 0x80000000u, 0xFFFFFFFFu}) {
        param->m_nParam = index;
        Set(*param, m_pText, 3.0f);
        EXPECT_EQ(Get(*param, m_pText), 0.0f) << index;
    }
}

TEST_F(UIValues, ListInfoReadsTheSubscriber) {
    auto* info = Value<gcValUIListInfo>();
    {
        cLogCapture log;
        EXPECT_EQ(Get(*info, m_pList), 0.0f);
        EXPECT_TRUE(log.Contains("UIList [List] does not have an assigned subscriber"));
    }
    // Without a subscriber the list has nothing to report. Capacity is set before Subscribe and
    // before the three items go in.
    auto* subscriber = static_cast<gcGenericSubscriber*>(cNewObject<gcGenericSubscriber>(&m_pool, m_pList));
    ASSERT_TRUE(subscriber->SetCapacity(3));
    m_pList->SetGridSize(3, 1);
    m_pList->SetSubscriber(subscriber);
    subscriber->Subscribe();
    EXPECT_EQ(Get(*info, m_pList), -1.0f) << "kind 1 of an empty list";
    for (float item : {10.0f, 20.0f, 30.0f}) subscriber->OnItemAdded(item);
    subscriber->SetSelected(2);

    // The number is owned by info and kept in a local as well, so the loops can change the
    // argument in place between evaluations.
    auto* argument = Make<gcValNumber>(info);
    info->m_pArgument.Set(argument);
    struct {
        uint32_t kind;
        float argument, expect;
    } const cases[] = {
        {0, 0, 3},  {1, 0, 2},   {2, 0, 0},  {3, 0, 3},   {4, 1, 20}, {4, 1.9f, 20},
        {4, -1, 0}, {4, NAN, 0}, {5, 30, 2}, {5, 40, -1}, {6, 0, 0},
    };
    // Kinds 0, 1 and 3 ignore the argument. Kind 4 takes a row and gives its item, cutting 1.9 to
    // row 1 and giving 0 for a negative row or NaN. Kind 5 takes an item and gives its row, 2 for
    // 30, or -1 when the item is not in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        info->m_nKind = c.kind;
        argument->m_fValue = c.argument;
        EXPECT_EQ(Get(*info, m_pList), c.expect) << c.argument;
    }
    // Kinds 4 and 5 are inverses.
    for (int row = 0; row < 3; ++row) {
        info->m_nKind = 4;
        argument->m_fValue = float(row);
        const float item = Get(*info, m_pList);
        info->m_nKind = 5;
        argument->m_fValue = item;
        EXPECT_EQ(Get(*info, m_pList), float(row));
    }
    EXPECT_EQ(Get(*info, m_pText), 0.0f) << "not a list";
}

TEST_F(UIValues, VariablesOfTheDialog) {
    auto* var = Value<gcValUIVar>();
    // The two arrays pair up by position: entry i of params selects the dialog's parameter i and
    // entry i of vars its variable i, so number 9 is parameter 1 and number 10 is variable 1.
    const uint32_t params[] = {0, 9, 11, 17, 18, 19, 20, 21, 22};
    const uint32_t vars[] = {5, 10, 12, 23, 24, 25, 26, 27, 28};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        var->m_nVariable = params[i];
        // Parameters get positive and variables negative numbers, different for each i, so a
        // mixed-up index or a swap of the two kinds shows.
        Set(*var, m_pLoose, float(i + 1));
        EXPECT_EQ(m_pDialog->GetParam(i), float(i + 1));
        EXPECT_EQ(Get(*var, m_pLoose), float(i + 1));
        var->m_nVariable = vars[i];
        Set(*var, m_pLoose, float(-i - 1));
        EXPECT_EQ(m_pDialog->GetVar(i), float(-i - 1));
        EXPECT_EQ(Get(*var, m_pLoose), float(-i - 1));
    }
    var->m_nVariable = 1;
    Set(*var, m_pLoose, 4.5f);
    EXPECT_EQ(m_pDialog->GetHideParam(), 4.5f);

    // Number 6 maps to the dialog's background flag, and both assigning and reading it must leave
    // the log empty.
    var->m_nVariable = 6;
    {
        cLogCapture log;
        Set(*var, m_pLoose, 1.0f);
        EXPECT_TRUE(m_pDialog->HasFlags(gcUIDialog::DLGF_BACKGROUND));
        EXPECT_EQ(Get(*var, m_pLoose), 1.0f);
        EXPECT_TRUE(log.Lines().empty());
        Set(*var, m_pLoose, 0.0f);
        EXPECT_FALSE(m_pDialog->HasFlags(gcUIDialog::DLGF_BACKGROUND));
    }

    // Open, focused and the first input, through a manager.
    auto ui = std::make_unique<gcUI>();
    auto flag = [&](uint32_t v) {
        var->m_nVariable = v;
        return Get(*var, m_pLoose);
    };
    // Before a manager opens the dialog, 7 and 8 both read 0.
    EXPECT_EQ(flag(7), 0.0f);
    EXPECT_EQ(flag(8), 0.0f);
    ASSERT_EQ(ui->OpenDialog(m_pDialog), m_pDialog);
    EXPECT_EQ(flag(7), 1.0f);
    EXPECT_EQ(flag(8), 1.0f);
    EXPECT_EQ(flag(4), 0.0f) << "no input handled since it was shown";
    // One update after opening is enough for number 4 to turn from 0 to 1.
    ui->Update(cTime(20));
    EXPECT_EQ(flag(4), 1.0f);
    // The assigned 50 is dropped; the reading must match the dialog's own shown time.
    var->m_nVariable = 2;
    Set(*var, m_pLoose, 50.0f);
    EXPECT_EQ(Get(*var, m_pLoose), m_pDialog->GetTimeShown().GetSeconds()) << "read-only";
    // The manager is taken down here, while the dialog still exists; TearDown deletes the dialog
    // afterwards.
    ui->CloseAllDialogs();
    ui->DestroyPendingDialogs();
    ui.reset();
}

TEST_F(UIValues, VariablesOfTheWidget) {
    auto* var = Value<gcValUIVar>();
    var->m_nVariable = 3;
    m_pText->SetCapacity(16);
    m_pText->SetText(u"Hello");
    EXPECT_EQ(Get(*var, m_pText), 5.0f);
    EXPECT_EQ(Get(*var, m_pLoose), 0.0f) << "not a text control";
    {
        cLogCapture log;
        // Text length is read-only, and the attempt is reported in the log, unlike the shown time,
        // where the test checks just the reading.
        Set(*var, m_pText, 2.0f);
        EXPECT_TRUE(log.Contains("UIVar: Cannot set text length"));
    }
    // Both flags are set on m_pLoose alone, so 13 and 14 must give 1 there and 0 on the text
    // control.
    m_pLoose->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    m_pLoose->SetFlag(gcUIWidget::UIWF_POINTEROVER, true);
    for (uint32_t v : {13u, 14u}) {
        var->m_nVariable = v;
        EXPECT_EQ(Get(*var, m_pLoose), 1.0f) << v;
        EXPECT_EQ(Get(*var, m_pText), 0.0f) << v;
    }
    // The wrap width is a 16-bit whole number: 99.9 is cut to 99, and 1.0e9 stops at 32767 instead
    // of wrapping round.
    var->m_nVariable = 15;
    Set(*var, m_pText, 99.9f);
    EXPECT_EQ(m_pText->GetWrapWidth(), 99);
    Set(*var, m_pText, 1.0e9f);
    EXPECT_EQ(m_pText->GetWrapWidth(), INT16_MAX) << "saturated";
    var->m_nVariable = 16;
    Set(*var, m_pText, 1.0f);
    EXPECT_TRUE(m_pText->HasTextFlags(gcUITextControl::TF_LITERALTEXT));
    EXPECT_EQ(Get(*var, m_pText), 1.0f);
    // 29 is one past the highest number used above, 28, and reads 0.
    var->m_nVariable = 29;
    EXPECT_EQ(Get(*var, m_pText), 0.0f);
}

TEST_F(UIValues, AnUnresolvedSelectionReportsAndGivesZero) {
    gcValue* values[] = {Value<gcValUIChecked>(),  Value<gcValUIEnabled>(),  Value<gcValUIVisible>(),
                         Value<gcValUIPosition>(), Value<gcValUISize>(),     Value<gcValUITextParam>(),
                         Value<gcValUITexCoord>(), Value<gcValUIListInfo>(), Value<gcValUIOpacity>()};
    for (gcValue* value : values) {
        SCOPED_TRACE(value->GetType()->GetTypeName());
        cLogCapture log;
        EXPECT_EQ(Get(*value, nullptr), 0.0f);
        // Either report is accepted, an assertion or a plain log line, as long as the text is
        // there.
        EXPECT_TRUE(log.Asserted("Action/Evaluation: Selects invalid UI Widget.") ||
                    log.Contains("Action/Evaluation: Selects invalid UI Widget."));
    }
}

TEST_F(UIValues, DescribeNamesTheSelectionAndTheProperty) {
    auto text = [](const gcValue& value) {
        char buffer[128];
        cTextWriter writer(buffer, sizeof(buffer));
        value.Describe(writer);
        return std::string(buffer);
    };
    EXPECT_EQ(text(*Value<gcValUIChecked>()), "<Initiator>.Checked");
    auto* param = Value<gcValUITextParam>();
    param->m_nParam = 3;
    EXPECT_EQ(text(*param), "<Initiator>.TextParam[3]");
    auto* coordinate = Value<gcValUITexCoord>();
    // Rows follow the sprite state (0 enabled, 1 disabled, 2 focused) and columns the coordinate,
    // so names[s][c] is the expected text for that pair.
    const char* names[3][4] = {
        {".Enabled.TexCoord1.U", ".Enabled.TexCoord1.V", ".Enabled.TexCoord2.U", ".Enabled.TexCoord2.V"},
        {".Disabled.TexCoord1.U", ".Disabled.TexCoord1.V", ".Disabled.TexCoord2.U", ".Disabled.TexCoord2.V"},
        {".Focused.TexCoord1.U", ".Focused.TexCoord1.V", ".Focused.TexCoord2.U", ".Focused.TexCoord2.V"},
    };
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t c = 0; c < 4; ++c) {
            coordinate->m_nSpriteState = s;
            coordinate->m_nCoordinate = c;
            EXPECT_EQ(text(*coordinate), std::string("<Initiator>") + names[s][c]);
        }
    coordinate->m_nSpriteState = 7;
    coordinate->m_nCoordinate = 9;
    EXPECT_EQ(text(*coordinate), "<Initiator>.???.???");
    EXPECT_EQ(text(*Value<gcValUIVar>()), "<Initiator>.???");
    EXPECT_EQ(text(*Value<gcValUIListInfo>()), "<Initiator>.???");
}

}  // namespace
