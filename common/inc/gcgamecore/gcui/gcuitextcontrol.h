#pragma once
// A control that draws a line or block of text over its sprite with a font. The text comes from a
// string of a string table, or from a buffer of its own whose capacity the data fixes (capacity 0:
// un-buffered); "^" and "~" markers in it are filled by the font from the numeric and string text
// parameters.
//
// Type "gcUITextControl", "UI Text Control", id 512, parent gcUIControl, made by id. Its record is
// a version-1 block: the control record, the string reference, the text capacity, the margins
// (left, top, right, bottom), the font, the alignment, the normal, focused, disabled and shadow
// colours, the wrap width, the text flags, the numeric parameter count and the string parameter
// count with each parameter's capacity. Texts themselves are not stored.

#include <cstdint>

#include "ccore/carray.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcui/gcuicontrol.h"

class eFont;
class eFontDrawParams;
class gcStringValue;

class gcUITextControl : public gcUIControl {
public:
    static constexpr uint32_t VERSION = 1;
    // Capacities and counts above this are taken for a damaged record.
    static constexpr uint32_t MAX_CAPACITY = 0x10000;

    // Text flags.
    static constexpr uint16_t TF_WRAPTEXT = 0x8;
    static constexpr uint16_t TF_TEXTSHADOW = 0x10;
    static constexpr uint16_t TF_TRUNCATETEXT = 0x20;
    static constexpr uint16_t TF_LITERALTEXT = 0x40;
    static constexpr uint16_t TF_HASMARKERS = 0x8000;

    enum eColor { COLOR_NORMAL, COLOR_FOCUSED, COLOR_DISABLED, COLOR_SHADOW, NUM_COLORS };

    using Text = cArray<char16_t>;

    static cType* Type();

    explicit gcUITextControl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The control's references, then the string table, then the font.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // The measured extent; measured again in a layout pass when dirty or forced.
    void GetContentSize(mVector2& size, uint32_t drawFlags) override;
    void DrawContent(eCamera* camera, const mVector2& position, const mVector2& size, float opacity,
                     float scale, float rotation, uint32_t drawFlags) override;

    // -- Appended operations --
    // HasMarkers from the current text; the layout is invalidated.
    virtual void RefreshText();
    // The character index a caret stands before and its sprite; -1 and none here.
    virtual int GetCaret(cHandleT<eSprite>& sprite) const;

    // -- Text --
    // The table string (empty when it has no text), "???" for a lost entry, the buffer when it has
    // a capacity, else null.
    const char16_t* GetText() const;
    // The string `offset` entries after the reference, into the buffer or the parameter, or (an
    // un-buffered control and index below 0) as the control's reference; true when it changed.
    bool SetTextString(const gcStringRef& text, int offset = 0, int param = -1);
    // At most capacity - 1 characters into the main text (param below 0) or the string parameter.
    bool SetText(const char16_t* text, int param = -1);
    // The value's table string, else its text written into the buffer or the parameter.
    bool SetTextValue(const gcStringValue* value, int param = -1);
    // Drops the buffer when the string reference names something.
    void ReleaseBuffer();
    const gcStringRef& GetStringRef() const { return m_String; }
    int GetCapacity() const { return m_Text.GetSize(); }
    // Sizes the buffer (zero-filled); false when the pool has no room.
    bool SetCapacity(int capacity);

    // -- Parameters --
    int GetNumNumericParams() const { return m_Numbers.GetSize(); }
    int GetNumStringParams() const { return m_Strings.GetSize(); }
    // Sizes the numeric parameters (zero) and the string parameters (each of the capacity, empty).
    bool SetNumericParamCount(int count);
    bool SetStringParamCount(int count, int capacity);
    // 0 for an index outside the array.
    float GetNumericParam(int index) const;
    // Ignored outside the array; a change invalidates the layout.
    void SetNumericParam(int index, float value);
    // The parameter's buffer; null outside the array or for capacity 0.
    const char16_t* GetStringParam(int index) const;

    // -- Look --
    // 0 normal, 1 focused, 2 disabled, 3 shadow; other indices are ignored (and read 0).
    void SetColor(int index, uint32_t color);
    uint32_t GetColor(int index) const;
    // Disabled when the enabled test fails, else focused when highlighted, else normal.
    uint32_t GetTextColor(uint32_t drawFlags) const;
    void SetFont(cHandleT<eFont> font) { m_hFont = font; }
    eFont* GetFont() const;
    uint16_t GetTextFlags() const { return m_nTextFlags; }
    void SetTextFlags(uint16_t flags) {
        m_nTextFlags = uint16_t((flags & ~TF_HASMARKERS) | (m_nTextFlags & TF_HASMARKERS));
    }
    bool HasTextFlags(uint16_t mask) const { return (m_nTextFlags & mask) == mask; }
    uint32_t GetAlignment() const { return m_nAlignment; }
    void SetAlignment(uint32_t alignment) { m_nAlignment = alignment; }
    void SetTextMargins(int16_t left, int16_t top, int16_t right, int16_t bottom);
    int16_t GetWrapWidth() const { return m_nWrapWidth; }
    void SetWrapWidth(int16_t width) { m_nWrapWidth = width; }
    const mVector2& GetExtent() const { return m_vExtent; }

protected:
    // The font request for the text in the rectangle (measuring when asked).
    void FillFontParams(eFontDrawParams& params, const char16_t* const* strings, bool measure,
                        uint32_t drawFlags) const;
    Text& GetBuffer() { return m_Text; }
    // The text's length within the buffer (a buffer is never trusted to hold its terminator).
    static int Length(const Text& text);

private:
    struct Record;

#if !defined(KG_FINAL)
    void WriteCapacity(cWriteBlock& block) const;
    void WriteParams(cWriteBlock& block) const;
#endif
    void ReadCapacity(cReadBlock& block);
    void ReadParams(cReadBlock& block);
    // The buffer of the main text (param below 0) or of the parameter; null with the message.
    Text* TargetBuffer(int param);
    // Copies the text into the buffer; true when it changed.
    bool CopyInto(Text& buffer, const char16_t* text);
    static uint32_t gcUITextControl::*const COLORS[NUM_COLORS];

    gcStringRef m_String;
    Text m_Text;
    cArray<float> m_Numbers;
    cArray<Text> m_Strings;
    uint32_t m_nAlignment = 4;
    int16_t m_nTextLeft = 0;
    int16_t m_nTextTop = 0;
    int16_t m_nTextRight = 0;
    int16_t m_nTextBottom = 0;
    uint32_t m_nNormalColor = 0xFFFFFFFFu;
    uint32_t m_nFocusedColor = 0xFFFFFF00u;
    uint32_t m_nDisabledColor = 0xFF808080u;
    uint32_t m_nShadowColor = 0xFF000000u;
    cHandleT<eFont> m_hFont;
    int16_t m_nWrapWidth = 320;
    uint16_t m_nTextFlags = 0;
    mVector2 m_vExtent{0.0f, 0.0f};
    uint16_t m_anExtentCounts[4] = {};
};
