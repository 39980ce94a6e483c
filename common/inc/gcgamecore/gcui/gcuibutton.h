#pragma once
// A text control that shows a pressed look while a pointer holds it down. It does not act by
// itself: scripts answer its messages.
//
// Type "gcUIButton", "UI Button", id 517, parent gcUITextControl, made by id. Its record is a
// version-1 block: the text-control record and the pressed sprites (count, written as 2, and
// references: 0 pressed, 1 pressed and showing focus).

#include "gcgamecore/gcui/gcuipointer.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

inline constexpr char gcUI_MAX_BUTTONSPRITES_TEXT[] = "nSprites <= MAX_BUTTONSPRITES";

class gcUIButton : public gcUITextControl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_BUTTONSPRITES = 2;
    enum ePressedSprite { SPRITE_PRESSED, SPRITE_PRESSEDFOCUSED };
    // The button state word; run-time only.
    static constexpr uint32_t BS_PRESSED = 0x80000000u;
    // The pad input that presses a pad pointer's first button.
    static constexpr int PAD_POINTER_BUTTON = 14;

    using SpriteSet = gcUISpriteSet<MAX_BUTTONSPRITES, gcUI_MAX_BUTTONSPRITES_TEXT>;

    static cType* Type();

    explicit gcUIButton(cBase* owner = nullptr) : gcUITextControl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // The widget's update, then the pressed bit from the mouse and the pads.
    void Update(cTime elapsed, gcScriptFrame& frame) override;
    // A focusable button always updates (its pressed look).
    bool HasNoHandler(bool which) override;
    // Pressed and enabled: the pressed-and-focused sprite when highlighted, else the pressed one.
    eSprite* GetStateSprite(uint32_t drawFlags) const override;
    // The pressed-and-focused sprite, else the control's focused one.
    eSprite* GetFocusSprite() const override;

    bool IsPressed() const { return (m_nButtonState & BS_PRESSED) != 0; }
    SpriteSet& GetPressedSprites() { return m_PressedSprites; }

private:
    struct Record;

    // The pointer holds this button down.
    bool HeldBy(const gcUIPointer& pointer, bool buttonDown) const;

    uint32_t m_nButtonState = 0;
    SpriteSet m_PressedSprites;
};
