/*
 * Adds a pressed look to a text control. Update works out whether the mouse or a connected pad
 * holds the button down and stores the answer in BS_PRESSED. GetStateSprite later reads that bit
 * and falls back to the base sprites when no pressed sprite is set.
 */
#include "gcgamecore/gcui/gcuibutton.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputmouse.h"
#include "gcgamecore/gcui/gcuidialog.h"

cCLASS(gcUIButton, "UI Button", 517,
       cRecord<gcUIButton, gcUITextControl, gcUIButton::VERSION, gcUIButton::VERSION,
               cField<&gcUIButton::m_PressedSprites>>);
cCLASS_FOREACH(gcUIButton);

bool gcUIButton::HeldBy(const gcUIPointer& pointer, bool buttonDown) const {
    // The press must have begun on this button and the pointer must still be over it, so sliding
    // off ends the pressed look while the mouse button stays down.
    return buttonDown && HasFlags(UIWF_POINTEROVER | UIWF_FOCUSABLE) && pointer.m_pPressed == this;
}

void gcUIButton::Update(cTime elapsed, gcScriptFrame& frame) {
    gcUITextControl::Update(elapsed, frame);
    gcUIDialog* dialog = GetDialog();
    bool pressed = false;
    if (dialog) {
        pressed = HeldBy(dialog->GetMousePointer(), eInputMouse::GetButton(MOUSE_LEFT).IsHeld());
        // Pads are asked only while nothing holds the button yet; one holder is enough.
        for (int pad = 0; pad < eInputJoystick::MAX_JOYSTICKS && !pressed; ++pad)
            pressed = eInputJoystick::IsConnected(pad) &&
                      HeldBy(dialog->GetPadPointer(pad),
                             eInputJoystick::GetButton(pad, PAD_POINTER_BUTTON).IsHeld());
    }
    m_nButtonState = pressed ? (m_nButtonState | BS_PRESSED) : (m_nButtonState & ~BS_PRESSED);
}

bool gcUIButton::HasNoHandler(bool which) {
    if (which && HasFlags(UIWF_FOCUSABLE)) return false;
    return gcUITextControl::HasNoHandler(which);
}

eSprite* gcUIButton::GetStateSprite(uint32_t drawFlags) const {
    if (IsPressed() && IsEnabledFor(drawFlags)) {
        if (!HasControlFlags(CF_OVERLAYFOCUSSPRITE) && IsHighlighted())
            if (eSprite* sprite = m_PressedSprites.Get(SPRITE_PRESSEDFOCUSED)) return sprite;
        if (eSprite* sprite = m_PressedSprites.Get(SPRITE_PRESSED)) return sprite;
    }
    return gcUITextControl::GetStateSprite(drawFlags);
}

eSprite* gcUIButton::GetFocusSprite() const {
    if (eSprite* sprite = m_PressedSprites.Get(SPRITE_PRESSEDFOCUSED)) return sprite;
    return gcUITextControl::GetFocusSprite();
}
