/*
 * Shows text from one of two sources, a string reference or a buffer of its own, with numeric and
 * string parameters for the font to substitute. The setters write to a source and end in
 * RefreshText, which looks for markers and invalidates the layout. GetContentSize then measures
 * with the font and caches the extent, and DrawContent draws with the same font parameters.
 * GetText decides which source is shown, and GetCaret lets a derived control add a caret.
 */
#include "gcgamecore/gcui/gcuitextcontrol.h"

#include <algorithm>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/efontdrawparams.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

// The order is the stored format, and each write hook must stand where its read hook does.
// RefreshText comes last because it needs the string, the buffer and the flags already in place.
cCLASS_NOCOPY(gcUITextControl, "UI Text Control", 512,
              cRecord<gcUITextControl, gcUIControl, gcUITextControl::VERSION, gcUITextControl::VERSION,
                      cField<&gcUITextControl::m_String>,
#if !defined(KG_FINAL)
                      cOnWrite<&gcUITextControl::WriteCapacity>,
#endif
                      cOnRead<&gcUITextControl::ReadCapacity>, cField<&gcUITextControl::m_nTextLeft>,
                      cField<&gcUITextControl::m_nTextTop>, cField<&gcUITextControl::m_nTextRight>,
                      cField<&gcUITextControl::m_nTextBottom>, cField<&gcUITextControl::m_hFont>,
                      cField<&gcUITextControl::m_nAlignment>, cField<&gcUITextControl::m_nNormalColor>,
                      cField<&gcUITextControl::m_nFocusedColor>, cField<&gcUITextControl::m_nDisabledColor>,
                      cField<&gcUITextControl::m_nShadowColor>, cField<&gcUITextControl::m_nWrapWidth>,
                      cField<&gcUITextControl::m_nTextFlags>,
#if !defined(KG_FINAL)
                      cOnWrite<&gcUITextControl::WriteParams>,
#endif
                      cOnRead<&gcUITextControl::ReadParams>, cOnRead<&gcUITextControl::RefreshText>>);

namespace {

constexpr char16_t LOST_TEXT[] = u"???";

// Null counts as empty. The loop stops at the first difference or at the end of a, so "ab" and
// "abc" differ by 0 against 'c'.
bool SameText(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

}  // namespace

gcUITextControl::gcUITextControl(cBase* owner) : gcUIControl(owner) { SetSize(mVector2(32.0f, 4.0f)); }

#if !defined(KG_FINAL)
void gcUITextControl::WriteCapacity(cWriteBlock& block) const { block.WriteU32(uint32_t(m_Text.GetSize())); }

// Stores counts and capacities only, not the values; after a read the parameters are zeros and
// empty texts. ReadParams expects the same order.
void gcUITextControl::WriteParams(cWriteBlock& block) const {
    block.WriteU32(uint32_t(m_Numbers.GetSize()));
    block.WriteU32(uint32_t(m_Strings.GetSize()));
    for (int i = 0; i < m_Strings.GetSize(); ++i) block.WriteU32(uint32_t(m_Strings[i].GetSize()));
}
#endif

namespace {

// A capacity or count of the record: refused above the limit, as a corrupt count is.
bool CountFits(cReadBlock& block, uint32_t count) {
    if (count <= gcUITextControl::MAX_CAPACITY) return true;
    cLogError("UI text control count [%u] is out of range", count);
    block.FailBlock();
    return false;
}

}  // namespace

void gcUITextControl::ReadCapacity(cReadBlock& block) {
    const uint32_t capacity = block.ReadU32();
    // Freed before any check, so a failed read leaves no old buffer behind.
    m_Text.Free();
    if (!CountFits(block, capacity)) return;
    if (!SetCapacity(int(capacity))) block.FailBlock();
}

// Each count is checked before memory is allocated for it, and each allocation is checked by its
// resulting size. A failure in the string part leaves no string parameters, so a half-built list
// is never kept.
void gcUITextControl::ReadParams(cReadBlock& block) {
    m_Numbers.Free();
    m_Strings.Free();
    const uint32_t numbers = block.ReadU32();
    if (!CountFits(block, numbers) || !SetNumericParamCount(int(numbers))) return block.FailBlock();
    const uint32_t strings = block.ReadU32();
    // Each string parameter takes four bytes in the block for its capacity, so the count is
    // checked against that size too.
    if (!CountFits(block, strings) || !cStreamCountFits(block, strings, 4)) return block.FailBlock();
    if (!strings) return;
    m_Strings.SetSize(int(strings), Text());
    if (m_Strings.GetSize() != int(strings)) return block.FailBlock();
    for (uint32_t i = 0; i < strings; ++i) {
        const uint32_t capacity = block.ReadU32();
        // CountFits has already failed the block; only the list is left to drop.
        if (!CountFits(block, capacity)) return m_Strings.Free();
        m_Strings[int(i)].SetSize(int(capacity), char16_t(0));
        if (m_Strings[int(i)].GetSize() != int(capacity)) {
            m_Strings.Free();
            return block.FailBlock();
        }
    }
}

bool gcUITextControl::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

void gcUITextControl::CopyFrom(const cBase* source) {
    const auto* control = DynamicCast<gcUITextControl>(source);
    if (!control || control == this) return;
    gcUIControl::CopyFrom(source);
    m_String = control->m_String;
    m_Text = control->m_Text;
    m_Numbers = control->m_Numbers;
    m_Strings = control->m_Strings;
    m_nAlignment = control->m_nAlignment;
    m_nTextLeft = control->m_nTextLeft;
    m_nTextTop = control->m_nTextTop;
    m_nTextRight = control->m_nTextRight;
    m_nTextBottom = control->m_nTextBottom;
    for (auto color : COLORS) this->*color = control->*color;
    m_hFont = control->m_hFont;
    m_nWrapWidth = control->m_nWrapWidth;
    m_nTextFlags = control->m_nTextFlags;
    // The measured extent goes along with the text, so the copy has a size before it is measured
    // itself.
    m_vExtent = control->m_vExtent;
    std::copy(std::begin(control->m_anExtentCounts), std::end(control->m_anExtentCounts), m_anExtentCounts);
}

// -- Buffers --

int gcUITextControl::Length(const Text& text) {
    // The capacity bounds the search, so a buffer filled to its last slot is not read past its
    // end.
    const int capacity = text.GetSize();
    int n = 0;
    while (n < capacity && text[n]) ++n;
    return n;
}

// Discards the present text. The capacity includes the terminator, and 0 or less makes the control
// un-buffered, which counts as success.
bool gcUITextControl::SetCapacity(int capacity) {
    m_Text.Free();
    if (capacity > 0) m_Text.SetSize(capacity, char16_t(0));
    return m_Text.GetSize() == std::max(capacity, 0);
}

bool gcUITextControl::SetNumericParamCount(int count) {
    m_Numbers.Free();
    if (count > 0) m_Numbers.SetSize(count, 0.0f);
    return m_Numbers.GetSize() == std::max(count, 0);
}

// All or nothing: if one buffer cannot be allocated, the whole list is freed. A capacity of 0
// gives parameters that exist but take no text, as TargetBuffer refuses them.
bool gcUITextControl::SetStringParamCount(int count, int capacity) {
    m_Strings.Free();
    if (count <= 0) return true;
    m_Strings.SetSize(count, Text());
    if (m_Strings.GetSize() != count) return false;
    for (int i = 0; i < count; ++i) {
        if (capacity > 0) m_Strings[i].SetSize(capacity, char16_t(0));
        if (m_Strings[i].GetSize() != std::max(capacity, 0)) {
            m_Strings.Free();
            return false;
        }
    }
    return true;
}

// A resolved string wins over the buffer. The result is null only for a control with neither a
// string nor a buffer, so callers must test it.
const char16_t* gcUITextControl::GetText() const {
    if (const gcString* string = m_String.GetItem()) {
        const char16_t* text = string->GetText();
        return text ? text : u"";
    }
    // The reference names an owner but finds no string there, so a visible mark is shown in place
    // of the buffer.
    if (m_String.GetOwner()) return LOST_TEXT;
    // The buffer's last slot stays a terminator (copies keep capacity - 1 characters).
    return m_Text.GetSize() >= 1 ? m_Text.GetData() : nullptr;
}

// A negative param means the control's own text, others index the string parameters. A buffer
// returned from here has at least one slot, which SetTextValue relies on.
gcUITextControl::Text* gcUITextControl::TargetBuffer(int param) {
    if (param < 0) {
        if (m_Text.GetSize() > 0) return &m_Text;
        cLogError("Cannot change UI control text on an un-buffered control");
        return nullptr;
    }
    if (param >= m_Strings.GetSize()) {
        cLogError("Cannot change UI control text param [%i] out of range", param);
        return nullptr;
    }
    if (m_Strings[param].GetSize() == 0) {
        cLogError("UI control text param [%i] has 0 buffer size.", param);
        return nullptr;
    }
    return &m_Strings[param];
}

bool gcUITextControl::CopyInto(Text& buffer, const char16_t* text) {
    const int capacity = buffer.GetSize();
    if (capacity <= 0) return false;
    // The buffer's last slot is its terminator, so a full buffer still compares as a string.
    buffer[capacity - 1] = 0;
    // Skips the refresh when nothing changes. A text that was cut never equals its source, so
    // setting it again counts as a change each time.
    if (SameText(buffer.GetData(), text)) return false;
    int n = 0;
    // Longer text is cut to leave room for the terminator: "hello" in 4 slots becomes "hel".
    for (; text && text[n] && n < capacity - 1; ++n) buffer[n] = text[n];
    buffer[n] = 0;
    RefreshText();
    return true;
}

bool gcUITextControl::SetText(const char16_t* text, int param) {
    Text* buffer = TargetBuffer(param);
    return buffer ? CopyInto(*buffer, text) : false;
}

bool gcUITextControl::SetTextString(const gcStringRef& text, int offset, int param) {
    const gcString* string = text.GetItem(offset);
    // With a buffer or a parameter as target the characters are copied; otherwise the control
    // keeps the reference itself.
    if (m_Text.GetSize() > 0 || param >= 0) {
        // On an un-buffered control a missing string leaves the parameter as it was; on a buffered
        // one it empties the target.
        if (m_Text.GetSize() == 0 && !string) return false;
        return SetText(string ? string->GetText() : nullptr, param);
    }
    const gcStringRef target = offset ? text.GetRelative(offset) : text;
    if (target == m_String) return false;
    m_String = target;
    RefreshText();
    return true;
}

// A value that resolves to a string goes through SetTextString, as does everything for an
// un-buffered control's own text. The rest is written straight into the buffer.
bool gcUITextControl::SetTextValue(const gcStringValue* value, int param) {
    if (param < 0) {
        gcStringRef ref;
        if (value) value->GetStringRef(ref);
        if (ref.GetItem() || m_Text.GetSize() == 0) return SetTextString(ref, 0, -1);
    }
    Text* buffer = TargetBuffer(param);
    if (!buffer) return false;
    const int capacity = buffer->GetSize();
    // The last slot is set to 0 afterwards whatever was written, so the buffer ends as a
    // terminated string.
    if (value)
        value->GetText(buffer->GetData(), capacity);
    else
        (*buffer)[0] = 0;
    (*buffer)[capacity - 1] = 0;
    // The old text is already overwritten and cannot be compared, so this path refreshes and
    // reports a change each time.
    RefreshText();
    return true;
}

void gcUITextControl::ReleaseBuffer() {
    // The buffer goes only if a string reference can take its place; otherwise it holds the only
    // text there is.
    if (m_String.GetOwner() || m_String.GetItem()) m_Text.Free();
    RefreshText();
}

// Must follow a change of the text: the marker flag decides whether FillFontParams asks the font
// for substitution, and a stale flag would show markers as plain text or search for them in vain.
void gcUITextControl::RefreshText() {
    const char16_t* text = GetText();
    bool markers = false;
    for (const char16_t* c = text; c && *c && !markers; ++c) markers = *c == u'^' || *c == u'~';
    m_nTextFlags = markers ? uint16_t(m_nTextFlags | TF_HASMARKERS) : uint16_t(m_nTextFlags & ~TF_HASMARKERS);
    InvalidateLayout();
}

int gcUITextControl::GetCaret(cHandleT<eSprite>& sprite) const {
    sprite = cHandleT<eSprite>();
    return -1;
}

// -- Parameters and look --

float gcUITextControl::GetNumericParam(int index) const {
    return index >= 0 && index < m_Numbers.GetSize() ? m_Numbers[index] : 0.0f;
}

void gcUITextControl::SetNumericParam(int index, float value) {
    // An equal value returns early, so setting the same number every frame does not force a new
    // layout.
    if (index < 0 || index >= m_Numbers.GetSize() || m_Numbers[index] == value) return;
    m_Numbers[index] = value;
    InvalidateLayout();
}

const char16_t* gcUITextControl::GetStringParam(int index) const {
    if (index < 0 || index >= m_Strings.GetSize() || !m_Strings[index].GetSize()) return nullptr;
    return m_Strings[index].GetData();
}

// The position in this table is the public colour index: 0 normal, 1 focused, 2 disabled, 3
// shadow. SetColor, GetColor and CopyFrom all go through it.
uint32_t gcUITextControl::*const gcUITextControl::COLORS[NUM_COLORS] = {
    &gcUITextControl::m_nNormalColor, &gcUITextControl::m_nFocusedColor, &gcUITextControl::m_nDisabledColor,
    &gcUITextControl::m_nShadowColor};

void gcUITextControl::SetColor(int index, uint32_t color) {
    if (index >= 0 && index < NUM_COLORS) this->*COLORS[index] = color;
}

uint32_t gcUITextControl::GetColor(int index) const {
    return index >= 0 && index < NUM_COLORS ? this->*COLORS[index] : 0;
}

uint32_t gcUITextControl::GetTextColor(uint32_t drawFlags) const {
    // Disabled comes before highlighted, so a disabled control keeps its colour even with the
    // focus.
    if (!IsEnabledFor(drawFlags)) return m_nDisabledColor;
    return IsHighlighted() ? m_nFocusedColor : m_nNormalColor;
}

eFont* gcUITextControl::GetFont() const { return m_hFont.Get(); }

void gcUITextControl::SetTextMargins(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    m_nTextLeft = left;
    m_nTextTop = top;
    m_nTextRight = right;
    m_nTextBottom = bottom;
    // Margins are passed to the font as padding and so can change the measured size.
    InvalidateLayout();
}

// -- Measuring and drawing --

void gcUITextControl::FillFontParams(eFontDrawParams& params, const char16_t* const* strings, bool measure,
                                     uint32_t drawFlags) const {
    // Measuring and drawing both fill their parameters here; if they differed in wrapping, padding
    // or substitution, the text would not fit the size reserved for it.
    uint32_t flags = measure ? EFDF_MEASURE : 0;
    if (HasTextFlags(TF_WRAPTEXT)) flags |= EFDF_WRAP;
    if (HasTextFlags(TF_HASMARKERS)) flags |= EFDF_SUBSTITUTE;
    if (HasTextFlags(TF_TEXTSHADOW)) flags |= EFDF_SHADOW;
    if (HasTextFlags(TF_TRUNCATETEXT)) flags |= EFDF_ELLIPSIS;
    if (HasTextFlags(TF_LITERALTEXT)) flags |= EFDF_LITERAL;
    params.m_nFlags = flags;
    params.m_pText = GetText();
    params.m_fMaxWidth = float(m_nWrapWidth);
    params.m_vPadding.Set(m_nTextLeft, m_nTextTop, m_nTextRight, m_nTextBottom);
    params.m_nAlignment = m_nAlignment;
    params.m_cText = mColor(GetTextColor(drawFlags));
    params.m_cShadow = mColor(m_nShadowColor);
    params.m_pNumbers = m_Numbers.GetData();
    params.m_nNumbers = m_Numbers.GetSize();
    params.m_pStrings = strings;
    // The count follows the pointer, so a null list goes with 0 strings.
    params.m_nStrings = strings ? m_Strings.GetSize() : 0;
    params.m_nCaret = GetCaret(params.m_hCaretSprite);
    params.m_vSize = m_vExtent;
}

namespace {

// The string parameters as the font takes them: one pointer per parameter.
struct tStringList {
    explicit tStringList(const gcUITextControl& control) {
        const int n = control.GetNumStringParams();
        // Up to 8 pointers live in the object itself; a ninth moves them all to the heap. Since
        // pointers may refer to the object's own array, and its entries to the control's buffers,
        // the list must not be copied or outlive the control.
        if (n > int(std::size(fixed))) heap.resize(size_t(n));
        pointers = n > int(std::size(fixed)) ? heap.data() : fixed;
        for (int i = 0; i < n; ++i) pointers[i] = control.GetStringParam(i);
        if (!n) pointers = nullptr;
    }
    const char16_t* fixed[8] = {};
    std::vector<const char16_t*> heap;
    const char16_t** pointers = nullptr;
};

}  // namespace

void gcUITextControl::GetContentSize(mVector2& size, uint32_t drawFlags) {
    // Without a remeasure request, or with a clean layout and no force flag, the cached extent is
    // returned. Zeroing it first means that a missing font or an empty text measures as 0 x 0.
    if ((drawFlags & LAYOUT_REMEASURE) && (HasFlags(UIWF_LAYOUTDIRTY) || (drawFlags & DRAW_FORCE))) {
        m_vExtent.Set(0.0f, 0.0f);
        std::fill(std::begin(m_anExtentCounts), std::end(m_anExtentCounts), uint16_t(0));
        const eFont* font = GetFont();
        const char16_t* text = GetText();
        if (font && text && *text) {
            const tStringList strings(*this);
            eFontDrawParams params;
            FillFontParams(params, strings.pointers, true, drawFlags);
            // FillFontParams put the cached extent here; measuring starts from zero and reads the
            // result back from the same field.
            params.m_vSize.Set(0.0f, 0.0f);
            font->Draw(nullptr, params);
            m_vExtent = params.m_vSize;
            std::copy(std::begin(params.m_nPageGlyphs), std::end(params.m_nPageGlyphs), m_anExtentCounts);
        }
    }
    size = m_vExtent;
}

void gcUITextControl::DrawContent(eCamera* camera, const mVector2& position, const mVector2& size,
                                  float opacity, float scale, float rotation, uint32_t drawFlags) {
    const eFont* font = GetFont();
    if (!font) return;
    cHandleT<eSprite> caret;
    const int caretIndex = GetCaret(caret);
    const char16_t* text = GetText();
    // Empty text still goes to the font while a caret is shown, otherwise an empty edit box would
    // have none.
    if ((!text || !*text) && caretIndex < 0) return;
    mVector4 rect(position.x, position.y, size.x, size.y);
    // A rotated control gets a rectangle of the text's own size, centred in the control: a width
    // of 100 with an extent of 40 starts 30 further in.
    if (GetRotation() != 0.0f)
        rect.Set(position.x + (size.x - m_vExtent.x) * 0.5f, position.y + (size.y - m_vExtent.y) * 0.5f,
                 m_vExtent.x, m_vExtent.y);
    const tStringList strings(*this);
    eFontDrawParams params;
    FillFontParams(params, strings.pointers, false, drawFlags);
    params.m_rect = rect;
    params.m_fAlpha = opacity;
    params.m_fScale = scale;
    params.m_fAngle = rotation;
    font->Draw(camera, params);
}
