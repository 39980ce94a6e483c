/*
 * Keeps text as 16-bit characters with a closing zero in m_Text, where an empty array stands for
 * the empty string. Version 3 data holds one byte per character and is widened on reading;
 * Terminate then adds a missing zero, which GetText's callers rely on.
 */
#include "gcgamecore/gcscript/gcstring.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcString, "String", 135,
       cRecord<gcString, cBase, gcString::VERSION, 3, cField<&gcString::m_Text, 4>,
               cOnRead<&gcString::ReadNarrowText, 3, 3>, cField<&gcString::m_Handle>,
               cOnRead<&gcString::Terminate>>);

void gcString::ReadNarrowText(cReadBlock& block) {
    const uint32_t n = block.ReadU32();
    if (!cStreamCountFits(block, n, 1) || !cStreamDetail::ResizeForRead(m_Text, static_cast<int>(n), block))
        return;
    for (int i = 0; i < static_cast<int>(n); ++i) m_Text[i] = static_cast<char16_t>(block.ReadU8());
}

void gcString::Terminate() {
    const int n = m_Text.GetSize();
    if (n > 0 && m_Text[n - 1] != 0) m_Text.Add(0);
}

#if !defined(KG_FINAL)
void gcString::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    const char16_t* text = GetText();
    int i = 0;
    // Only the low byte of each character is kept, so 0x0141 comes out as 0x41, 'A'.
    for (; i < size - 1 && i < MAX_NAME && text[i]; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
    out[i] = 0;
}
#endif

void gcString::SetText(const char16_t* text) {
    const int length = text ? cStrLengthW(text) : 0;
    if (length == 0) {
        m_Text.Free();
        return;
    }
    m_Text.SetSize(length + 1, 0);
    if (m_Text.GetSize() != length + 1) return;
    // The loop runs to length inclusive to copy the closing zero as well.
    for (int i = 0; i <= length; ++i) m_Text[i] = text[i];
}

const char16_t* gcString::GetText() const { return m_Text.GetSize() > 0 ? m_Text.GetData() : u""; }
