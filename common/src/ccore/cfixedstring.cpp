/*
 * Formats, measures and stores text in a buffer of fixed size, cutting off what does not fit. The
 * formatting calls that replace the text share FormatV.
 */
#include "ccore/cfixedstring.h"

#include <cstdio>

#include "ccore/cbitstream.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

// The arguments must not point into this string, as vsnprintf does not allow overlapping buffers.
void cFixedString::FormatV(const char* sFormat, va_list args) {
    if (sFormat == nullptr) {
        Clear();
        return;
    }
    vsnprintf(m_sText, sizeof(m_sText), sFormat, args);
    m_sText[cFIXEDSTRING_SIZE - 1] = 0;
}

void cFixedString::Format(const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    FormatV(sFormat, args);
    va_end(args);
}

void cFixedString::FormatU(const unsigned char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    FormatV(reinterpret_cast<const char*>(sFormat), args);
    va_end(args);
}

void cFixedString::InitFormat(const char* sFormat, ...) {
    Clear();
    va_list args;
    va_start(args, sFormat);
    FormatV(sFormat, args);
    va_end(args);
}

void cFixedString::AppendFormat(const char* sFormat, ...) {
    if (sFormat == nullptr) return;
    int nLength = GetLength();
    va_list args;
    va_start(args, sFormat);
    // With a full (unterminated) buffer there is no room: only the terminator is restored.
    vsnprintf(m_sText + nLength, static_cast<size_t>(cFIXEDSTRING_SIZE - nLength), sFormat, args);
    va_end(args);
    m_sText[cFIXEDSTRING_SIZE - 1] = 0;
}

// Stops at the buffer's size if there is no terminator; AppendFormat then passes vsnprintf a size
// of 0.
int cFixedString::GetLength() const {
    int n = 0;
    while (n < cFIXEDSTRING_SIZE && m_sText[n]) ++n;
    return n;
}

bool cFixedString::WriteBits(cBitStreamWriter& stream) const { return stream.WriteString(m_sText); }

void cFixedString::ReadBits(cBitStreamReader& stream) { stream.ReadString(m_sText, cFIXEDSTRING_SIZE); }

// The whole buffer is stored, whatever the text's length, so Read can take a fixed count.
void cFixedString::Write(cWriteBlock& block) const { block.WriteRaw(cFIXEDSTRING_SIZE, m_sText); }

void cFixedString::Read(cReadBlock& block) {
    block.ReadRaw(cFIXEDSTRING_SIZE, m_sText);
    // Stored bytes may lack a terminator.
    m_sText[cFIXEDSTRING_SIZE - 1] = 0;
}
