// The input side of a dialog: its user, the commands and their road from the focused widget to
// the game's events, the focus walk over neighbour links, and the mouse and pad pointers.
#include <iterator>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiscope.h"

namespace {

// The keys and pad inputs the dialog reads.
constexpr int KEY_DIRECTIONS[4] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
// The order matters: GetDirection returns the index into this array as the direction, so slot 2
// here and KEY_UP at slot 2 above both yield direction 2. Both arrays must therefore follow the
// order of the gcUIWidget NEIGHBOR_ values that MoveFocus takes.
constexpr int PAD_DIRECTIONS[4] = {36, 37, 38, 39};
constexpr int PAD_POINTER_BUTTONS[2] = {14, 15};
constexpr int QUERY_PRESSED = 0;
// Fills the second key slot of a command that has one key; KeyDown answers false for it before any
// key lookup.
constexpr int NO_KEY = -1;

// One row per command: what triggers it, then the stops DoCommand tries in turn. The groupBit lets
// the focused widget's group run the message too, and the localFlag keeps the game event from
// being raised.
struct tCommand {
    int padInput;
    int keys[2];
    // A nonzero result means the widget consumed the command, and DoCommand goes no further.
    float (gcUIWidget::*operation)(gcScriptFrame&);
    int message;
    uint32_t groupBit;
    uint32_t localFlag;
    int event;
};

// The row number is the command number. HandleInput compares it with COMMAND_CONFIRM to feed
// pointer clicks in, so rows can't be reordered on their own. Confirm has its own group bit and
// local flag, while the other seven share one pair. Letter keys are offsets from KEY_A, which
// needs consecutive key codes: 23 past A is X and 24 is Y.
constexpr tCommand COMMANDS[gcUIDialog::NUM_COMMANDS] = {
    {30,
     {KEY_RETURN, KEY_PAD_ENTER},
     &gcUIWidget::OnConfirm,
     20,
     gcUIWidgetGroup::UIGF_PASSCONFIRM,
     gcUIDialog::DLGF_LOCALCONFIRM,
     4},
    {31,
     {KEY_ESCAPE, NO_KEY},
     &gcUIWidget::OnBack,
     21,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     5},
    {42,
     {KEY_A, NO_KEY},
     &gcUIWidget::OnAButton,
     49,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     6},
    {43,
     {KEY_A + 1, NO_KEY},
     &gcUIWidget::OnBButton,
     50,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     7},
    {44,
     {KEY_A + 23, NO_KEY},
     &gcUIWidget::OnXButton,
     51,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     8},
    {45,
     {KEY_A + 24, NO_KEY},
     &gcUIWidget::OnYButton,
     52,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     9},
    {46,
     {KEY_LALT, NO_KEY},
     &gcUIWidget::OnLeftBumper,
     53,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     10},
    {47,
     {KEY_RALT, NO_KEY},
     &gcUIWidget::OnRightBumper,
     54,
     gcUIWidgetGroup::UIGF_PASSBUTTONS,
     gcUIDialog::DLGF_LOCALBUTTONS,
     11},
};
constexpr int EVENT_FOCUSCHANGED = 3;

// The pointer buttons' messages: held, pressed, released, pressed twice (0: none).
constexpr int POINTER_MESSAGES[4][4] = {{41, 31, 32, 33}, {42, 34, 35, 36}, {43, 37, 38, 39}, {0, 40, 0, 0}};

// With repeat set, a key held down counts again at its repeat rate. Directions use that so focus
// keeps walking; commands pass false so that one press fires once.
bool KeyDown(int key, bool repeat) {
    if (key == NO_KEY) return false;
    const eInputButton& button = eInputKeyboard::GetKey(key);
    return button.IsPressed() || (repeat && button.IsRepeat());
}

bool PadPressed(int input, int user) { return gcControllerInput::Sample(QUERY_PRESSED, input, user) != 0.0f; }

// True when the widget is the other one or one of its owner groups.
bool Contains(const gcUIWidget* outer, const gcUIWidget* widget) {
    // The walk starts at the widget itself, so a widget contains itself, and a null widget is
    // contained by nothing.
    for (const gcUIWidget* w = widget; w; w = w->GetGroup())
        if (w == outer) return true;
    return false;
}

}  // namespace

// -- User and directions --

int gcUIDialog::ComputeUser() const {
    // An initiator that is not an entity, or an entity without a player, leaves player null.
    const gcEntity* entity = DynamicCast<gcEntity>(GetInitiator());
    const gcPlayer* player = entity ? entity->GetPlayer() : nullptr;
    // With this flag the initiator's player alone decides, and -1 is returned when there is none.
    // Without it, a missing or negative controller id falls back to the local player.
    if (HasFlags(DLGF_USERFROMINITIATOR)) return player ? player->GetControllerId() : -1;
    const int pad = player ? player->GetControllerId() : -1;
    return pad >= 0 ? pad : gcGame::GetLocalPlayerId();
}

int gcUIDialog::GetDirection() const {
    // The pad is asked first, then the arrow keys, then Tab; the first hit wins, so two directions
    // pressed together give the one with the lower index.
    for (int direction = 0; direction < 4; ++direction)
        if (PadPressed(PAD_DIRECTIONS[direction], m_nUser)) return direction;
    if (eInputKeyboard::IsAvailable())
        for (int direction = 0; direction < 4; ++direction)
            if (KeyDown(KEY_DIRECTIONS[direction], true)) return direction;
    if (KeyDown(KEY_TAB, true))
        return eInputKeyboard::GetKey(KEY_SHIFT).IsHeld() ? gcUIWidget::NEIGHBOR_LEFT
                                                          : gcUIWidget::NEIGHBOR_RIGHT;
    return -1;
}

// -- Commands --

void gcUIDialog::HandleInput(cTime elapsed) {
    // A hiding dialog takes no input at all; DoCommand repeats the test because a command handled
    // earlier in the same pass may have begun hiding it.
    if (HasState(DLGS_HIDING)) return;
    SetState(DLGS_FIRSTINPUT, false);
    // The focus is noted before pointers, updates and commands run, because any of them may move
    // it. The comparison further down depends on this order.
    const uint32_t noted = m_hFocus.GetValue();
    // Pointers go first so that focus already follows a moved pointer when its click is turned
    // into the confirm command below.
    const bool click = ProcessPointers();
    gcScriptFrame seconds(m_tShown.GetSeconds());
    SendDialogMessage(gcUIWidget::MSG_INPUTUPDATE, seconds);
    gcScriptFrame frame;
    m_Root.InputUpdate(elapsed, frame);
    for (int command = 0; command < NUM_COMMANDS; ++command) {
        const tCommand& c = COMMANDS[command];
        // A click counts as confirm and goes through DoCommand, so it reaches the focused widget
        // rather than the widget under the pointer as such.
        const bool present = (command == COMMAND_CONFIRM && click) || PadPressed(c.padInput, m_nUser) ||
                             KeyDown(c.keys[0], false) || KeyDown(c.keys[1], false);
        if (present) DoCommand(command);
    }
    // Focus that has already changed in this pass is not moved again. If a confirm handler moves
    // focus from one button to another while an arrow key is down, the arrow is ignored for this
    // pass.
    if (m_hFocus.GetValue() != noted) return;
    const gcUIWidget* focused = Get(noted);
    // Such a widget keeps the direction inputs for itself, so they don't walk the focus away from
    // it.
    if (focused && focused->HasFlags(gcUIWidget::UIWF_KEEPDIRECTIONS)) return;
    const int direction = GetDirection();
    if (direction >= 0) MoveFocus(direction, nullptr);
}

// Offers the command to the focused widget, then its group, then the dialog, and last raises it as
// a game event. A nonzero answer from the widget or the dialog ends the chain; the group's run
// does not. With no focused widget the chain begins at the dialog.
void gcUIDialog::DoCommand(int command) {
    if (command < 0 || command >= NUM_COMMANDS || HasState(DLGS_HIDING)) return;
    const tCommand& c = COMMANDS[command];
    // The scope object lives to the end of the function, so the widget, dialog and event handlers
    // all run inside it. A dialog without its own UI uses the current one.
    gcUIScope scope(m_pUI ? m_pUI : gcUIScope::GetUI(), this);
    if (gcUIWidget* widget = Get(m_hFocus.GetValue())) {
        gcScriptFrame frame;
        if ((widget->*c.operation)(frame) != 0.0f) return;
        gcUIWidgetGroup* group = widget->GetGroup();
        if (group && (group->GetGroupFlags() & c.groupBit)) group->RunCommand(c.message, gcScriptFrame());
    }
    gcScriptFrame frame;
    if (SendDialogMessage(c.message, frame) != 0.0f) return;
    // The local flag is tested after the dialog has had the message, so it suppresses the game
    // event and nothing earlier.
    if (HasFlags(c.localFlag)) return;
    gcEventParams params;
    MakeParams(params);
    RaiseGameEvent(c.event, params);
}

void gcUIDialog::RaiseGameEvent(int index, gcEventParams& params) {
    gcGame* game = gcGame::Get();
    // Without a running game there are no events to raise, and the call does nothing.
    if (!game) return;
    gcUIScope scope(m_pUI ? m_pUI : gcUIScope::GetUI(), this);
    gcScriptFrame frame;
    game->GetEvent(index).Raise(params, frame);
}

// -- Focus --

bool gcUIDialog::SetFocus(uint32_t handle) {
    // Setting the current focus again succeeds without any unfocus, message or effect.
    if (handle == m_hFocus.GetValue()) return true;
    gcUIWidget* widget = Get(handle);
    // A refusal comes before anything is touched, so the old focus stays. A handle that finds no
    // widget passes this test and clears the focus instead, returning false.
    if (widget && !widget->CanTakeFocus()) return false;
    gcUIWidget* old = Get(m_hFocus.GetValue());
    if (old) old->SetFocused(false, false);
    m_hFocus = WidgetPair();
    if (widget) {
        m_hFocus = WidgetPair(handle);
        widget->SetFocused(true, false);
    }
    // Called last, so handlers see m_hFocus already holding the new widget.
    FocusChanged(widget, old);
    return widget != nullptr;
}

// The dialog's own handler comes first; a nonzero answer, or the local focus flag, keeps the game
// event back. The effects play either way. Both widgets may be null, and they travel as
// participants 2 (new) and 3 (old).
void gcUIDialog::FocusChanged(gcUIWidget* focused, gcUIWidget* old) {
    gcEventParams params(this, GetInitiator());
    params.pParticipants[2] = focused;
    params.pParticipants[3] = old;
    gcScriptFrame frame;
    if (HandleMessage(MSG_FOCUSCHANGED, params, frame) == 0.0f && !HasFlags(DLGF_LOCALFOCUS))
        RaiseGameEvent(EVENT_FOCUSCHANGED, params);
    if (old) old->SetEffect(gcUIWidget::EFFECT_SETTLE);
    if (focused) focused->SetEffect(gcUIWidget::EFFECT_FOCUSPULSE);
}

bool gcUIDialog::MoveFocus(int direction, gcUIWidget* start) {
    if (direction < 0 || direction >= gcUIWidget::MAX_NEIGHBORS) return false;
    if (!start) start = Get(m_hFocus.GetValue());
    // With nothing to walk from, a direction press brings the initial focus back instead of
    // moving. SetInitialFocus passes a non-null start when it calls back here, so the two don't
    // recurse endlessly.
    if (!start) {
        m_hFocus = WidgetPair();
        return SetInitialFocus(false);
    }
    // A walk passes each control at most once: the visited set is the control table's size.
    std::vector<bool> visited(size_t(m_nControls), false);
    const auto visit = [&](const gcUIWidget* widget) {
        // The low 16 bits of a handle are the control's index in the table. An index outside the
        // table counts as already visited, which ends the walk.
        const int index = int(widget->GetHandle() & 0xFFFF);
        if (index < 0 || index >= m_nControls || visited[size_t(index)]) return false;
        visited[size_t(index)] = true;
        return true;
    };
    visit(start);
    gcUIWidget* widget = start->GetNeighborWidget(direction);
    // Controls that can't take focus are stepped over in the same direction. If A links to B, B to
    // C and C back to B, with B and C disabled, the second visit to B fails and the focus stays on
    // A.
    while (widget && !widget->CanTakeFocus()) {
        if (!visit(widget)) return false;
        widget = widget->GetNeighborWidget(direction);
    }
    // A link chain that leads back to the start is not a move, so callers trying several
    // directions go on to the next.
    if (!widget || widget == start) return false;
    return SetFocus(widget->GetHandle());
}

bool gcUIDialog::MoveFocusAnywhere(gcUIWidget* start) {
    for (int direction : {gcUIWidget::NEIGHBOR_DOWN, gcUIWidget::NEIGHBOR_UP, gcUIWidget::NEIGHBOR_RIGHT,
                          gcUIWidget::NEIGHBOR_LEFT})
        if (MoveFocus(direction, start)) return true;
    return false;
}

// With reset, or when nothing is focused, the dialog's initial widget is the target; otherwise the
// current one is kept if it can still hold focus. A target that can't take focus serves as the
// starting point for a neighbour search.
bool gcUIDialog::SetInitialFocus(bool reset) {
    gcUIWidget* focused = Get(m_hFocus.GetValue());
    gcUIWidget* target = reset || !focused ? Get(m_hInitialFocus.GetValue()) : focused;
    if (!target) return focused ? MoveFocusAnywhere(focused) : false;
    if (target->CanTakeFocus()) return SetFocus(target->GetHandle());
    return MoveFocusAnywhere(target);
}

bool gcUIDialog::FocusFirst() {
    for (int i = 0; i < m_nControls; ++i)
        if (m_pControls[i] && m_pControls[i]->CanTakeFocus()) return SetFocus(m_pControls[i]->GetHandle());
    // No control can take focus, so the old one is cleared rather than left behind.
    SetFocus(0);
    return false;
}

void gcUIDialog::OnWidgetStateChanged(gcUIWidget* control, uint32_t oldFlags, uint32_t newFlags) {
    cASSERTEXPR(control != nullptr, "pControl != NULL", nullptr);
    if (!control || HasState(DLGS_HIDING)) return;
    constexpr uint32_t CAN_FOCUS =
        gcUIWidget::UIWF_FOCUSABLE | gcUIWidget::UIWF_ENABLEDINTREE | gcUIWidget::UIWF_VISIBLEINTREE;
    // All three flags are needed together, so losing any one of them, such as visibility through a
    // hidden parent, ends the ability to hold focus.
    const bool could = (oldFlags & CAN_FOCUS) == CAN_FOCUS, can = (newFlags & CAN_FOCUS) == CAN_FOCUS;
    if (could && !can && control->GetHandle() == m_hFocus.GetValue()) {
        control->SetFocused(false, false);
        // Focus is dropped before the search, so the SetFocus that follows finds no old widget and
        // reports the change with a null one. If no neighbour accepts, the dialog stays without
        // focus.
        m_hFocus = WidgetPair();
        MoveFocusAnywhere(control);
        return;
    }
    // A control that becomes focusable while nothing has focus gives the dialog another try at its
    // initial focus.
    if (can && !Get(m_hFocus.GetValue())) SetInitialFocus(false);
}

// -- Pointers --

bool gcUIDialog::PointerEnabled() const {
    return !HasFlags(DLGF_NOPOINTER) && (IsFocusedDialog() || !HasFlags(DLGF_POINTERFOCUSONLY));
}

gcUIPointer& gcUIDialog::GetPadPointer(int pad) {
    cASSERTEXPR(pad >= 0 && pad < MAX_PADS,
                "( nControllerId >= 0 ) && ( nControllerId < eInputJoystick::MAX_JOYSTICKS )", nullptr);
    // The mask keeps the index inside the array even where the assertion is compiled out. Pads map
    // one to one only while MAX_PADS is a power of two.
    return m_PadPointers[pad & (MAX_PADS - 1)];
}

gcUIPointer& gcUIDialog::PointerRecord(int pointer) {
    // Any negative pointer number means the mouse, and the rest are pad numbers; ProcessPointer
    // and HoveredByOther use the same convention.
    if (pointer < 0) return m_MousePointer;
    return GetPadPointer(pointer);
}

bool gcUIDialog::ProcessPointers(bool hoverOnly) {
    if (!PointerEnabled()) return false;
    bool click = false;
    if (gcUI::IsMouseInWindow()) click = ProcessPointer(-1, hoverOnly);
    if (m_nUser >= 0 && m_nUser < MAX_PADS) {
        // ProcessPointer stands left of the || so that it runs even when an earlier pointer has
        // already clicked; swapped, the hover and buttons of later pointers would be skipped.
        if (gcUI::HasPadPointer(m_nUser)) click = ProcessPointer(m_nUser, hoverOnly) || click;
    } else if (m_nUser < 0) {
        // A dialog without a user listens to every pad that has a pointer.
        for (int pad = 0; pad < MAX_PADS; ++pad)
            if (gcUI::HasPadPointer(pad)) click = ProcessPointer(pad, hoverOnly) || click;
    }
    return click;
}

bool gcUIDialog::ProcessPointer(int pointer, bool hoverOnly) {
    gcUIPointer& record = PointerRecord(pointer);
    if (!record.m_pHovered && !record.m_pCandidate && !record.m_pPressed) return false;
    // The candidate is used up on each call. It must be named again before the next one for the
    // hover to last, since a null candidate makes the hovered widget be left.
    if (record.m_pCandidate == record.m_pHovered) {
        record.m_pCandidate = nullptr;
    } else {
        gcUIWidget* candidate = record.m_pCandidate;
        gcUIWidget* ancestor = nullptr;
        if (record.m_pHovered) {
            ancestor = Leave(pointer, record.m_pHovered, candidate);
            record.m_pHovered = nullptr;
        }
        if (candidate) {
            Enter(pointer, candidate, ancestor);
            record.m_pHovered = candidate;
            record.m_pCandidate = nullptr;
        }
    }
    // The hover changes above are done; buttons, focus and clicks are left for a full pass.
    if (hoverOnly) return false;
    // Buttons: held, pressed, released, pressed twice; the mouse has four, a pad pointer two.
    struct {
        bool held, pressed, released, twice;
    } buttons[4] = {};
    bool moved = false;
    if (pointer < 0) {
        for (int b = 0; b < 4; ++b) {
            const eInputButton& button = eInputMouse::GetButton(b + 1);
            buttons[b] = {button.IsHeld(), button.IsPressed(), button.IsReleased(), button.IsDouble()};
        }
        moved = eInputMouse::HasMoved();
    } else {
        for (int b = 0; b < 2; ++b) {
            const eInputButton& button = eInputJoystick::GetButton(pointer, PAD_POINTER_BUTTONS[b]);
            buttons[b] = {button.IsHeld(), button.IsPressed(), button.IsReleased(), button.IsDouble()};
        }
        moved = eInputJoystick::HasCursorMoved(pointer);
    }
    // Focus follows the pointer only when it has moved, so a resting mouse doesn't pull focus back
    // from the keyboard or pad. A hovered widget without a focus target clears the focus.
    if (moved && record.m_pHovered) {
        gcUIWidget* target = record.m_pHovered->GetFocusTarget(nullptr);
        SetFocus(target ? target->GetHandle() : 0);
    }
    bool click = false;
    if (buttons[0].pressed) {
        record.m_pPressed = record.m_pHovered;
        // A pad pointer clicks on the press, the mouse on the release. The mouse widget is the one
        // remembered at the press, and it must still have the pointer over it, so dragging off
        // before letting go cancels the click.
        click =
            pointer >= 0 && record.m_pPressed && record.m_pPressed->HasFlags(gcUIWidget::UIWF_POINTEROVER);
    } else if (buttons[0].released) {
        click = pointer < 0 && record.m_pPressed && record.m_pPressed->HasFlags(gcUIWidget::UIWF_POINTEROVER);
        record.m_pPressed = nullptr;
    }
    for (int b = 0; b < 4; ++b) {
        const bool states[4] = {buttons[b].held, buttons[b].pressed, buttons[b].released, buttons[b].twice};
        for (int s = 0; s < 4; ++s)
            if (states[s] && POINTER_MESSAGES[b][s])
                SendPointerMessage(pointer, POINTER_MESSAGES[b][s], record.m_pHovered, true);
    }
    return click;
}

void gcUIDialog::SendPointerMessage(int pointer, int message, gcUIWidget* widget, bool bubble) {
    const gcUIPointer& record = PointerRecord(pointer);
    // Handlers receive the pointer's relative position and then its number, -1 for the mouse.
    gcScriptFrame frame(record.m_vRelative.x, record.m_vRelative.y, float(pointer), 0.0f);
    if (!widget) {
        SendDialogMessage(message, frame);
    } else if (bubble) {
        widget->SendMessage(message, frame);
    } else {
        // Without bubbling the widget's own handler gets the message directly. Crossings use this
        // because Leave and Enter already visit each owner group themselves.
        gcEventParams params;
        widget->MakeParams(params);
        widget->HandleMessage(message, params, frame);
    }
}

// Tells whether a different pointer is over the widget or something inside it. The asking pointer
// is skipped, since its own record may still hold the widget being left.
bool gcUIDialog::HoveredByOther(int pointer, const gcUIWidget* widget) const {
    if (pointer >= 0 && Contains(widget, m_MousePointer.m_pHovered)) return true;
    for (int pad = 0; pad < MAX_PADS; ++pad)
        if (pad != pointer && Contains(widget, m_PadPointers[pad].m_pHovered)) return true;
    return false;
}

void gcUIDialog::PointerCrossing(int pointer, gcUIWidget* widget, int message) {
    // A widget shared by several pointers gets one enter from the first and one leave from the
    // last: while the mouse rests on a button, a pad pointer passing over it sends neither.
    if (widget->HasFlags(gcUIWidget::UIWF_NOPOINTER) || HoveredByOther(pointer, widget)) return;
    SendPointerMessage(pointer, message, widget, false);
}

// Sends leave messages from the old widget outward and stops at the first group that also holds
// the new one, returning it for Enter. Going from button A to button B in group G, A is left, G is
// returned and Enter reports B alone. With no new widget, the whole chain is left and null is
// returned.
gcUIWidget* gcUIDialog::Leave(int pointer, gcUIWidget* old, gcUIWidget* widget) {
    // Moving deeper into the old widget doesn't leave it.
    if (Contains(old, widget)) return old;
    for (gcUIWidget* w = old; w; w = w->GetGroup()) {
        if (Contains(w, widget)) return w;
        PointerCrossing(pointer, w, MSG_POINTERLEAVE);
    }
    return nullptr;
}

void gcUIDialog::Enter(int pointer, gcUIWidget* widget, gcUIWidget* ancestor) {
    // Groups nest at most 64 deep (the read bounds them): the chain fits.
    gcUIWidget* chain[128];
    // The chain is gathered from the inside out and then sent backwards, so an outer group hears
    // of the pointer before the widgets within it. The common ancestor is excluded because it was
    // never left.
    int n = 0;
    for (gcUIWidget* w = widget; w && w != ancestor && n < int(std::size(chain)); w = w->GetGroup())
        chain[n++] = w;
    while (n > 0) PointerCrossing(pointer, chain[--n], MSG_POINTERENTER);
}
