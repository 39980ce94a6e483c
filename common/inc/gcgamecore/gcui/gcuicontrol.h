#pragma once
// A control of a dialog: a widget that shows one of three state sprites (enabled, disabled,
// focused), grows to fit a content drawn over its sprite and can be framed with the dialog's
// nine-part frame. The base of every control that shows text.
//
// Type "gcUIControl", "UI Control", id 513, parent gcUIWidget, made by id. Its record is a
// version-7 block (7 only): the widget record, the control flags (32-bit), the opacity byte, the
// size (two floats) and the state sprites (count, written as 3, and references).

#include "gcgamecore/gcui/gcuispriteset.h"
#include "gcgamecore/gcui/gcuiwidget.h"

inline constexpr char gcUI_MAX_SPRITES_TEXT[] = "nReadSprites <= MAX_SPRITES";

class gcUIControl : public gcUIWidget {
public:
    static constexpr uint32_t VERSION = 7;
    static constexpr int MAX_SPRITES = 3;
    enum eState { STATE_ENABLED, STATE_DISABLED, STATE_FOCUSED };

    // Control flags.
    static constexpr uint32_t CF_TILESPRITE = 0x1;
    static constexpr uint32_t CF_OVERLAYFOCUSSPRITE = 0x2;
    static constexpr uint32_t CF_USESPRITESIZE = 0x4;
    static constexpr uint32_t CF_DROPSHADOW = 0x40;
    static constexpr uint32_t DEFAULT_CONTROL_FLAGS = CF_USESPRITESIZE;

    using SpriteSet = gcUISpriteSet<MAX_SPRITES, gcUI_MAX_SPRITES_TEXT>;

    static cType* Type();

    explicit gcUIControl(cBase* owner = nullptr) : gcUIWidget(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The widget's references, then the state sprites.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // The state sprite's own size (UseSpriteSize) or the control's size, raised to the content.
    void AccumulateSize(mVector2& outer, mVector2& content, uint32_t layoutFlags) override;
    void Draw(eCamera* camera, const mVector4& rect, const mVector4& clip, float opacity, float scale,
              float rotation, uint32_t drawFlags) override;

    // -- Appended operations --
    // The sprite of the current state, else the first set one; null when none is set.
    virtual eSprite* GetStateSprite(uint32_t drawFlags) const;
    // The "Focused" state sprite.
    virtual eSprite* GetFocusSprite() const;
    // The size of what is drawn over the sprite; (0, 0) here.
    virtual void GetContentSize(mVector2& size, uint32_t drawFlags);
    // Draws what goes over the sprite; nothing here.
    virtual void DrawContent(eCamera* camera, const mVector2& position, const mVector2& size, float opacity,
                             float scale, float rotation, uint32_t drawFlags);

    // "Enabled", "Disabled", "Focused"; "???" otherwise.
    static const char* StateName(int state);
    // UIWF_ENABLED when the drawing flags force drawing, else UIWF_ENABLEDINTREE.
    bool IsEnabledFor(uint32_t drawFlags) const;
    // 1 (disabled), 2 (highlighted without the overlay) or 0.
    int GetStateIndex(uint32_t drawFlags) const;

    uint32_t GetControlFlags() const { return m_nControlFlags; }
    void SetControlFlags(uint32_t flags) { m_nControlFlags = flags; }
    bool HasControlFlags(uint32_t mask) const { return (m_nControlFlags & mask) == mask; }
    // The three state sprites, indexed by eState.
    SpriteSet& GetStateSprites() { return m_StateSprites; }
    const SpriteSet& GetStateSprites() const { return m_StateSprites; }
    void SetStateSprite(int state, cHandleT<eSprite> sprite) { m_StateSprites.Set(state, sprite); }
    const mVector2& GetSize() const { return m_vSize; }
    void SetSize(const mVector2& size) { m_vSize = size; }

protected:
    // The drawn size: the sprite's own with UseSpriteSize, else the control's raised to the content.
    mVector2 DrawnSize(const eSprite* sprite, uint32_t drawFlags);
    // One sprite at the content position, tiled, shadowed or plain as the flags say.
    void DrawSprite(eCamera* camera, eSprite* sprite, const mVector2& position, const mVector2& size,
                    float rotation, float scale, const mVector2* pivot, float opacity) const;

private:
    struct Record;

#if !defined(KG_FINAL)
    void WriteOpacity(cWriteBlock& block) const;
#endif
    void ReadOpacity(cReadBlock& block);

    uint32_t m_nControlFlags = DEFAULT_CONTROL_FLAGS;
    SpriteSet m_StateSprites;
    mVector2 m_vSize{32.0f, 32.0f};
};
