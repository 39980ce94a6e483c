/*
 * Holds a short name in a fixed, zero-filled buffer with its length and a 16-bit hash.
 * Construction, Format and ReadBits end in Assign, which cuts, pads and hashes the text; Read
 * restores the three fields itself. Comparison depends on the padding and the hash being kept up
 * to date.
 */
#include "ccore/cname.h"

#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

namespace {

// A formatted name may be this long before it is cut to 19 characters.
constexpr int FORMAT_SIZE = 40;

void WarnTruncated([[maybe_unused]] const char* text) {
#if !defined(KG_FINAL)
    char message[FORMAT_SIZE + 64];
    std::snprintf(message, sizeof(message), "'%s' exceeds maximum name length.  Name will be truncated!",
                  text);
    cREPORT(message);
#endif
}

}  // namespace

cName::cName(const char* text) {
    Clear();
    Assign(text ? text : "");
}

void cName::Clear() {
    std::memset(m_sName, 0, sizeof(m_sName));
    m_nLength = 0;
    m_nHash = 0;
}

void cName::Format(const char* sFormat, ...) {
    char text[FORMAT_SIZE] = {};
    if (sFormat) {
        va_list args;
        va_start(args, sFormat);
        cStrFormatNV(text, FORMAT_SIZE, sFormat, args);
        va_end(args);
    }
    Assign(text);
}

// Expects a non-null text and keeps at most MAX_LENGTH - 1 characters, so a terminating zero
// always fits.
void cName::Assign(const char* text) {
    int length = cStrLength(text);
    if (length >= MAX_LENGTH) {
        WarnTruncated(text);
        length = MAX_LENGTH - 1;
    }
    std::memcpy(m_sName, text, static_cast<size_t>(length));
    std::memset(m_sName + length, 0, static_cast<size_t>(MAX_LENGTH - length));
    m_nLength = static_cast<int16_t>(length);
    m_nHash = Hash(m_sName, length);
}

// Even positions weigh 7 and odd ones 3: "AB" gives 65 * 7 + 66 * 3 = 653. The cast to int8_t
// makes bytes above 127 count as negative whatever the platform's char is.
uint16_t cName::Hash(const char* text, int length) {
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += static_cast<uint32_t>(static_cast<int8_t>(text[i]) * ((i & 1) ? 3 : 7));
    return static_cast<uint16_t>(sum);
}

bool cName::operator==(const cName& other) const {
    if (m_nLength == 0 && other.m_nLength == 0) return true;
    if (m_nLength != other.m_nLength || m_nHash != other.m_nHash) return false;
    // The buffers are zero-filled behind the length: whole words compare.
    size_t bytes = (static_cast<size_t>(m_nLength) + 3) & ~size_t(3);
    // Five characters compare as 8 bytes.
    return std::memcmp(m_sName, other.m_sName, bytes) == 0;
}

void cName::Write(cWriteBlock& block) const {
    block.WriteU32(MAX_LENGTH);
    block.WriteChars(MAX_LENGTH, m_sName);
    block.WriteS16(m_nLength);
    block.WriteU16(m_nHash);
}

void cName::Read(cReadBlock& block) {
    [[maybe_unused]] uint32_t nMaxLength = block.ReadU32();
    cASSERT(nMaxLength == MAX_LENGTH);
    block.ReadRaw(MAX_LENGTH, m_sName);
    int16_t length = block.ReadS16();
    uint16_t hash = block.ReadU16();
    bool valid = length >= 0 && length < MAX_LENGTH;
    // A damaged length is clamped to 0 or MAX_LENGTH - 1. The stored hash then no longer fits the
    // text, so it is computed anew below.
    m_nLength = valid ? length : static_cast<int16_t>(length < 0 ? 0 : MAX_LENGTH - 1);
    // Restores the terminator and the zero padding that operator== needs, whatever the file held
    // there.
    std::memset(m_sName + m_nLength, 0, static_cast<size_t>(MAX_LENGTH - m_nLength));
    m_nHash = valid ? hash : Hash(m_sName, m_nLength);
}

bool cName::Transfer(cBitStreamWriter& stream) const { return stream.WriteString(m_sName); }

void cName::ReadBits(cBitStreamReader& stream) {
    char text[MAX_LENGTH];
    stream.ReadString(text, MAX_LENGTH);
    Assign(text);
}
