// A dialog's focus and input: the focus walk over neighbour links, the commands' road from the
// focused widget through its group and the dialog to the game's events, and keys, pads and the
// mouse injected through the DirectInput stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "eengine/einput/inputfixture.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuibutton.h"
#include "gcgamecore/gcui/gcuicheckbox.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuieditbox.h"
#include "support/testasserts.h"

namespace {

// The input system over the stand-in, as its own tests start it.
class tInputRig : public InputTest {
public:
    // A test fixture is abstract until it has a body. The empty one lets the rig be an ordinary
    // member of another fixture.
    void TestBody() override {}
    // Start and Stop open the inherited set-up and tear-down to UIFocus, which calls them at its
    // own points in the order.
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using InputTest::Attach;
    using InputTest::Frame;
    using InputTest::Rest;
};

// The ticks of one Step, given to the input system and the manager alike.
constexpr int FRAME = 20;

// A game, the input rig and one manager. Tests change a device's state or call the dialog
// directly; handlers and game events carry probes that each log a tag, and Runs returns the tags
// as one string, so a comparison checks both which of them ran and in what order.
class UIFocus : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The game's system messages and the entries that Handler picks come from the same
        // enumeration, so a handler answers to the message that the dialog sends.
        Game().m_hSystemMessages = m_pMessages = AddEnumeration(cGUID(0xE, 55), 55);
        m_input.Start();
        m_ui = std::make_unique<gcUI>();
    }
    // Undone in the reverse of SetUp. The manager goes before the dialogs it was given, and the
    // input and the game go last, because the objects came from the game's pool.
    void TearDown() override {
        m_ui->CloseAllDialogs();
        m_ui->DestroyPendingDialogs();
        m_ui.reset();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        m_input.Stop();
        GameTest::TearDown();
    }
    template <class T>
    T* Make(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    // A dialog with a column of n focusable buttons "B0".., linked up and down.
    gcUIDialog* Menu(int n) {
        // Each call starts m_buttons afresh, so the indices refer to the latest menu. Earlier
        // dialogs stay in m_made until TearDown.
        auto* dialog = Make<gcUIDialog>();
        m_made.push_back(dialog);
        dialog->SetName("Menu");
        dialog->SetDialogFlags(0);
        dialog->GetRoot().SetGridSize(n, 1);
        m_buttons.clear();
        for (int i = 0; i < n; ++i) {
            auto* button = Make<gcUIButton>(&dialog->GetRoot());
            button->SetName(("B" + std::to_string(i)).c_str());
            button->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
            // A button is entered twice: in the dialog's table of controls, which FocusFirst goes
            // through, and below in a cell of the root's grid.
            dialog->AddControl(button);
            dialog->GetRoot().AddWidget(gcUIWidgetGroup::Cell{i, 0}, button);
            m_buttons.push_back(button);
        }
        // The column does not wrap: the first button has no neighbour above and the last none
        // below. With n of 0 or 1 nothing is linked.
        for (int i = 0; i + 1 < n; ++i) {
            m_buttons[i]->SetNeighbor(gcUIWidget::NEIGHBOR_DOWN, m_buttons[i + 1]->GetHandle());
            m_buttons[i + 1]->SetNeighbor(gcUIWidget::NEIGHBOR_UP, m_buttons[i]->GetHandle());
        }
        // Menu(0) has no first button to name; tests use it to fill the root themselves.
        if (n) dialog->SetInitialFocusHandle(m_buttons[0]->GetHandle());
        return dialog;
    }
    // A handler of the message on the array that logs the tag and answers the value.
    void Handler(cBaseArray<gcMessageHandler>& handlers, cBase* owner, int message, char tag,
                 float answer = 0.0f) {
        auto* handler = Make<gcMessageHandler>(owner);
        handler->m_Message = m_pMessages->GetEntry(message);
        auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
        Probe(*script, tag);
        // An answer of 0 adds no return statement at all, so the script just ends and the command
        // travels on. Any other value is returned after the probe, which means that the tag is
        // logged even when the handler takes the command.
        if (answer != 0.0f) {
            auto* give = static_cast<tDoReturn*>(cNewObject<tDoReturn>(&m_gamePool, nullptr));
            auto* value = static_cast<tValConst*>(cNewObject<tValConst>(&m_gamePool, give));
            value->m_fValue = answer;
            give->m_value.Set(value);
            script->GetList().Append(give);
        }
        handler->m_pScript.Set(script);
        handlers.Add(handler);
    }
    void OnWidget(gcUIWidget* widget, int message, char tag, float answer = 0.0f) {
        Handler(widget->GetHandlers(), widget, message, tag, answer);
        widget->SetFlag(gcUIWidget::UIWF_REFRESHINPUT | gcUIWidget::UIWF_REFRESHUPDATE, true);
    }
    void OnDialog(gcUIDialog* dialog, int message, char tag, float answer = 0.0f) {
        Handler(dialog->GetHandlers(), dialog, message, tag, answer);
    }
    // A probe on the game's event of the index.
    void OnEvent(int index, char tag) { Probe(Game().GetEvent(index), tag); }
    // Reading also clears, so each call covers what ran since the last one. Tests call it without
    // using the result to drop what opening the dialog caused.
    static std::string Runs() {
        std::string runs;
        for (const std::string& run : ProbeRuns()) runs += run;
        ProbeRuns().clear();
        return runs;
    }
    gcUIWidget* Focused(gcUIDialog* dialog) const { return dialog->Get(dialog->GetFocusHandle()); }
    // One frame: the input, then the manager.
    void Step() {
        // The input goes first, so that the manager's update sees the keys of this frame and not
        // those of the one before.
        tInputRig::Frame(FRAME);
        m_ui->Update(cTime(FRAME));
    }
    // A key keeps its state over frames until it is set again, so a test has to release what it
    // pressed.
    static void Key(BYTE key, bool down) { PlatSetKeyState(key, down); }

    gcEnumeration* m_pMessages = nullptr;
    tInputRig m_input;
    std::unique_ptr<gcUI> m_ui;
    std::vector<cBase*> m_made;
    std::vector<gcUIButton*> m_buttons;
};

// -- Focus --

TEST_F(UIFocus, RingsOfUnfocusableWidgetsEndTheWalk) {
    // Two shapes of ring. The first leads back to the start; the second circles between C and D
    // and never meets A again, so a walk that only watched for its starting widget would not end.
    for (bool throughStart : {true, false}) {
        SCOPED_TRACE(throughStart);
        gcUIDialog* dialog = Menu(4);
        m_ui->OpenDialog(dialog);
        gcUIButton *a = m_buttons[0], *b = m_buttons[1], *c = m_buttons[2], *d = m_buttons[3];
        const int right = gcUIWidget::NEIGHBOR_RIGHT;
        // Only A can take the focus, so each step of the walk has to go on to the next link.
        for (gcUIButton* w : {b, c, d}) w->SetFocusable(false, false);
        a->SetNeighbor(right, b->GetHandle());
        b->SetNeighbor(right, c->GetHandle());
        if (throughStart) {
            c->SetNeighbor(right, a->GetHandle());  // A -> B -> C -> A
        } else {
            c->SetNeighbor(right, d->GetHandle());  // A -> B -> C -> D -> C
            d->SetNeighbor(right, c->GetHandle());
        }
        ASSERT_EQ(Focused(dialog), a);
        EXPECT_FALSE(dialog->MoveFocus(right));
        EXPECT_EQ(Focused(dialog), a);
        // The second pass opens its own menu and should find the manager empty.
        m_ui->CloseAllDialogs();
    }
}

TEST_F(UIFocus, AFocusedWidgetThatIsDisabledPassesTheFocusOnInTheOrderDownUpRightLeft) {
    gcUIDialog* dialog = Menu(3);
    m_ui->OpenDialog(dialog);
    // The middle button is the one with neighbours both below and above.
    dialog->SetFocus(m_buttons[1]->GetHandle());
    m_buttons[1]->SetEnabled(false);
    EXPECT_EQ(Focused(dialog), m_buttons[2]) << "down first";
    m_buttons[1]->SetEnabled(true);
    dialog->SetFocus(m_buttons[1]->GetHandle());
    // With the button below unable to take the focus, the search must go on to the next direction.
    m_buttons[2]->SetFocusable(false, false);
    m_buttons[1]->SetEnabled(false);
    EXPECT_EQ(Focused(dialog), m_buttons[0]) << "then up";
    EXPECT_FALSE(m_buttons[1]->HasFlags(gcUIWidget::UIWF_FOCUSED));
}

TEST_F(UIFocus, InitialFocusFirstFocusAndRefusedFocus) {
    gcUIDialog* dialog = Menu(3);
    // Done before opening, since opening is what places the initial focus.
    m_buttons[0]->SetFocusable(false, false);
    m_ui->OpenDialog(dialog);
    EXPECT_EQ(Focused(dialog), m_buttons[1]) << "the initial focus cannot take it: its neighbour does";
    dialog->SetFocus(m_buttons[2]->GetHandle());
    EXPECT_TRUE(dialog->SetInitialFocus(false));
    EXPECT_EQ(Focused(dialog), m_buttons[2]) << "without reset the focus stays";
    // The first button can take the focus again, so a reset goes back to it, while the call
    // without reset above left the third one focused.
    m_buttons[0]->SetFocusable(true, false);
    EXPECT_TRUE(dialog->SetInitialFocus(true));
    EXPECT_EQ(Focused(dialog), m_buttons[0]);
    m_buttons[0]->SetFocusable(false, false);
    m_buttons[1]->SetFocusable(false, false);
    // Handle 0 leaves nothing focused, so FocusFirst has to choose. The first two buttons are out,
    // which leaves the third.
    dialog->SetFocus(0);
    EXPECT_TRUE(dialog->FocusFirst());
    EXPECT_EQ(Focused(dialog), m_buttons[2]) << "the first capable control in table order";
    // An unfocusable widget is refused and nothing changes.
    Runs();
    // Added only now, so that a message sent for the refused focus would show as an F.
    OnDialog(dialog, gcUIDialog::MSG_FOCUSCHANGED, 'F');
    EXPECT_FALSE(dialog->SetFocus(m_buttons[0]->GetHandle()));
    EXPECT_EQ(Focused(dialog), m_buttons[2]);
    EXPECT_EQ(Runs(), "");
}

TEST_F(UIFocus, AFocusChangeTellsTheDialogAndTheGameAndPulsesTheNewWidget) {
    gcUIDialog* dialog = Menu(2);
    m_ui->OpenDialog(dialog);
    Runs();
    OnEvent(3, 'G');
    gcEventParams seen;
    auto* handler = Make<gcMessageHandler>(dialog);
    handler->m_Message = m_pMessages->GetEntry(gcUIDialog::MSG_FOCUSCHANGED);
    auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
    Probe(*script, 'F');
    handler->m_pScript.Set(script);
    dialog->GetHandlers().Add(handler);
    // The hook is a lambda without captures, so it reaches the local through a static pointer. The
    // pointer is assigned in a statement of its own, because a static's initializer would run only
    // once.
    static gcEventParams* s_pSeen;
    s_pSeen = &seen;
    tDoProbe::s_pOnRun = [] {
        // The parameters are copied while the script runs; the checks come after the event has
        // ended.
        if (const gcEventParams* params = gcScriptContext::GetEventParams()) *s_pSeen = *params;
    };
    ASSERT_TRUE(dialog->SetFocus(m_buttons[1]->GetHandle()));
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_EQ(Runs(), "FG");
    // Participant 2 is the widget that gained the focus, and participant 3 the one that lost it.
    EXPECT_EQ(seen.pParticipants[2], m_buttons[1]);
    EXPECT_EQ(seen.pParticipants[3], m_buttons[0]);
    EXPECT_EQ(m_buttons[0]->GetEffect(), gcUIWidget::EFFECT_SETTLE);
    EXPECT_EQ(m_buttons[1]->GetEffect(), gcUIWidget::EFFECT_FOCUSPULSE);
    // The flag silences only the game's event; the dialog's own handler still runs.
    dialog->SetDialogFlags(gcUIDialog::DLGF_LOCALFOCUS);
    dialog->SetFocus(m_buttons[0]->GetHandle());
    EXPECT_EQ(Runs(), "F") << "a local focus raises no game event";
}

// -- Commands --

TEST_F(UIFocus, AConfirmPassesThroughTheGroupAndTheDialogToTheGameOnce) {
    gcUIDialog* dialog = Menu(1);
    gcUIWidgetGroup& root = dialog->GetRoot();
    // Added to the flags the root already has. With it the confirm goes on past the group to the
    // dialog.
    root.SetGroupFlags(root.GetGroupFlags() | gcUIWidgetGroup::UIGF_PASSCONFIRM);
    // One tag for each stop on the way: W for the widget, G for its group, D for the dialog and E
    // for the game's event. Message 20 is the confirm.
    OnWidget(m_buttons[0], 20, 'W');
    OnWidget(&root, 20, 'G');
    OnDialog(dialog, 20, 'D');
    OnEvent(4, 'E');
    m_ui->OpenDialog(dialog);
    Runs();
    dialog->OnConfirm();
    EXPECT_EQ(Runs(), "WGDE");
    dialog->SetDialogFlags(gcUIDialog::DLGF_LOCALCONFIRM);
    dialog->OnConfirm();
    EXPECT_EQ(Runs(), "WGD") << "a local confirm raises no game event";
    // Even the button's own W is missing afterwards: the flag takes effect before any handler is
    // asked.
    m_buttons[0]->SetFlag(gcUIWidget::UIWF_CONSUMECONFIRM, true);
    dialog->OnConfirm();
    EXPECT_EQ(Runs(), "") << "the widget consumes it without a handler";
}

TEST_F(UIFocus, EveryCommandRaisesItsOwnEventAndBPassesThroughItsGroup) {
    gcUIDialog* dialog = Menu(1);
    gcUIWidgetGroup& root = dialog->GetRoot();
    root.SetGroupFlags(root.GetGroupFlags() | gcUIWidgetGroup::UIGF_PASSBUTTONS);
    // Message 50 belongs to the B button. It is the root's only handler, so g appears once, just
    // before the game's event for B.
    OnWidget(&root, 50, 'g');
    // One tag for each event from 5 up: b is back, and the capitals name the buttons.
    const char tags[] = "bABXYLR";
    for (int i = 0; i < 7; ++i) OnEvent(5 + i, tags[i]);
    m_ui->OpenDialog(dialog);
    Runs();
    // Starts at back, so seven commands run, one for each of the seven events above.
    for (int command = gcUIDialog::COMMAND_BACK; command < gcUIDialog::NUM_COMMANDS; ++command)
        dialog->DoCommand(command);
    EXPECT_EQ(Runs(), "bAgBXYLR");
}

TEST_F(UIFocus, AHandlerThatTakesTheCommandEndsIt) {
    gcUIDialog* dialog = Menu(1);
    // Back is taken by the widget, so neither D nor E is logged. The A button, message 49, has no
    // handler on the widget and is taken one stop later by the dialog, which keeps e out.
    OnWidget(m_buttons[0], 21, 'W', 1.0f);
    OnDialog(dialog, 21, 'D');
    OnDialog(dialog, 49, 'd', 1.0f);
    OnEvent(5, 'E');
    OnEvent(6, 'e');
    m_ui->OpenDialog(dialog);
    Runs();
    dialog->OnBack();
    dialog->OnAButton();
    EXPECT_EQ(Runs(), "Wd");
}

// -- Input through the stand-in --

TEST_F(UIFocus, ArrowsAndTabMoveTheFocusAndAHeldArrowRepeats) {
    gcUIDialog* dialog = Menu(4);
    // The same column is linked sideways too, because Tab uses the right and left neighbours.
    for (int i = 0; i + 1 < 4; ++i) {
        m_buttons[i]->SetNeighbor(gcUIWidget::NEIGHBOR_RIGHT, m_buttons[i + 1]->GetHandle());
        m_buttons[i + 1]->SetNeighbor(gcUIWidget::NEIGHBOR_LEFT, m_buttons[i]->GetHandle());
    }
    m_ui->OpenDialog(dialog);
    Step();
    ASSERT_EQ(Focused(dialog), m_buttons[0]);
    Key(DIK_DOWN, true);
    Step();
    EXPECT_EQ(Focused(dialog), m_buttons[1]);
    // A frame with the key up ends the press, so that the next key starts from a clean state and
    // no repeat can come in.
    Key(DIK_DOWN, false);
    Step();
    Key(DIK_TAB, true);
    Step();
    EXPECT_EQ(Focused(dialog), m_buttons[2]) << "Tab moves right";
    Key(DIK_TAB, false);
    Step();
    // Shift goes down a frame earlier, so it is already held when the press of Tab is seen.
    Key(DIK_LSHIFT, true);
    Step();
    Key(DIK_TAB, true);
    Step();
    EXPECT_EQ(Focused(dialog), m_buttons[1]) << "Shift+Tab moves left";
    Key(DIK_TAB, false);
    Key(DIK_LSHIFT, false);
    Step();
    // Held: the first move, then one after 300 ticks, then every 37.
    dialog->SetFocus(m_buttons[0]->GetHandle());
    Key(DIK_DOWN, true);
    // The press moves the focus at once. Its own 20 ticks do not count towards the delay, as the
    // loop below counts the full delay from here.
    Step();
    EXPECT_EQ(Focused(dialog), m_buttons[1]);
    int ticks = 0;
    // Frames of one tick find the exact moment of the repeat. The limit of 1000 makes a missing
    // repeat fail the check instead of looping for ever.
    while (Focused(dialog) == m_buttons[1] && ticks < 1000) {
        tInputRig::Frame(1);
        m_ui->Update(cTime(1));
        ++ticks;
    }
    // The hold must exceed the delay, not just reach it: with 300 ticks the move comes on tick
    // 301.
    EXPECT_EQ(ticks, eInput::REPEAT_DELAY_TICKS + 1) << "held past the delay";
    ticks = 0;
    while (Focused(dialog) == m_buttons[2] && ticks < 1000) {
        tInputRig::Frame(1);
        m_ui->Update(cTime(1));
        ++ticks;
    }
    // The interval works the same way: with 37 ticks the next move comes on tick 38.
    EXPECT_EQ(ticks, eInput::REPEAT_INTERVAL_TICKS + 1) << "then past each interval";
    Key(DIK_DOWN, false);
    Step();
}

TEST_F(UIFocus, ReturnAndKeypadEnterConfirmOnceEach) {
    gcUIDialog* dialog = Menu(2);
    OnWidget(m_buttons[0], 20, 'C');
    m_ui->OpenDialog(dialog);
    Step();
    Runs();
    // Each key stays down for two frames, and the second one must not confirm again: one C for
    // each key.
    for (BYTE key : {BYTE(DIK_RETURN), BYTE(DIK_NUMPADENTER)}) {
        Key(key, true);
        Step();
        Step();
        Key(key, false);
        Step();
    }
    EXPECT_EQ(Runs(), "CC");
}

TEST_F(UIFocus, ADirectionInTheFrameOfAConfirmThatMovedTheFocusIsIgnored) {
    gcUIDialog* dialog = Menu(3);
    m_ui->OpenDialog(dialog);
    Step();
    // Statics again, because the hook cannot capture the dialog or the handle.
    static gcUIDialog* s_pDialog;
    static uint32_t s_nTarget;
    s_pDialog = dialog;
    s_nTarget = m_buttons[1]->GetHandle();
    OnWidget(m_buttons[0], 20, 'C');
    tDoProbe::s_pOnRun = [] { s_pDialog->SetFocus(s_nTarget); };
    // Both keys go down before the same Step, so the confirm and the direction arrive in one
    // frame. If the direction still counted, it would carry the focus from the second button to
    // the third.
    Key(DIK_RETURN, true);
    Key(DIK_DOWN, true);
    Step();
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_EQ(Focused(dialog), m_buttons[1]) << "moved by the handler, not on to the third";
    Key(DIK_RETURN, false);
    Key(DIK_DOWN, false);
    Step();
}

TEST_F(UIFocus, NothingRunsWhileTheDialogHides) {
    gcUIDialog* dialog = Menu(2);
    OnWidget(m_buttons[0], 20, 'C');
    OnEvent(4, 'E');
    m_ui->OpenDialog(dialog);
    Runs();
    // The state is set by hand, without closing the dialog. Both ways in are tried: a command
    // called directly, and the reading of the input.
    dialog->SetState(gcUIDialog::DLGS_HIDING, true);
    dialog->OnConfirm();
    dialog->HandleInput(cTime(FRAME));
    EXPECT_EQ(Runs(), "");
    // Taken back so that TearDown closes a dialog that is not hiding.
    dialog->SetState(gcUIDialog::DLGS_HIDING, false);
}

TEST_F(UIFocus, APadsHatMovesTheFocusUnlessTheDialogListensToAnotherPad) {
    const int device = m_input.Attach();
    tInputRig::Frame();
    // The pad's slot is the input layer's; the dialog listens to the local player's pad.
    const int pad = eInputJoystick::FindFirstConnected();
    ASSERT_GE(pad, 0);
    gcGame::SetLocalPlayerId(pad);
    gcUIDialog* dialog = Menu(3);
    m_ui->OpenDialog(dialog);
    Step();
    DIJOYSTATE2 state = tInputRig::Rest();
    // DirectInput gives the hat's angle in hundredths of a degree, clockwise from up: 18000 is 180
    // degrees, or down.
    state.rgdwPOV[0] = 18000;
    PlatSetJoystickState(device, state);
    Step();
    EXPECT_EQ(Focused(dialog), m_buttons[1]);
    PlatSetJoystickState(device, tInputRig::Rest());
    Step();
    // Another slot, kept inside 0 to 3: slot 3 wraps to 0. The open dialog follows the change, as
    // GetUser shows after the next step.
    gcGame::SetLocalPlayerId((pad + 1) % 4);
    PlatSetJoystickState(device, state);
    Step();
    EXPECT_EQ(dialog->GetUser(), (pad + 1) % 4);
    EXPECT_EQ(Focused(dialog), m_buttons[1]) << "the pad is not the dialog's user";
    // The local player is static and outlives the test, so it goes back to 0.
    gcGame::SetLocalPlayerId(0);
    PlatSetJoystickState(device, tInputRig::Rest());
    Step();
}

TEST_F(UIFocus, AMouseClickIsAPressAndAReleaseOnTheSameWidget) {
    gcUIDialog* dialog = Menu(2);
    OnWidget(m_buttons[0], 20, 'C');
    OnWidget(m_buttons[1], 20, 'c');
    OnWidget(m_buttons[0], gcUIDialog::MSG_POINTERENTER, '>');
    OnWidget(m_buttons[0], gcUIDialog::MSG_POINTERLEAVE, '<');
    OnWidget(&dialog->GetRoot(), gcUIDialog::MSG_POINTERENTER, '{');
    m_ui->OpenDialog(dialog);
    Step();
    Runs();
    gcUIPointer& mouse = dialog->GetMousePointer();
    DIMOUSESTATE2 state = {};
    // Does what a draw would do: marks the button under the pointer and makes it the candidate.
    // Nothing is drawn in this fixture, so it is called before every Step.
    const auto over = [&](gcUIButton* button) {
        for (gcUIButton* b : m_buttons) b->SetFlag(gcUIWidget::UIWF_POINTEROVER, b == button);
        mouse.m_pCandidate = button;
    };
    // Press and release on the first: one confirm, entering the group and the button once.
    over(m_buttons[0]);
    // DirectInput marks a button as down with the high bit of its byte.
    state.rgbButtons[0] = 0x80;
    PlatSetMouseState(state);
    Step();
    // The pressed widget is remembered over the frames, so that the release can be compared with
    // it.
    EXPECT_EQ(mouse.m_pPressed, m_buttons[0]);
    over(m_buttons[0]);
    state.rgbButtons[0] = 0;
    PlatSetMouseState(state);
    Step();
    // The enter messages run from the outside in, the group before the button, and the confirm
    // follows them.
    EXPECT_EQ(Runs(), "{>C");
    // Press on the first, release on the second: none.
    over(m_buttons[0]);
    state.rgbButtons[0] = 0x80;
    PlatSetMouseState(state);
    Step();
    over(m_buttons[1]);
    state.rgbButtons[0] = 0;
    PlatSetMouseState(state);
    Step();
    // The mouse never left the first button after the click, so the second press logs no new
    // enter. The release happens over another widget, so neither C nor c follows, and the group is
    // not entered again.
    EXPECT_EQ(Runs(), "<") << "leaving the first for the second, inside the same group";
}

TEST_F(UIFocus, AMovingMouseFocusesTheButtonUnderIt) {
    gcUIDialog* dialog = Menu(3);
    m_ui->OpenDialog(dialog);
    Step();
    // A hidden cursor reads the device's own movement.
    eInputMouse::HideCursor(true);
    DIMOUSESTATE2 state = {};
    // Five units of movement and no button down: moving alone is enough to take the focus.
    state.lX = 5;
    dialog->GetMousePointer().m_pCandidate = m_buttons[2];
    PlatSetMouseState(state);
    Step();
    EXPECT_EQ(Focused(dialog), m_buttons[2]);
}

TEST_F(UIFocus, ThePointerMessagesCarryThePositionAndThePointer) {
    gcUIDialog* dialog = Menu(1);
    m_ui->OpenDialog(dialog);
    // Static so that the hook, which has no captures, can write to it.
    static float s_params[4];
    auto* handler = Make<gcMessageHandler>(m_buttons[0]);
    handler->m_Message = m_pMessages->GetEntry(31);
    auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
    Probe(*script, 'P');
    handler->m_pScript.Set(script);
    m_buttons[0]->GetHandlers().Add(handler);
    tDoProbe::s_pOnRun = [] {
        if (gcScriptFrame* frame = gcScriptContext::GetFrame())
            for (int i = 0; i < 4; ++i) s_params[i] = frame->fParams[i];
    };
    dialog->GetMousePointer().m_vRelative.Set(3.0f, 4.0f);
    // Controller -1 stands for the mouse. The message carries the relative position set above in
    // its first two parameters and the controller in the third.
    dialog->SendPointerMessage(-1, 31, m_buttons[0], true);
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_EQ(Runs(), "P");
    EXPECT_FLOAT_EQ(s_params[0], 3.0f);
    EXPECT_FLOAT_EQ(s_params[1], 4.0f);
    EXPECT_FLOAT_EQ(s_params[2], -1.0f);
    EXPECT_FLOAT_EQ(s_params[3], 0.0f);
}

// -- The free pad query --

TEST_F(UIFocus, ThePadQueryAnswersOverOnePadOrAll) {
    // With no pad attached the query over all pads has nothing to add up.
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(8, 0, -1), 0.0f);
    m_input.Attach();
    tInputRig::Frame();
    const int pad = eInputJoystick::FindFirstConnected();
    ASSERT_GE(pad, 0);
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(8, 0, pad), 1.0f);
    // A single pad is connected, so the sum equals that pad's own answer.
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(8, 0, -1), 1.0f) << "summed over the pads";
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(10, 0, 2), 2.0f);
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(12, 0, -1), -1.0f);
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(0, 91, pad), 0.0f);
    // Starts at 1, so that the 0 checked below must come from the call: after the assertion the
    // query still returns, with 0.
    float answer = 1.0f;
    EXPECT_ASSERTS(answer = gcControllerInput::Sample(8, 0, 7), "nId >= 0 && nId < MAX_JOYSTICKS");
    EXPECT_FLOAT_EQ(answer, 0.0f);
    EXPECT_FLOAT_EQ(gcControllerInput::Sample(11, 0, pad), 0.0f);
    // The countdown stands at 200 after query 11 and runs down with the input's frames: 50 ticks
    // leave 150.
    EXPECT_EQ(eInputJoystick::GetCountdown(pad).GetTicks(), 200);
    tInputRig::Frame(50);
    EXPECT_EQ(eInputJoystick::GetCountdown(pad).GetTicks(), 150);
}

}  // namespace

namespace {

// The game's own update raises the event, so the manager is left out here. The frame before the
// attachment shows that the event needs a change, and the one after it that a pad which stays
// connected is no news.
TEST_F(UIFocus, AnAttachedPadRaisesOnControllerChanged) {
    OnEvent(gcGame::EVENT_CONTROLLERCHANGED, 'P');
    tInputRig::Frame();
    Game().Update(cTime(FRAME));
    EXPECT_EQ(Runs(), "");
    m_input.Attach();
    tInputRig::Frame();
    Game().Update(cTime(FRAME));
    EXPECT_EQ(Runs(), "P");
    tInputRig::Frame();
    Game().Update(cTime(FRAME));
    EXPECT_EQ(Runs(), "") << "only in the frame of the change";
}

TEST_F(UIFocus, ACheckBoxTellsItsHandlersOfEachChange) {
    gcUIDialog* dialog = Menu(0);
    dialog->GetRoot().SetGridSize(1, 1);
    auto* box = Make<gcUICheckBox>(&dialog->GetRoot());
    dialog->AddControl(box);
    dialog->GetRoot().AddWidget(gcUIWidgetGroup::Cell{0, 0}, box);
    // Built by hand and not through Handler, because its script needs the probe that also logs the
    // message's parameter.
    auto* handler = Make<gcMessageHandler>(box);
    handler->m_Message = m_pMessages->GetEntry(gcUICheckBox::MSG_CHECKED);
    auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
    handler->m_pScript.Set(script);
    script->GetList().Append(static_cast<tDoParamProbe*>(cNewObject<tDoParamProbe>(&m_gamePool, nullptr)));
    box->GetHandlers().Add(handler);
    box->SetChecked(false);
    EXPECT_EQ(Runs(), "") << "the state it has";
    box->SetChecked(true);
    box->SetChecked(true);
    box->SetChecked(false);
    // P with 1 for checked and P with 0 for unchecked. The second of the two equal calls changes
    // nothing and is silent.
    EXPECT_EQ(Runs(), "P1P0");
}

}  // namespace

namespace {

TEST_F(UIFocus, AFocusedEditBoxTakesTypedTextButNeverTabOrBackspaceCharacters) {
    gcUIDialog* dialog = Menu(2);
    auto* box = Make<gcUIEditBox>(&dialog->GetRoot());
    // One more row than Menu made, so the box fits under the two buttons.
    dialog->GetRoot().SetGridSize(3, 1);
    box->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
    dialog->AddControl(box);
    dialog->GetRoot().AddWidget(gcUIWidgetGroup::Cell{2, 0}, box);
    ASSERT_TRUE(box->SetCapacity(8));
    // The box is linked to the last button in both directions, which makes it the new end of the
    // column.
    box->SetNeighbor(gcUIWidget::NEIGHBOR_UP, m_buttons[1]->GetHandle());
    m_buttons[1]->SetNeighbor(gcUIWidget::NEIGHBOR_DOWN, box->GetHandle());
    m_ui->OpenDialog(dialog);
    Step();
    ASSERT_TRUE(dialog->SetFocus(box->GetHandle()));
    // Gaining the focus sets this flag, and losing it clears it again, as the end of the test
    // shows. While it is set, left and right belong to the caret.
    EXPECT_TRUE(box->HasFlags(gcUIWidget::UIWF_KEEPDIRECTIONS));
    // A frame down and a frame up: each tap is one press, and its 20 ticks are too short to
    // repeat.
    const auto tap = [&](BYTE key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    };
    tap(DIK_A);
    tap(DIK_B);
    tap(DIK_C);
    EXPECT_EQ(std::u16string(box->GetText()), u"abc");
    tap(DIK_LEFT);
    EXPECT_EQ(box->GetCursor(), 2) << "left moves the caret, not the focus";
    // The caret stands at 2, between b and c, so Backspace removes the b. A character added for
    // the key itself would show in the text.
    tap(DIK_BACK);
    EXPECT_EQ(std::u16string(box->GetText()), u"ac");
    tap(DIK_HOME);
    EXPECT_EQ(box->GetCursor(), 0);
    // End puts the caret after the last of the two characters that are left.
    tap(DIK_END);
    EXPECT_EQ(box->GetCursor(), 2);
    tap(DIK_UP);
    EXPECT_EQ(Focused(dialog), m_buttons[1]) << "up leaves the box";
    EXPECT_FALSE(box->HasFlags(gcUIWidget::UIWF_KEEPDIRECTIONS));
    EXPECT_EQ(std::u16string(box->GetText()), u"ac");
}

}  // namespace

namespace {

TEST_F(UIFocus, EnterAndLeaveSkipAWidgetAnotherPointerHoversAndAPointerFreeOne) {
    gcUIDialog* dialog = Menu(2);
    OnWidget(m_buttons[0], gcUIDialog::MSG_POINTERENTER, '>');
    OnWidget(m_buttons[0], gcUIDialog::MSG_POINTERLEAVE, '<');
    OnWidget(m_buttons[1], gcUIDialog::MSG_POINTERENTER, ')');
    m_ui->OpenDialog(dialog);
    Step();
    Runs();
    gcUIPointer& mouse = dialog->GetMousePointer();
    // Pad 2's pointer already hovers the first button: the mouse entering it sends nothing.
    dialog->GetPadPointer(2).m_pHovered = m_buttons[0];
    // ProcessPointer is called directly, so only the mouse is handled and the hover set for the
    // pad stays as it is.
    mouse.m_pCandidate = m_buttons[0];
    dialog->ProcessPointer(-1);
    EXPECT_EQ(Runs(), "");
    mouse.m_pCandidate = m_buttons[1];
    dialog->ProcessPointer(-1);
    EXPECT_EQ(Runs(), ")") << "no leave from a widget the pad still hovers";
    // With the pad gone from the first button, entering it counts again. The second button is left
    // here, but it has no handler for leaving.
    dialog->GetPadPointer(2).m_pHovered = nullptr;
    m_buttons[1]->SetFlag(gcUIWidget::UIWF_NOPOINTER, true);
    mouse.m_pCandidate = m_buttons[0];
    dialog->ProcessPointer(-1);
    EXPECT_EQ(Runs(), ">");
    // Set while the mouse is over the button, so leaving it sends no message. The second button
    // still has its flag and gets no enter message either.
    m_buttons[0]->SetFlag(gcUIWidget::UIWF_NOPOINTER, true);
    mouse.m_pCandidate = m_buttons[1];
    dialog->ProcessPointer(-1);
    EXPECT_EQ(Runs(), "") << "pointer-free widgets get neither";
    // Four pads have the indices 0 to 3, so 4 is the first one out of range.
    EXPECT_ASSERTS(dialog->GetPadPointer(4),
                   "( nControllerId >= 0 ) && ( nControllerId < eInputJoystick::MAX_JOYSTICKS )");
}

}  // namespace

namespace {

TEST_F(UIFocus, CommandsOfOneFrameRunInTheTablesOrder) {
    gcUIDialog* dialog = Menu(1);
    // The handlers are added as R, b, A, C and the keys pressed as R, A, b, C. The result matches
    // neither, so the order can only come from the table. None of the handlers answers, so no
    // command is cut short.
    OnDialog(dialog, 54, 'R');
    OnDialog(dialog, 21, 'b');
    OnDialog(dialog, 49, 'A');
    OnDialog(dialog, 20, 'C');
    m_ui->OpenDialog(dialog);
    Step();
    Runs();
    // All four keys go down before the one Step, so the dialog finds their commands in the same
    // frame.
    for (BYTE key : {BYTE(DIK_RMENU), BYTE(DIK_A), BYTE(DIK_ESCAPE), BYTE(DIK_RETURN)}) Key(key, true);
    Step();
    EXPECT_EQ(Runs(), "CbAR");
    for (BYTE key : {BYTE(DIK_RMENU), BYTE(DIK_A), BYTE(DIK_ESCAPE), BYTE(DIK_RETURN)}) Key(key, false);
    Step();
}

}  // namespace
