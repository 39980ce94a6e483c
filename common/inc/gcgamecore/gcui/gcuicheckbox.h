#pragma once
// A text control with a checked state, set by scripts: while checked it shows its checked sprites,
// and each change runs its handlers for message 30 with 1 (checked) or 0.
//
// Type "gcUICheckBox", "UI Checkbox", id 127, parent gcUITextControl, made by id. Its record is a
// version-3 block: the text-control record and the checked sprites (count, written as 3, and
// references, indexed as the control's states). The state is not stored: a check box loads
// unchecked.

#include "gcgamecore/gcui/gcuitextcontrol.h"

inline constexpr char gcUI_MAX_CHECKEDSPRITES_TEXT[] = "nSprites <= MAX_CHECKEDSPRITES";

class gcUICheckBox : public gcUITextControl {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr int MAX_CHECKEDSPRITES = 3;
    static constexpr uint32_t CS_CHECKED = 0x1;
    static constexpr int MSG_CHECKED = 30;

    using SpriteSet = gcUISpriteSet<MAX_CHECKEDSPRITES, gcUI_MAX_CHECKEDSPRITES_TEXT>;

    static cType* Type();

    explicit gcUICheckBox(cBase* owner = nullptr) : gcUITextControl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // Checked: the checked sprite of the state, else the first set checked one; else the control's.
    eSprite* GetStateSprite(uint32_t drawFlags) const override;
    // The checked "Focused" sprite, else the control's.
    eSprite* GetFocusSprite() const override;

    bool IsChecked() const { return (m_nCheckState & CS_CHECKED) != 0; }
    // A change is stored, invalidates the layout and runs the handlers for message 30.
    void SetChecked(bool on);
    SpriteSet& GetCheckedSprites() { return m_CheckedSprites; }

private:
    struct Record;

    uint32_t m_nCheckState = 0;
    SpriteSet m_CheckedSprites;
};
