/*
 * Single-line text entry on top of gcUITextControl: it keeps a caret index into the inherited text
 * buffer and turns keys and characters into edits at that index. InputUpdate runs only while the
 * control has focus and a dialog, and it routes keys to SetCursor, InsertText, DeleteText or a
 * focus move. Edits shift m_nCaret themselves, and RefreshText sends it to the end of the text.
 * Update drives the blinking, and GetCaret hands the result to the drawing code of the base class.
 */
#include "gcgamecore/gcui/gcuieditbox.h"

#include <algorithm>
#include <cstring>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/einput/einputkeyboard.h"
#include "gcgamecore/gcui/gcuidialog.h"

// The caret index and the blink timer are not in the record; they are run-time state only.
cCLASS(gcUIEditBox, "UI Editbox", 371,
       cRecord<gcUIEditBox, gcUITextControl, gcUIEditBox::VERSION, gcUIEditBox::VERSION,
               cField<&gcUIEditBox::m_nEditFlags>, cField<&gcUIEditBox::m_tBlinkPeriod>,
               cField<&gcUIEditBox::m_CaretSprite>>);
cCLASS_FOREACH(gcUIEditBox);

namespace {

// The length of a text that comes from outside, counted no further than limit.
uint64_t Measure(const char16_t* text, uint64_t limit) {
    // Stops at limit + 1 at the latest, which is enough for the caller to see that the text is too
    // long without reading on.
    uint64_t n = 0;
    while (n <= limit && text[n]) ++n;
    return n;
}

}  // namespace

void gcUIEditBox::SetCursor(int index) {
    index = std::clamp(index, 0, GetLength());
    // An unchanged index returns before the blink is restarted, so pushing against either end of
    // the text does not hold the caret visible.
    if (index == m_nCaret) return;
    m_nCaret = index;
    ShowCaret(true);
    InvalidateLayout();
    // A full period starts here, so the caret stays visible right after a move.
    m_tBlinkTimer = m_tBlinkPeriod;
}

bool gcUIEditBox::InsertText(const char16_t* text, int position) {
    Text& buffer = GetBuffer();
    const int capacity = buffer.GetSize();
    if (!text || !*text || capacity <= 0) return false;
    const int length = GetLength();
    // The capacity counts the terminator: with 8 slots and 5 characters present, 2 more fit (5 + 1
    // + 2 = 8) and 3 are refused.
    const uint64_t inserted = Measure(text, uint64_t(capacity));
    // Refused whole: the text, the one already there and the terminator must fit.
    if (uint64_t(length) + 1 + inserted > uint64_t(capacity)) return false;
    const int n = int(inserted);
    if (position < 0) position = m_nCaret;
    position = std::min(position, length);
    char16_t* data = buffer.GetData();
    // The tail moves first, and by memmove because source and target overlap; the old terminator
    // is not moved, so it is written anew below.
    std::memmove(data + position + n, data + position, size_t(length - position) * sizeof(char16_t));
    std::memcpy(data + position, text, size_t(n) * sizeof(char16_t));
    data[length + n] = 0;
    // Text put in at or before the caret pushes it along; text put in behind it leaves it where it
    // is.
    if (position <= m_nCaret) m_nCaret += n;
    TextChanged();
    return true;
}

bool gcUIEditBox::AppendText(const char16_t* text) { return InsertText(text, GetLength()); }

int gcUIEditBox::DeleteText(int count, int position) {
    Text& buffer = GetBuffer();
    if (count < 1 || buffer.GetSize() <= 0) return 0;
    const int length = GetLength();
    if (position < 0) position = m_nCaret;
    if (position >= length) return 0;
    // Cuts the count at the end of the text: with length 6, position 4 and count 5, only 2
    // characters go.
    const int n = std::min(count, length - position);
    char16_t* data = buffer.GetData();
    std::memmove(data + position, data + position + n, size_t(length - position - n) * sizeof(char16_t));
    data[length - n] = 0;
    if (position <= m_nCaret) m_nCaret = std::clamp(m_nCaret - n, 0, length - n);
    TextChanged();
    return n;
}

void gcUIEditBox::Backspace() {
    if (m_nCaret > 0) DeleteText(1, m_nCaret - 1);
}

void gcUIEditBox::RefreshText() {
    gcUITextControl::RefreshText();
    SetCursor(GetLength());
}

// An index of -1 tells DrawContent that there is no caret. While the caret is shown the index is 0
// or more, so even an empty box is drawn.
int gcUIEditBox::GetCaret(cHandleT<eSprite>& sprite) const {
    if (!IsCaretShown()) {
        sprite = cHandleT<eSprite>();
        return -1;
    }
    sprite = m_CaretSprite[0];
    return m_nCaret;
}

void gcUIEditBox::InputUpdate(cTime elapsed, gcScriptFrame& frame) {
    gcUITextControl::InputUpdate(elapsed, frame);
    gcUIDialog* dialog = GetDialog();
    if (!HasFlags(UIWF_FOCUSED) || !dialog) return;
    switch (dialog->GetDirection()) {
        case NEIGHBOR_LEFT:
            MoveCursor(-1);
            break;
        case NEIGHBOR_RIGHT:
            MoveCursor(1);
            break;
        case NEIGHBOR_UP:
            dialog->MoveFocus(NEIGHBOR_UP);
            return;
        case NEIGHBOR_DOWN:
            dialog->MoveFocus(NEIGHBOR_DOWN);
            return;
        default:
            break;
    }
    if (!HasFlags(UIWF_FOCUSED)) return;
    const auto down = [](int key) {
        const eInputButton& button = eInputKeyboard::GetKey(key);
        return button.IsPressed() || button.IsRepeat();
    };
    // One chain, so at most one of these actions happens per update, and a character is looked at
    // only when no editing key matched.
    if (down(KEY_TAB)) {
        dialog->MoveFocus(eInputKeyboard::GetKey(KEY_SHIFT).IsHeld() ? NEIGHBOR_LEFT : NEIGHBOR_RIGHT);
    } else if (down(KEY_BACKSPACE)) {
        Backspace();
    } else if (down(KEY_DELETE)) {
        DeleteText(1, m_nCaret);
    } else if (eInputKeyboard::GetKey(KEY_LEFT).IsRepeat()) {
        MoveCursor(-1);
    } else if (eInputKeyboard::GetKey(KEY_RIGHT).IsRepeat()) {
        MoveCursor(1);
    } else if (down(KEY_HOME)) {
        SetCursor(0);
    } else if (down(KEY_END)) {
        // SetCursor clamps to the text length, so the capacity simply means the end.
        SetCursor(GetCapacity());
    } else {
        const char16_t typed[2] = {char16_t(eInputKeyboard::GetLastChar()), 0};
        // Backspace and tab arrive as characters too; they are keys here, never text.
        if (typed[0] != 0 && typed[0] != 8 && typed[0] != 9) InsertText(typed, m_nCaret);
    }
}

void gcUIEditBox::Update(cTime elapsed, gcScriptFrame& frame) {
    gcUITextControl::Update(elapsed, frame);
    if (m_tBlinkTimer.GetTicks() > 0) {
        // With a period of 500 and updates of 200 the timer goes 300, 100, -100: the third update
        // toggles the caret and the overshoot is dropped. A period of 0 never gets into this
        // branch, so nothing toggles.
        m_tBlinkTimer = cTime(m_tBlinkTimer.GetTicks() - elapsed.GetTicks());
        if (m_tBlinkTimer.GetTicks() < 1) ShowCaret(!IsCaretShown());
    }
    if (m_tBlinkTimer.GetTicks() < 1) m_tBlinkTimer = m_tBlinkPeriod;
}

bool gcUIEditBox::SetFocused(bool on, bool notify) {
    const bool changed = gcUITextControl::SetFocused(on, notify);
    // The flag is read after the base call, so directions are kept only if the focus was really
    // taken.
    SetKeepDirections(on && HasFlags(UIWF_FOCUSED));
    return changed;
}

bool gcUIEditBox::HasNoHandler(bool which) {
    if (which && m_tBlinkPeriod.GetTicks() > 0) return false;
    if (!which && eInputKeyboard::IsAvailable()) return false;
    return gcUITextControl::HasNoHandler(which);
}
