// Controls, text controls, buttons and check boxes: the state sprites and their fallbacks, the
// records with their sprite sets, the text buffers and their setters, and what a control draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cstreamops.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/emodels/efont.h"
#include "gcgamecore/gcui/gcuibutton.h"
#include "gcgamecore/gcui/gcuicheckbox.h"
#include "gcgamecore/gcui/gcuicontrol.h"
#include "gcgamecore/gcui/gcuieditbox.h"
#include "gcgamecore/gcui/gcuimarqueecontrol.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "uitestkit.h"

namespace {

// Fixture that builds controls in small dialogs and owns what the tests create. Objects from New
// and dialogs from InDialog go into m_made, sprites into m_sprites and their recording materials
// into m_materials. A test draws a control through DrawControl and then reads the sprite names
// back with Drawn.
class UIControls : public UIVideoTest {
protected:
    void TearDown() override {
        // Objects go in reverse order of creation and before the sprites their handles name. The
        // materials are members of the fixture, so they outlive the sprites that point at them.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        for (eSprite* sprite : m_sprites) delete sprite;
        UIVideoTest::TearDown();
    }
    // A new object deleted at the end of the test.
    template <class T>
    T* New() {
        T* object = Make<T>();
        m_made.push_back(object);
        return object;
    }
    // A table of the texts; refs[i] names text i.
    gcStringTable* Strings(uint32_t guid, std::initializer_list<const char16_t*> texts, gcStringRef* refs) {
        // The caller's refs array needs one slot for each text, since the pointer advances with
        // each string added and is not checked against a size.
        gcStringTable* table = MakeTable(guid);
        for (const char16_t* text : texts) {
            auto* string = Make<gcString>(table);
            string->SetText(text);
            table->AddString(string, *refs++);
        }
        return table;
    }
    // A sprite of the size drawn with its own recording material (its name).
    eSprite* NewSprite(const char* name, float w = 32.0f, float h = 32.0f) {
        // The sprite keeps a raw pointer to this material. It stays valid when the vector grows,
        // because only the unique_ptr moves and not the object it owns.
        m_materials.push_back(std::make_unique<tRecordMtl>(name));
        auto* sprite = Make<eSprite>();
        sprite->SetName(name);
        // The second GUID part is the sprite's position plus one, so the first sprite gets 1, the
        // next 2, and no two sprites of a test share an id.
        sprite->SetGUID(cGUID(0x3D5, uint32_t(m_sprites.size() + 1)));
        cManager::Add(sprite);
        sprite->m_hMaterial = m_materials.back().get();
        sprite->m_vSize.Set(w, h);
        m_sprites.push_back(sprite);
        return sprite;
    }
    // A control of the class in a one-cell dialog, shown.
    template <class T>
    T* InDialog(const char* name = "Control") {
        gcUIDialog* dialog = MakeDialog();
        // The dialog alone is put in m_made. The control is made under the dialog's root and must
        // not be deleted by the test as well.
        m_made.push_back(dialog);
        dialog->GetRoot().SetGridSize(1, 1);
        auto* control = Make<T>(&dialog->GetRoot());
        control->SetName(name);
        dialog->AddControl(control);
        dialog->GetRoot().AddWidget(gcUIWidgetGroup::Cell{0, 0}, control);
        // Showing the root comes last, when the control already sits in cell 0, 0.
        ShowRoot(*dialog);
        return control;
    }
    // The names of the sprites drawn since the log was cleared.
    static std::vector<std::string> Drawn() {
        std::vector<std::string> names;
        for (const auto& entry : tSpriteWidget::Log()) names.push_back(entry.name);
        // Reading empties the log, so two draws can be checked one after the other without the
        // first showing up in the second.
        tSpriteWidget::Log().clear();
        return names;
    }
    static void DrawControl(gcUIControl& control, float opacity = 1.0f, float scale = 1.0f,
                            uint32_t flags = 0) {
        // Both rectangles are the same 100 by 100 area, so opacity, scale and flags are what
        // differs between calls.
        control.Draw(nullptr, mVector4(0.0f, 0.0f, 100.0f, 100.0f), mVector4(0.0f, 0.0f, 100.0f, 100.0f),
                     opacity, scale, 0.0f, flags);
    }

    std::vector<std::unique_ptr<tRecordMtl>> m_materials;
    std::vector<eSprite*> m_sprites;
    std::vector<cBase*> m_made;
};

TEST_F(UIControls, StateNamesAndTheThreeFallbacks) {
    EXPECT_STREQ(gcUIControl::StateName(0), "Enabled");
    EXPECT_STREQ(gcUIControl::StateName(1), "Disabled");
    EXPECT_STREQ(gcUIControl::StateName(2), "Focused");
    // Both sides of the valid range 0 to 2 are tried, and each gives the placeholder instead of
    // reading outside the names.
    EXPECT_STREQ(gcUIControl::StateName(3), "???");
    EXPECT_STREQ(gcUIControl::StateName(-1), "???");

    auto* control = InDialog<gcUIControl>();
    control->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    eSprite* enabled = NewSprite("Enabled");
    eSprite* focused = NewSprite("Focused");
    // Only "Enabled": shown in every state.
    control->SetStateSprite(gcUIControl::STATE_ENABLED, enabled);
    EXPECT_EQ(control->GetStateSprite(0), enabled);
    control->SetFocused(true, false);
    // The focused slot is still empty, so the lookup falls back to the enabled sprite; the
    // disabled state below does the same.
    EXPECT_EQ(control->GetStateSprite(0), enabled);
    control->SetEnabled(false);
    EXPECT_EQ(control->GetStateSprite(0), enabled);
    // Only "Focused", the control enabled and not focused: the first set sprite.
    control->SetEnabled(true);
    control->SetFocused(false, false);
    // An empty handle clears the slot. With the enabled slot empty the control's own state has no
    // sprite, and the search goes on to whatever slot is filled.
    control->SetStateSprite(gcUIControl::STATE_ENABLED, cHandleT<eSprite>());
    control->SetStateSprite(gcUIControl::STATE_FOCUSED, focused);
    EXPECT_EQ(control->GetStateSprite(0), focused);
    // None: null.
    control->SetStateSprite(gcUIControl::STATE_FOCUSED, cHandleT<eSprite>());
    EXPECT_EQ(control->GetStateSprite(0), nullptr);
}

TEST_F(UIControls, HoverShowsTheFocusedLookOnlyForAFocusablePointerWidget) {
    auto* control = InDialog<gcUIControl>();
    control->SetStateSprite(0, NewSprite("Enabled"));
    control->SetStateSprite(2, NewSprite("Focused"));
    // The hover bit is set by hand here, without a draw or a mouse position, so the sprite choice
    // is tested apart from the hit test.
    control->SetFlag(gcUIWidget::UIWF_POINTEROVER, true);
    EXPECT_STREQ(control->GetStateSprite(0)->GetName(), "Enabled") << "not focusable";
    control->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    EXPECT_STREQ(control->GetStateSprite(0)->GetName(), "Focused");
    // The hover and focusable bits are both still set; this flag alone takes the hover look away.
    control->SetFlag(gcUIWidget::UIWF_NOPOINTER, true);
    EXPECT_STREQ(control->GetStateSprite(0)->GetName(), "Enabled");
}

TEST_F(UIControls, TheOverlayDrawsTheFocusSpriteOverTheEnabledOneOnce) {
    auto* control = InDialog<gcUIControl>();
    eSprite* enabled = NewSprite("Enabled");
    control->SetControlFlags(gcUIControl::CF_OVERLAYFOCUSSPRITE);
    control->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    control->SetStateSprite(0, enabled);
    control->SetStateSprite(2, NewSprite("Focused"));
    // With the overlay flag, focus adds its sprite after the enabled one instead of replacing it,
    // so the order in the log matters.
    control->SetFocused(true, false);
    DrawControl(*control);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Enabled", "Focused"}));
    // Both slots now hold the same sprite, and the overlay step must notice that and leave out the
    // second draw.
    control->SetStateSprite(2, enabled);
    DrawControl(*control);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Enabled"})) << "the same sprite is drawn once";
}

TEST_F(UIControls, NothingIsDrawnOrHitAtZeroOpacityOrScale) {
    auto* control = InDialog<gcUIControl>();
    control->SetStateSprite(0, NewSprite("Enabled"));
    const auto nothing = [&](const char* what) {
        control->SetFlag(gcUIWidget::UIWF_POINTEROVER, true);
        tSpriteWidget::Log().clear();
        SCOPED_TRACE(what);
        EXPECT_TRUE(Drawn().empty());
        EXPECT_TRUE(control->HasFlags(gcUIWidget::UIWF_POINTEROVER)) << "no hit test ran";
    };
    control->SetOpacityByte(0);
    control->SetFlag(gcUIWidget::UIWF_POINTEROVER, true);
    DrawControl(*control);
    nothing("opacity");
    control->SetOpacityByte(255);
    control->SetOpacity2(0.0f);
    DrawControl(*control);
    nothing("second opacity");
    control->SetOpacity2(1.0f);
    control->SetScale(0.0f);
    DrawControl(*control);
    nothing("scale");
    control->SetScale(1.0f);
    DrawControl(*control, 1.0f, 0.0f);
    nothing("scale factor");
    control->SetFlag(gcUIWidget::UIWF_STEADY, true);
    // The factor is 0 again, as in the call before, so the steady flag is the one difference that
    // lets the sprite through.
    DrawControl(*control, 1.0f, 0.0f);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Enabled"})) << "a steady control ignores the factor";
    // The hover bit was left set by the last check above. This draw clears it, which shows that
    // the hit test runs once the control is really drawn.
    EXPECT_FALSE(control->HasFlags(gcUIWidget::UIWF_POINTEROVER)) << "the hit test ran";
}

TEST_F(UIControls, ForcedDrawingShowsHiddenControlsByTheirOwnEnabledBit) {
    auto* control = InDialog<gcUIControl>();
    control->SetStateSprite(0, NewSprite("Enabled"));
    control->SetStateSprite(1, NewSprite("Disabled"));
    // Hiding the root hides the control through its parent while the control's own bits stay as
    // they were.
    control->GetDialog()->GetRoot().SetVisible(false);
    DrawControl(*control);
    EXPECT_TRUE(Drawn().empty());
    DrawControl(*control, 1.0f, 1.0f, gcUIWidget::DRAW_FORCE);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Enabled"}));
    // The bit is cleared directly on the control. A forced draw reads this own bit to choose
    // between the enabled and disabled sprites, whatever the parents say.
    control->SetFlag(gcUIWidget::UIWF_ENABLED, false);
    DrawControl(*control, 1.0f, 1.0f, gcUIWidget::DRAW_FORCE);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Disabled"}));
}

TEST_F(UIControls, UseSpriteSizeWithoutASpriteKeepsTheControlsSize) {
    auto* control = InDialog<gcUIControl>();
    control->SetSize(mVector2(40.0f, 20.0f));
    mVector2 outer, content;
    // No sprite is set yet, so the content size comes from SetSize, 40 by 20. No control flag is
    // set either, so taking the sprite's size is what a new control does by itself.
    control->Layout(outer, content, gcUIWidget::LAYOUT_FORCE);
    EXPECT_FLOAT_EQ(content.x, 40.0f);
    EXPECT_FLOAT_EQ(content.y, 20.0f);
    control->SetStateSprite(0, NewSprite("Enabled", 64.0f, 8.0f));
    control->Layout(outer, content, gcUIWidget::LAYOUT_FORCE);
    // The sprite's 64 by 8 replaces the control's 40 by 20 in both directions, even where the
    // sprite is smaller.
    EXPECT_FLOAT_EQ(content.x, 64.0f);
    EXPECT_FLOAT_EQ(content.y, 8.0f);
}

// A control record with the given version and sprite count (references all empty), then a marker.
void WriteControl(cFile& file, const gcUIControl& control, uint32_t version, uint32_t sprites) {
    // The record is written field by field so that a test can give it a version or sprite count
    // that the control's own Write would not produce.
    cWriteBlock block(file, version);
    // The qualified call writes just the widget part. A plain Write would put a whole control
    // record in here.
    control.gcUIWidget::Write(file);
    block.WriteInt(0x5);
    // Opacity 200 and the size 12 by 34 are what the test with two records in a file looks for, to
    // see that the second was read from its right place.
    block.WriteU8(200);
    block.WriteFloat(12.0f);
    block.WriteFloat(34.0f);
    block.WriteU32(sprites);
    for (uint32_t i = 0; i < sprites; ++i) block << cHandleT<eSprite>();
    block.End();
}

TEST_F(UIControls, AControlRecordReadsOnlyVersionSeven) {
    auto* control = New<gcUIControl>();
    control->SetControlFlags(gcUIControl::CF_TILESPRITE);
    control->SetOpacityByte(77);
    control->SetSize(mVector2(5.0f, 6.0f));
    auto* read = New<gcUIControl>();
    // The normal round trip comes first, so the failures below can be put down to the version and
    // not to reading in general.
    ASSERT_TRUE(Load(*read, Save(*control)));
    EXPECT_EQ(read->GetControlFlags(), gcUIControl::CF_TILESPRITE);
    EXPECT_EQ(read->GetOpacityByte(), 77);
    EXPECT_FLOAT_EQ(read->GetSize().y, 6.0f);
    // One below and one above the accepted 7. Both records carry three sprites, a valid count, so
    // the version is the sole reason to refuse them.
    for (uint32_t version : {6u, 8u}) {
        cLogCapture log;
        auto* other = New<gcUIControl>();
        EXPECT_FALSE(Load(*other, SaveRaw([&](cFile& f) { WriteControl(f, *control, version, 3); })));
        const std::string line =
            "Read failed for object of type: [gcUIControl]. FileVersion: [" + std::to_string(version) + "/7]";
        EXPECT_TRUE(log.Contains(line)) << line;
    }
}

TEST_F(UIControls, FiveSpritesAreReportedThreeKeptAndTheNextRecordStillReads) {
    // Two records stand one after the other in a single file. The first holds five sprite handles
    // where three fit, so the reader must get past the two extra ones or the second record would
    // start in the wrong place.
    auto* control = New<gcUIControl>();
    const std::string path = SaveRaw([&](cFile& f) {
        WriteControl(f, *control, 7, 5);
        WriteControl(f, *control, 7, 3);
    });
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    auto* first = New<gcUIControl>();
    auto* second = New<gcUIControl>();
    bool ok = false;
    EXPECT_ASSERTS(ok = first->Read(file, &m_pool), "nReadSprites <= MAX_SPRITES");
    // The assertion reports the count, but the read still succeeds; too many sprites is not a
    // failed load.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(second->Read(file, &m_pool));
    // These values come from the second record and would be wrong if the file position were off by
    // even one handle.
    EXPECT_FLOAT_EQ(second->GetSize().x, 12.0f);
    EXPECT_EQ(second->GetOpacityByte(), 200);
    file.Close();
}

// -- Text controls --

TEST_F(UIControls, AnUnbufferedControlWithoutAReferenceHasNoText) {
    auto* text = InDialog<gcUITextControl>();
    EXPECT_EQ(text->GetText(), nullptr);
    // The size starts at 1 by 1, so the zeros below prove that the call wrote them.
    mVector2 size(1.0f, 1.0f);
    text->GetContentSize(size, gcUIWidget::LAYOUT_REMEASURE | gcUIWidget::DRAW_FORCE);
    EXPECT_FLOAT_EQ(size.x, 0.0f);
    EXPECT_FLOAT_EQ(size.y, 0.0f);
    cLogCapture log;
    // A control needs a capacity before it can take characters of its own. Without one the setter
    // changes nothing, returns false and logs an error.
    EXPECT_FALSE(text->SetText(u"x"));
    EXPECT_TRUE(log.Contains("Cannot change UI control text on an un-buffered control", LOG_ERROR));
}

TEST_F(UIControls, ALostTableEntryShowsQuestionMarks) {
    gcStringRef refs[2];
    gcStringTable* table = Strings(0x51, {u"Play", u"Quit"}, refs);
    auto* text = InDialog<gcUITextControl>();
    // The return value tells whether anything changed, not whether the reference was good.
    EXPECT_TRUE(text->SetTextString(refs[0]));
    EXPECT_EQ(std::u16string(text->GetText()), u"Play");
    EXPECT_FALSE(text->SetTextString(refs[0])) << "the same reference is no change";
    // The second argument is an offset into the table: entry 0 plus 1 is entry 1, "Quit".
    EXPECT_TRUE(text->SetTextString(refs[0], 1));
    EXPECT_EQ(std::u16string(text->GetText()), u"Quit");
    // The entry is removed behind the control's back. GetText looks the string up again on each
    // call, so the placeholder appears without another setter call.
    table->SetString(1, nullptr);
    EXPECT_EQ(std::u16string(text->GetText()), u"???");
}

TEST_F(UIControls, BufferedTextsAreCutAndTheSameTextIsNoChange) {
    auto* text = InDialog<gcUITextControl>();
    // The capacity includes the terminator, so 5 leaves room for four characters and "abcdefgh" is
    // stored as "abcd".
    ASSERT_TRUE(text->SetCapacity(5));
    EXPECT_EQ(std::u16string(text->GetText()), u"");
    EXPECT_TRUE(text->SetText(u"abcdefgh"));
    EXPECT_EQ(std::u16string(text->GetText()), u"abcd") << "capacity - 1 characters";
    // The layout bit is cleared by hand, since the setter before may have set it and would hide
    // whether the next one does.
    text->SetFlag(gcUIWidget::UIWF_LAYOUTDIRTY, false);
    EXPECT_FALSE(text->SetText(u"abcd"));
    EXPECT_FALSE(text->HasFlags(gcUIWidget::UIWF_LAYOUTDIRTY)) << "no change leaves the layout clean";
    // Null empties the buffer. It counts as a change here because "abcd" was stored, while the
    // empty text after it does not.
    EXPECT_TRUE(text->SetText(nullptr));
    EXPECT_FALSE(text->SetText(u"")) << "null and empty are equal";
    // The caret character marks the text as having markers. The flag is worked out anew with each
    // text, so the plain "ab" removes it again.
    EXPECT_TRUE(text->SetText(u"a^b"));
    EXPECT_TRUE(text->HasTextFlags(gcUITextControl::TF_HASMARKERS));
    EXPECT_TRUE(text->SetText(u"ab"));
    EXPECT_FALSE(text->HasTextFlags(gcUITextControl::TF_HASMARKERS));
}

TEST_F(UIControls, EveryParameterSetterRefusesAnIndexAtTheCount) {
    auto* text = InDialog<gcUITextControl>();
    ASSERT_TRUE(text->SetCapacity(8));
    // Two parameters with a buffer of 6 each: the valid indexes are 0 and 1, so 2 is the first one
    // out of range.
    ASSERT_TRUE(text->SetStringParamCount(2, 6));
    gcStringRef refs[1];
    Strings(0x52, {u"Name"}, refs);
    cLogCapture log;
    EXPECT_FALSE(text->SetText(u"x", 2));
    EXPECT_FALSE(text->SetTextString(refs[0], 0, 2));
    EXPECT_FALSE(text->SetTextValue(nullptr, 2));
    // The three setters refuse the index with the same message, hence the count of 3 from one
    // capture.
    EXPECT_EQ(log.Count("Cannot change UI control text param [2] out of range"), 3);
    // The last valid index still works, and the parameter takes its characters from the string
    // table.
    EXPECT_TRUE(text->SetTextString(refs[0], 0, 1));
    EXPECT_EQ(std::u16string(text->GetStringParam(1)), u"Name");
    // Index 0 is in range now but its buffer has size 0, so the refusal has its own message
    // instead of the range one.
    ASSERT_TRUE(text->SetStringParamCount(1, 0));
    EXPECT_FALSE(text->SetText(u"x", 0));
    EXPECT_TRUE(log.Contains("UI control text param [0] has 0 buffer size.", LOG_ERROR));
}

TEST_F(UIControls, TheColourFollowsTheEnabledAndHighlightTests) {
    auto* text = InDialog<gcUITextControl>();
    text->SetColor(gcUITextControl::COLOR_NORMAL, 0xFF000001u);
    text->SetColor(gcUITextControl::COLOR_FOCUSED, 0xFF000002u);
    text->SetColor(gcUITextControl::COLOR_DISABLED, 0xFF000003u);
    // An index that names no colour must be ignored; the check after it shows that the normal
    // colour was not overwritten.
    text->SetColor(7, 0x1u);
    EXPECT_EQ(text->GetTextColor(0), 0xFF000001u);
    text->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    text->SetFocused(true, false);
    EXPECT_EQ(text->GetTextColor(0), 0xFF000002u);
    // Disabling the root is enough to give the disabled colour, and it wins over the focus the
    // control still has.
    text->GetDialog()->GetRoot().SetEnabled(false);
    EXPECT_EQ(text->GetTextColor(0), 0xFF000003u);
    // A forced lookup skips the parents and finds the control itself enabled and focused, so it
    // gives another colour than the plain one. Disabling the control itself below brings the two
    // into line.
    EXPECT_EQ(text->GetTextColor(gcUIWidget::DRAW_FORCE), 0xFF000002u) << "forced: the widget's own bit";
    text->SetEnabled(false);
    EXPECT_EQ(text->GetTextColor(gcUIWidget::DRAW_FORCE), 0xFF000003u);
}

// The record stores how large the buffers are, not what is in them. Text and parameters are filled
// before saving so that their absence after loading means something.
TEST_F(UIControls, ATextRecordKeepsCapacitiesAndCountsWithEmptyBuffers) {
    auto* text = New<gcUITextControl>();
    ASSERT_TRUE(text->SetCapacity(9));
    ASSERT_TRUE(text->SetNumericParamCount(2));
    ASSERT_TRUE(text->SetStringParamCount(3, 4));
    text->SetText(u"hello");
    text->SetNumericParam(1, 5.0f);
    text->SetColor(gcUITextControl::COLOR_SHADOW, 0xFF112233u);
    text->SetWrapWidth(200);
    // The marker flag is forced on although "hello" has no markers. Loading must not keep it, as
    // the loaded buffer is empty.
    text->SetTextFlags(gcUITextControl::TF_WRAPTEXT | gcUITextControl::TF_HASMARKERS);
    auto* read = New<gcUITextControl>();
    ASSERT_TRUE(Load(*read, Save(*text)));
    EXPECT_EQ(read->GetCapacity(), 9);
    EXPECT_EQ(std::u16string(read->GetText()), u"");
    EXPECT_EQ(read->GetNumNumericParams(), 2);
    // The value 5 was set before saving, but the loaded parameter starts at 0 with its count of 2
    // kept.
    EXPECT_FLOAT_EQ(read->GetNumericParam(1), 0.0f);
    ASSERT_EQ(read->GetNumStringParams(), 3);
    EXPECT_EQ(std::u16string(read->GetStringParam(2)), u"");
    EXPECT_EQ(read->GetColor(gcUITextControl::COLOR_SHADOW), 0xFF112233u);
    EXPECT_EQ(read->GetWrapWidth(), 200);
    EXPECT_EQ(read->GetTextFlags(), gcUITextControl::TF_WRAPTEXT) << "markers come from the text";
}

TEST_F(UIControls, AStringParameterCountBeyondTheBlockFailsTheRead) {
    auto* text = New<gcUITextControl>();
    const std::string path = SaveRaw([&](cFile& f) {
        // A text record built by hand, valid up to its last field. The fields must stay in the
        // order the reader takes them, or the read would fail for another reason than the one
        // tested.
        cWriteBlock block(f, 1);
        text->gcUIControl::Write(f);
        block << gcStringRef();
        block.WriteU32(4);
        for (int i = 0; i < 4; ++i) block.WriteS16(0);
        block << cHandleT<eFont>();
        block.WriteU32(4);
        for (int i = 0; i < 4; ++i) block.WriteU32(0);
        block.WriteS16(320);
        block.WriteU16(0);
        block.WriteU32(0);
        // The count of string parameters is a million with no data behind it. The reader has to
        // compare it with what the block can still hold before it believes the number.
        block.WriteU32(1000000);
        block.End();
    });
    cLogCapture log;
    auto* read = New<gcUITextControl>();
    EXPECT_FALSE(Load(*read, path));
    // The refused count must not be stored, or later calls would index buffers that do not exist.
    EXPECT_EQ(read->GetNumStringParams(), 0);
}

// -- Buttons and check boxes --

TEST_F(UIControls, AButtonLooksPressedWhileTheMouseHoldsIt) {
    auto* button = InDialog<gcUIButton>();
    button->SetStateSprite(0, NewSprite("Enabled"));
    button->GetPressedSprites()[gcUIButton::SPRITE_PRESSED] = NewSprite("Pressed");
    button->SetFlag(gcUIWidget::UIWF_FOCUSABLE | gcUIWidget::UIWF_POINTEROVER, true);
    // A press needs several things at once: the button is focusable, the pointer is over it, the
    // dialog's pointer names it as the pressed widget, and the left mouse button is down.
    button->GetDialog()->GetMousePointer().m_pPressed = button;
    eInputMouseState& mouse = eInputMouse::GetState();
    mouse.m_buttons[MOUSE_LEFT].m_nRaw = 255;
    gcScriptFrame frame;
    // The pressed state is taken from the mouse in Update, so a change of the raw value shows
    // after the next Update and not before.
    button->Update(cTime(20), frame);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_STREQ(button->GetStateSprite(0)->GetName(), "Pressed");
    // The dialog's pointer still names the button as pressed; letting go of the mouse button is
    // enough to end the look.
    mouse.m_buttons[MOUSE_LEFT].m_nRaw = 0;
    button->Update(cTime(20), frame);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_STREQ(button->GetStateSprite(0)->GetName(), "Enabled");
    // Not focusable: never pressed.
    mouse.m_buttons[MOUSE_LEFT].m_nRaw = 255;
    button->SetFlag(gcUIWidget::UIWF_FOCUSABLE, false);
    button->Update(cTime(20), frame);
    EXPECT_FALSE(button->IsPressed());
    // The mouse state is shared and obtained by reference, so it is put back to released for the
    // tests that follow.
    mouse.m_buttons[MOUSE_LEFT].m_nRaw = 0;
}

TEST_F(UIControls, ACheckedBoxWithOnlyItsFirstCheckedSpriteShowsItInEveryState) {
    auto* box = InDialog<gcUICheckBox>();
    box->SetStateSprite(0, NewSprite("Enabled"));
    box->SetStateSprite(1, NewSprite("Disabled"));
    // Just the first checked slot is filled. The checked sprites have their own fallback, which is
    // used before the plain state sprites are considered.
    box->GetCheckedSprites()[0] = NewSprite("Checked");
    box->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    box->SetChecked(true);
    EXPECT_STREQ(box->GetStateSprite(0)->GetName(), "Checked");
    box->SetFocused(true, false);
    EXPECT_STREQ(box->GetStateSprite(0)->GetName(), "Checked");
    // A plain disabled sprite exists, yet the checked one still wins, because a checked box looks
    // among its checked sprites first.
    box->SetEnabled(false);
    EXPECT_STREQ(box->GetStateSprite(0)->GetName(), "Checked");
    box->SetChecked(false);
    // The box is still disabled, so once unchecked it goes back to the plain sprites and finds the
    // disabled one there.
    EXPECT_STREQ(box->GetStateSprite(0)->GetName(), "Disabled");
}

TEST_F(UIControls, ButtonAndCheckBoxRecordsReadOnlyTheirVersionAndKeepAligned) {
    // One row for each class: the object to save, the object to load into, the version its record
    // must have, the class name in the log, the text of the assertion, and the largest sprite
    // count.
    struct Case {
        gcUITextControl* control;
        gcUITextControl* read;
        uint32_t version;
        const char* name;
        const char* assertion;
        uint32_t limit;
    } cases[] = {
        {New<gcUIButton>(), New<gcUIButton>(), 1, "gcUIButton", "nSprites <= MAX_BUTTONSPRITES", 2},
        {New<gcUICheckBox>(), New<gcUICheckBox>(), 3, "gcUICheckBox", "nSprites <= MAX_CHECKEDSPRITES", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.control->SetCapacity(3);
        gcUITextControl* read = c.read;
        // A normal round trip first. The capacity of 3 belongs to the text control part, so it
        // also shows that the base part is read.
        ASSERT_TRUE(Load(*read, Save(*c.control)));
        EXPECT_EQ(read->GetCapacity(), 3);
        const auto write = [&](cFile& f, uint32_t version, uint32_t sprites) {
            cWriteBlock block(f, version);
            // Writes the base part alone; the sprite list that the derived class would add follows
            // by hand with a free count.
            c.control->gcUITextControl::Write(f);
            block.WriteU32(sprites);
            for (uint32_t i = 0; i < sprites; ++i) block << cHandleT<eSprite>();
            block.End();
        };
        // The neighbours of the right version: 0 and 2 for the button, 2 and 4 for the check box.
        // The sprite count is at its limit, so nothing else is wrong with the record.
        for (uint32_t version : {c.version - 1, c.version + 1}) {
            cLogCapture log;
            EXPECT_FALSE(Load(*read, SaveRaw([&](cFile& f) { write(f, version, c.limit); })));
            EXPECT_TRUE(log.Contains("Read failed for object of type: [" + std::string(c.name) +
                                     "]. FileVersion: [" + std::to_string(version) + "/" +
                                     std::to_string(c.version) + "]"));
        }
        const std::string path = SaveRaw([&](cFile& f) {
            // Two sprites too many, 4 for the button and 5 for the check box, followed by a
            // correct record that reads only if the extra handles were passed over.
            write(f, c.version, c.limit + 2);
            write(f, c.version, c.limit);
        });
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        bool ok = false;
        EXPECT_ASSERTS(ok = read->Read(file, &m_pool), c.assertion);
        // As with plain controls, too many sprites set off the assertion but do not fail the read.
        EXPECT_TRUE(ok);
        EXPECT_TRUE(read->Read(file, &m_pool)) << "the next record still reads";
        file.Close();
    }
}

// -- Edit boxes --

TEST_F(UIControls, AnEditBoxRefusesAnInsertionThatDoesNotFitWhole) {
    auto* box = InDialog<gcUIEditBox>();
    // Capacity 8 holds seven characters and the terminator. Five are stored, so three more would
    // need 9 slots and are refused as a whole, while two more fill it exactly. SetText, by
    // contrast, cuts a long text.
    ASSERT_TRUE(box->SetCapacity(8));
    box->SetText(u"abcde");
    EXPECT_EQ(box->GetCursor(), 5) << "new text puts the caret at the end";
    EXPECT_FALSE(box->AppendText(u"xyz"));
    EXPECT_EQ(std::u16string(box->GetText()), u"abcde");
    EXPECT_TRUE(box->AppendText(u"xy"));
    EXPECT_EQ(std::u16string(box->GetText()), u"abcdexy");
    EXPECT_FALSE(box->AppendText(u"z")) << "the terminator needs its slot";
}

TEST_F(UIControls, InsertionsAndDeletionsMoveTheCaretOnlyFromBeforeIt) {
    auto* box = InDialog<gcUIEditBox>();
    ASSERT_TRUE(box->SetCapacity(16));
    box->SetText(u"abcdef");
    box->SetCursor(3);
    // The text goes in at 1, before the caret at 3, so the caret moves along by the two new
    // characters to 5 and stays in front of the same letter.
    EXPECT_TRUE(box->InsertText(u"XY", 1));
    EXPECT_EQ(std::u16string(box->GetText()), u"aXYbcdef");
    EXPECT_EQ(box->GetCursor(), 5);
    box->SetCursor(3);
    // Position 4 lies behind the caret at 3, so the caret stays where it is.
    EXPECT_TRUE(box->InsertText(u"Z", 4));
    EXPECT_EQ(box->GetCursor(), 3);
    EXPECT_EQ(std::u16string(box->GetText()), u"aXYbZcdef");
    // The arguments are the count and then the position. The text has nine characters, so from
    // position 7 just two of the ten asked for exist, and the return value is the number really
    // removed.
    EXPECT_EQ(box->DeleteText(10, 7), 2) << "two before the end";
    EXPECT_EQ(std::u16string(box->GetText()), u"aXYbZcd");
    // Position 7 is now the length, with nothing behind it to remove; a count of 0 below also
    // removes nothing.
    EXPECT_EQ(box->DeleteText(3, 7), 0) << "at the end";
    EXPECT_EQ(box->DeleteText(0, 1), 0);
    box->SetCursor(3);
    // Removes the character before the caret, the Y at index 2, and moves the caret back from 3 to
    // 2.
    box->Backspace();
    EXPECT_EQ(std::u16string(box->GetText()), u"aXbZcd");
    EXPECT_EQ(box->GetCursor(), 2);
    box->SetCursor(99);
    EXPECT_EQ(box->GetCursor(), 6) << "clamped to the length";
}

TEST_F(UIControls, AnUnbufferedEditBoxTakesNoText) {
    auto* box = InDialog<gcUIEditBox>();
    // Without a capacity there is no buffer. Both edits must report that nothing was done instead
    // of touching memory, and the text stays null.
    EXPECT_FALSE(box->InsertText(u"a"));
    EXPECT_EQ(box->DeleteText(1, 0), 0);
    EXPECT_EQ(box->GetText(), nullptr);
}

TEST_F(UIControls, TheCaretBlinksAtItsPeriodAndNotAtPeriodZero) {
    auto* box = InDialog<gcUIEditBox>();
    ASSERT_TRUE(box->SetCapacity(8));
    box->SetText(u"abc");
    // With a period of 100 ticks the caret is still shown after 99. The next tick completes the
    // period and hides it, and another 100 bring it back, so the time is summed over the updates.
    box->SetBlinkPeriod(cTime(100));
    box->SetCursor(1);
    ASSERT_TRUE(box->IsCaretShown());
    cHandleT<eSprite> sprite;
    EXPECT_EQ(box->GetCaret(sprite), 1);
    gcScriptFrame frame;
    box->Update(cTime(99), frame);
    EXPECT_TRUE(box->IsCaretShown());
    box->Update(cTime(1), frame);
    EXPECT_FALSE(box->IsCaretShown());
    // The position is still 1, but while the caret is hidden the call gives -1 in its place, so a
    // caller has to expect a negative index.
    EXPECT_EQ(box->GetCaret(sprite), -1);
    box->Update(cTime(100), frame);
    EXPECT_TRUE(box->IsCaretShown());
    box->SetBlinkPeriod(cTime(0));
    // Five updates let the state settle before it is noted. The test asks that it stays the same
    // afterwards, not whether the caret is shown or hidden.
    for (int i = 0; i < 5; ++i) box->Update(cTime(100), frame);
    const bool shown = box->IsCaretShown();
    for (int i = 0; i < 5; ++i) box->Update(cTime(100), frame);
    EXPECT_EQ(box->IsCaretShown(), shown) << "a blink period of 0 never blinks";
}

TEST_F(UIControls, AnEditBoxRecordRoundTripsAndBoundsItsCaretSprite) {
    auto* box = New<gcUIEditBox>();
    box->SetCapacity(12);
    box->SetEditFlags(0x1);
    box->SetBlinkPeriod(cTime(300));
    auto* read = New<gcUIEditBox>();
    ASSERT_TRUE(Load(*read, Save(*box)));
    EXPECT_EQ(read->GetCapacity(), 12);
    // Only the bit that was set is compared, so the other edit flags may differ after loading.
    EXPECT_EQ(read->GetEditFlags() & 0x1u, 0x1u);
    EXPECT_EQ(read->GetBlinkPeriod().GetTicks(), 300);
    const auto write = [&](cFile& f, uint32_t version, uint32_t sprites) {
        cWriteBlock block(f, version);
        // The text control part comes first, then the edit flags, the blink period and the sprite
        // count that the edit box adds.
        box->gcUITextControl::Write(f);
        block.WriteInt(1);
        block << cTime(600);
        block.WriteU32(sprites);
        for (uint32_t i = 0; i < sprites; ++i) block << cHandleT<eSprite>();
        block.End();
    };
    // One below and one above version 4, each with a single sprite, which is within the limit.
    for (uint32_t version : {3u, 5u}) {
        cLogCapture log;
        EXPECT_FALSE(Load(*read, SaveRaw([&](cFile& f) { write(f, version, 1); })));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcUIEditBox]. FileVersion: [" +
                                 std::to_string(version) + "/4]"));
    }
    const std::string path = SaveRaw([&](cFile& f) {
        // Three caret sprites where one fits, then a correct record to show that the two extra
        // handles were passed over.
        write(f, 4, 3);
        write(f, 4, 1);
    });
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    bool ok = false;
    EXPECT_ASSERTS(ok = read->Read(file, &m_pool), "nSprites <= MAX_EDITBOXSPRITES");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(read->Read(file, &m_pool));
    file.Close();
}

// -- Marquees --

class UIMarquee : public UIControls {
protected:
    gcUIMarqueeControl* Marquee(float width, float textWidth, cTime pause, int speed) {
        auto* marquee = InDialog<gcUIMarqueeControl>();
        marquee->SetSize(mVector2(width, 10.0f));
        marquee->SetPause(pause);
        marquee->SetSpeed(speed);
        m_fTextWidth = textWidth;
        // The refresh comes after the size is set, because a new text starts at the right edge and
        // so its first offset is the control's width.
        marquee->RefreshText();
        return marquee;
    }
    float m_fTextWidth = 0.0f;
};

TEST_F(UIMarquee, AShortTextScrollsInRestsScrollsOutFullyAndReEnters) {
    // No font: the measured width is 0, so the text leaves as soon as it passes its home.
    gcUIMarqueeControl* marquee = Marquee(100.0f, 0.0f, cTime(60), 600);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), 100.0f) << "a new text starts at the right edge";
    gcScriptFrame frame;
    // The pause of 60 ticks is used up by exactly this update, with no time left to move.
    marquee->Update(cTime(60), frame);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), 100.0f) << "the first pause";
    // At speed 600 the text moves one unit per tick in this test: 6 ticks take it from 100 to 94.
    marquee->Update(cTime(6), frame);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), 94.0f);
    // 600 ticks would carry it far past 0, but the way in ends at the home position and the rest
    // of the time is not used to go on.
    marquee->Update(cTime(600), frame);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), 0.0f) << "home";
    // The text pauses a second time at home, again for 60 ticks, before it starts to leave.
    marquee->Update(cTime(60), frame);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), 0.0f) << "resting";
    marquee->Update(cTime(1), frame);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), -1.0f) << "out to the left";
    // With a text width of 0, offset -1 is already past the end, so the next step puts it back at
    // the width of the control, 100.
    marquee->Update(cTime(1), frame);
    EXPECT_FLOAT_EQ(marquee->GetScrollOffset(), 100.0f) << "past its width: in again from the right";
}

TEST_F(UIMarquee, SpeedZeroNeverMovesAndPauseZeroScrollsAtOnce) {
    gcUIMarqueeControl* still = Marquee(100.0f, 0.0f, cTime(60), 0);
    gcScriptFrame frame;
    // A thousand ticks in all, far more than the pause of 60, so the text stands still because of
    // its speed and not because it is waiting.
    for (int i = 0; i < 10; ++i) still->Update(cTime(100), frame);
    EXPECT_FLOAT_EQ(still->GetScrollOffset(), 100.0f);
    gcUIMarqueeControl* eager = Marquee(100.0f, 0.0f, cTime(0), 600);
    eager->Update(cTime(0), frame);
    EXPECT_FLOAT_EQ(eager->GetScrollOffset(), 100.0f) << "a zero step does nothing";
    // Without a pause the first tick already moves the text, from 100 to 99.
    eager->Update(cTime(1), frame);
    EXPECT_FLOAT_EQ(eager->GetScrollOffset(), 99.0f);
    mVector2 size;
    eager->GetContentSize(size, gcUIWidget::LAYOUT_REMEASURE | gcUIWidget::DRAW_FORCE);
    EXPECT_FLOAT_EQ(size.x, 0.0f) << "never widens";
    EXPECT_FALSE(eager->HasNoHandler(true));
}

TEST_F(UIMarquee, AMarqueeRecordRoundTrips) {
    // Pause and speed are given values of their own so that a field left out of the record would
    // show after loading.
    auto* marquee = New<gcUIMarqueeControl>();
    marquee->SetPause(cTime(120));
    marquee->SetSpeed(7);
    auto* read = New<gcUIMarqueeControl>();
    ASSERT_TRUE(Load(*read, Save(*marquee)));
    EXPECT_EQ(read->GetPause().GetTicks(), 120);
    EXPECT_EQ(read->GetSpeed(), 7);
}

}  // namespace
