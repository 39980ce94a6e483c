#pragma once
// A buffered text control that takes typed text: a caret moved by the directions and the editing
// keys, typed characters inserted at it, and a blinking caret sprite.
//
// Type "gcUIEditBox", "UI Editbox", id 371, parent gcUITextControl, made by id. Its record is a
// version-4 block: the text-control record, the edit flags (32-bit), the blink period (time) and
// the caret sprite (count, written as 1, and reference).

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

inline constexpr char gcUI_MAX_EDITBOXSPRITES_TEXT[] = "nSprites <= MAX_EDITBOXSPRITES";

class gcUIEditBox : public gcUITextControl {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr int MAX_EDITBOXSPRITES = 1;
    // Edit flags: the caret is shown (it blinks); bit 0x1 is kept and has no effect.
    static constexpr uint32_t EF_CARETSHOWN = 0x80000000u;
    static constexpr uint32_t DEFAULT_EDIT_FLAGS = 0x80000001u;

    using SpriteSet = gcUISpriteSet<MAX_EDITBOXSPRITES, gcUI_MAX_EDITBOXSPRITES_TEXT>;

    static cType* Type();

    explicit gcUIEditBox(cBase* owner = nullptr) : gcUITextControl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // While focused: the directions and the editing keys, then the character typed.
    void InputUpdate(cTime elapsed, gcScriptFrame& frame) override;
    // The caret's blinking.
    void Update(cTime elapsed, gcScriptFrame& frame) override;
    // The focus also keeps the directions in the box.
    bool SetFocused(bool on, bool notify) override;
    // A blinking box updates, and a box takes input while there is a keyboard.
    bool HasNoHandler(bool which) override;
    // New text puts the caret at its end.
    void RefreshText() override;
    // The caret sprite and index while the caret is shown; -1 otherwise.
    int GetCaret(cHandleT<eSprite>& sprite) const override;

    // -- Editing --
    // Clamped to 0..length; a change shows the caret and restarts the blink.
    void SetCursor(int index);
    // The sum is formed wide: a delta from a script can reach the 32-bit ends.
    void MoveCursor(int delta) {
        const int64_t target = static_cast<int64_t>(m_nCaret) + delta;
        SetCursor(static_cast<int>(target < 0 ? 0 : target > GetLength() ? GetLength() : target));
    }
    // The text at the position (below 0: the caret); refused whole when it does not fit.
    bool InsertText(const char16_t* text, int position = -1);
    bool AppendText(const char16_t* text);
    // At most count characters from the position (below 0: the caret); the number removed.
    int DeleteText(int count, int position = -1);
    // One character before the caret.
    void Backspace();

    int GetCursor() const { return m_nCaret; }
    int GetLength() const { return Length(const_cast<gcUIEditBox*>(this)->GetBuffer()); }
    bool IsCaretShown() const { return (m_nEditFlags & EF_CARETSHOWN) != 0; }
    uint32_t GetEditFlags() const { return m_nEditFlags; }
    void SetEditFlags(uint32_t flags) { m_nEditFlags = flags; }
    cTime GetBlinkPeriod() const { return m_tBlinkPeriod; }
    void SetBlinkPeriod(cTime period) { m_tBlinkPeriod = period; }
    SpriteSet& GetCaretSprite() { return m_CaretSprite; }

private:
    struct Record;

    // The text's own refresh, without moving the caret.
    void TextChanged() { gcUITextControl::RefreshText(); }
    void ShowCaret(bool on) {
        m_nEditFlags = on ? (m_nEditFlags | EF_CARETSHOWN) : (m_nEditFlags & ~EF_CARETSHOWN);
    }

    uint32_t m_nEditFlags = DEFAULT_EDIT_FLAGS;
    SpriteSet m_CaretSprite;
    cTime m_tBlinkPeriod{600};
    int32_t m_nCaret = 0;
    cTime m_tBlinkTimer;
};
