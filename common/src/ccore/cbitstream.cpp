/*
 * Packs values of any bit width into a buffer, lowest bit first, and reads them back in the same
 * order. The writer gathers bits in a scratch word laid over the buffer at m_pWordAt, and
 * FlushWord stores it; too near the end for such a word, StoreBitsDirect writes byte by byte.
 * Running past the end sets a flag while m_nOffset goes on counting. The checksum lags behind:
 * GetCRC takes in the bits from m_nCRCMark to the cursor when it is asked.
 */
#include "ccore/cbitstream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "ccore/cbits.h"
#include "ccore/ccrc32.h"

namespace {

// Sizes beyond this would overflow a bit cursor.
constexpr int MAX_STREAM_BYTES = INT_MAX / 8;

// The sum is made in 64 bits and capped, so a cursor pushed too far stays at INT_MAX and does not
// wrap to a negative offset.
int AddSaturated(int a, int64_t b) {
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(a) + b, INT_MAX));
}

}  // namespace

// The clamp still bounds the width where the asserts do nothing: 40 becomes 32 and -1 becomes 0.
int cBitStreamCheckBits(int nBits) {
    cASSERT(nBits <= 8 * static_cast<int>(sizeof(int)));
    cASSERT(nBits > 0);
    return std::clamp(nBits, 0, 32);
}

void cBitStreamWarnRange() { cREPORT("BitStream::Transfer - Value out of range"); }

// -- cBitStream ---------------------------------------------------------------------------

cBitStream::cBitStream(uint8_t* buffer, int sizeInBytes)
    : m_pBuffer(buffer), m_nBufferSize(buffer ? std::clamp(sizeInBytes, 0, MAX_STREAM_BYTES) : 0) {
    cASSERT(sizeInBytes >= 0);
}

void cBitStream::MoveCursor(int bitOffset) {
    m_nOffset = bitOffset;
    cASSERT(m_nOffset <= m_nBufferSize * 8);
    cASSERT(m_nOffset >= 0);
    m_nOffset = std::clamp(m_nOffset, 0, m_nBufferSize * 8);
}

// -- cBitStreamWriter ---------------------------------------------------------------------

cBitStreamWriter::cBitStreamWriter(void* buffer, int sizeInBytes, bool calcCRC)
    : cBitStream(static_cast<uint8_t*>(buffer), sizeInBytes),
      m_bCalcCRC(calcCRC),
      m_nClearedTo(m_nBufferSize),
      m_pWordAt(m_pBuffer) {}

// The constructor counts the whole buffer as cleared already. This drops that assumption, so
// ClearTo zeroes the buffer as the cursor gets there. It has to come before the first write, since
// bytes already written would be zeroed too.
void cBitStreamWriter::ClearAhead() {
    cASSERT(m_nOffset == 0 && !m_bDirty);
    DropWord();
    m_nClearedTo = 0;
}

// Makes sure the bytes before end are zeroed or written. With nothing cleared yet, an end of 10 in
// a 4096-byte buffer zeroes bytes 0 to 1033, and a later call with 500 returns at once.
void cBitStreamWriter::ClearTo(int64_t end) {
    // Zeroed a block at a time, so that the fast path runs on between two clearings.
    constexpr int AHEAD = 1024;
    if (end <= m_nClearedTo) return;
    const int to = static_cast<int>(std::min<int64_t>(end + AHEAD, m_nBufferSize));
    std::memset(m_pBuffer + m_nClearedTo, 0, static_cast<size_t>(to - m_nClearedTo));
    m_nClearedTo = to;
}

bool cBitStreamWriter::Advance(int n) {
    const bool ok = MoveOn(n);
    // Reserved bits read as zeros, as in a zeroed buffer (a checksum may take them in).
    if (ok) ClearTo((static_cast<int64_t>(m_nOffset) + 7) / 8);
    return ok;
}

// Moves the cursor even when the move fails, so the offset shows how much room was wanted. The
// overflow flag stays set, and the report is made once. In a 4-byte buffer, 3 bits at offset 30
// end at 33, which needs 5 bytes and fails.
bool cBitStreamWriter::MoveOn(int n) {
    cASSERT(n >= 0);
    m_nOffset = AddSaturated(m_nOffset, std::max(n, 0));
    DropWord();
    if (m_bOverflow) return false;
    if ((static_cast<int64_t>(m_nOffset) + 7) / 8 > m_nBufferSize) {
        m_bOverflow = true;
        cREPORT("BitStream: Buffer overflow.");
        return false;
    }
    return true;
}

bool cBitStreamWriter::PutBitsSlow(uint32_t value, int n) {
    // A field that does not fit is dropped whole: no part of it is stored, yet the cursor moves
    // past it.
    if (m_bOverflow || static_cast<int64_t>(m_nOffset) + n > static_cast<int64_t>(m_nBufferSize) * 8) {
        Advance(n);
        return false;
    }
    if (!OpenWord()) {
        StoreBitsDirect(value, n);
        return true;
    }
    cRun run(*this);
    return run.PutBits(value, n);
}

// Returns false when fewer than FAST_BYTES remain from the cursor's byte on; the caller then has
// to store directly.
bool cBitStreamWriter::OpenWord() {
    Flush();
    int at = m_nOffset >> 3;
    if (at + FAST_BYTES > m_nBufferSize) return false;
    // This comes before the load, so that the word picks up zeros and not old buffer contents.
    ClearTo(at + FAST_BYTES);
    // Far enough from the end: a scratch word at the cursor's byte for the fast path.
    uint32_t word;
    std::memcpy(&word, m_pBuffer + at, 4);
    m_pWordAt = m_pBuffer + at;
    m_nWordBits = m_nOffset & 7;
    m_nWordOriginal = word;
    // The scratch starts with the bits already written below the cursor. At bit 13 the word starts
    // at byte 1, m_nWordBits is 5 and the mask is 0x1F.
    m_nScratch = word & ((1u << m_nWordBits) - 1);
    // The fast path uses the 8 bytes from its word on: it stops where the cleared bytes end.
    m_nLastFast = reinterpret_cast<uintptr_t>(m_pBuffer + (m_nClearedTo - FAST_BYTES));
    return true;
}

void cBitStreamWriter::SetOffset(int bitOffset) {
    MoveCursor(bitOffset);
    DropWord();
    // A rewind is mostly followed by a write (a dropped record's 0 bit): the word is made now, so
    // that write takes the fast path.
    if (!m_bOverflow) OpenWord();
}

void cBitStreamWriter::FlushWord() const {
    m_bDirty = false;
    // Zero here means that no word is open, so there is nothing to store.
    if (!m_nLastFast) return;
    // Bits above the written ones come from the word as it was loaded, so a rewind and a short
    // write leave what follows intact. The shift is done in 64 bits so that a count of 32 is
    // defined as well and keeps nothing.
    uint32_t keep = m_nWordOriginal & ~static_cast<uint32_t>((uint64_t(1) << m_nWordBits) - 1);
    uint32_t word = static_cast<uint32_t>(m_nScratch) | keep;
    std::memcpy(m_pWordAt, &word, 4);
}

// Does no bounds check: the caller must know that n bits fit, as PutBitsSlow does. Six bits at
// offset 13 go in two steps, 3 bits into byte 1 under mask 0xE0 and 3 bits into byte 2 under mask
// 0x07.
void cBitStreamWriter::StoreBitsDirect(uint32_t value, int n) {
    // Near the end of the buffer: byte by byte, keeping the bits around the range.
    int c = m_nOffset;
    m_nOffset += n;
    DropWord();
    // Clearing has to come before the store, or a later ClearTo would wipe the new bits.
    ClearTo((static_cast<int64_t>(m_nOffset) + 7) / 8);
    while (n > 0) {
        int s = c & 7, take = std::min(8 - s, n);
        uint8_t mask = static_cast<uint8_t>(((1u << take) - 1) << s);
        uint8_t& byte = m_pBuffer[c >> 3];
        byte = static_cast<uint8_t>((byte & ~mask) | ((value << s) & mask));
        value >>= take;
        c += take;
        n -= take;
    }
}

// Writes a 16-bit length and then the characters, without the final zero, which ReadString adds
// again. A null text goes out as length 0.
bool cBitStreamWriter::WriteString(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    uint16_t n = static_cast<uint16_t>(length);
    if (!TransferU16(n, 16, true)) return false;
    return n == 0 || WriteBits(text, n * 8);
}

bool cBitStreamWriter::TransferWideString(const char16_t* text) {
    size_t length = 0;
    if (text)
        while (length < 0xFFFF && text[length]) ++length;
    bool ok = TransferU16(static_cast<uint16_t>(length), 16, true);
    cRun run(*this);
    // The write stands before "&& ok" so that it still runs after a failure and the cursor counts
    // the whole string.
    for (size_t i = 0; i < length; ++i) ok = run.TransferU(text[i], 16) && ok;
    return ok;
}

bool cBitStreamWriter::TransferQuantizedArray(int count, const float* values, int intBits, int fracBits,
                                              bool shortForm) {
    bool ok = true;
    cRun run(*this);
    for (int i = 0; i < count; ++i) ok = run.TransferQuantized(values[i], intBits, fracBits, shortForm) && ok;
    return ok;
}

bool cBitStreamWriter::WriteBytes(int count, const void* bytes) {
    cASSERT(count >= 0);
    // The padding to the next byte boundary is written even for a count of zero, and ReadBytes
    // skips it in the same way. From offset 13 the cursor goes to 16, so the copy starts at byte
    // 2.
    if (!Advance(cAlign8(m_nOffset) - m_nOffset)) return false;
    if (count <= 0) return true;
    int at = m_nOffset / 8;
    // count * 8 could overflow an int, so a huge count asks for INT_MAX bits. That needs 268435456
    // bytes, one more than MAX_STREAM_BYTES, and so is sure to fail.
    if (!MoveOn(count > INT_MAX / 8 ? INT_MAX : count * 8)) return false;
    // The bytes copied need no clearing: only a gap before them does.
    ClearTo(at);
    std::memcpy(m_pBuffer + at, bytes, static_cast<size_t>(count));
    // The copied bytes now count as cleared; otherwise the next ClearTo would zero them.
    if (at + count > m_nClearedTo) m_nClearedTo = at + count;
    return true;
}

bool cBitStreamWriter::WriteBits(const void* bytes, int n) {
    cASSERT(n >= 0);
    if (n <= 0) return true;
    // The whole range is checked first, so either all n bits are written or none are, and the
    // cursor moves by n in both cases.
    if (m_bOverflow || static_cast<int64_t>(m_nOffset) + n > static_cast<int64_t>(m_nBufferSize) * 8)
        return Advance(n);
    // It fits, so no part of it can fail.
    return cRun(*this).WriteBits(bytes, n);
}

// -- cBitStreamWriter::cRun ---------------------------------------------------------------

// Where the fast path's room ends, one field goes the slow way, which makes the room again while
// the buffer goes on (a writer that clears ahead gives it a block at a time).
bool cBitStreamWriter::cRun::TransferFloats(const float* values, int count, bool shortForm) {
    bool ok = true;
    for (int i = 0; i < count;) {
        i += PutFast(count - i,
                     [&, from = i](int k, int& n) { return FloatField(values[from + k], shortForm, n); });
        if (i < count) ok = TransferFloat(values[i++], shortForm) && ok;
    }
    return ok;
}

// Whole 32-bit words go first, through PutFast where there is room and PutBits where there is not,
// then the rest in pieces of up to 8 bits. For 45 bits that is one word, 8 bits and 5 bits.
bool cBitStreamWriter::cRun::WriteBits(const void* bytes, int n) {
    const auto* src = static_cast<const uint8_t*>(bytes);
    const int words = n / 32;
    bool ok = true;
    for (int k = 0; k < words;) {
        k += PutFast(words - k, [&, from = k](int j, int& bits) {
            uint32_t v;
            std::memcpy(&v, src + 4 * (from + j), 4);
            bits = 32;
            return static_cast<uint64_t>(v);
        });
        if (k < words) {
            uint32_t v;
            std::memcpy(&v, src + 4 * k++, 4);
            ok = PutBits(v, 32) && ok;
        }
    }
    src += 4 * words;
    n -= 32 * words;
    for (; n > 0; ++src) {
        int take = std::min(n, 8);
        ok = PutBits(*src & ((1u << take) - 1), take) && ok;
        n -= take;
    }
    return ok;
}

void cBitStreamWriter::EnableCRC(bool enable) {
    cASSERT(enable != m_bCalcCRC);
    // The mark jumps to the cursor, so bits written while the checksum was off stay out of it.
    if (enable && !m_bCalcCRC) m_nCRCMark = m_nOffset;
    m_bCalcCRC = enable;
}

uint32_t cBitStreamWriter::GetCRC() {
    if (m_bCalcCRC && m_nCRCMark != m_nOffset) {
        // The latest bits may still be in the scratch word, and the checksum reads the buffer.
        Flush();
        // After an overflow the cursor runs past the buffer; only the buffer is read.
        int end = std::min(m_nOffset, m_nBufferSize * 8);
        ClearTo((static_cast<int64_t>(end) + 7) / 8);  // bits skipped after an overflow read as zeros
        m_nCRC = cCrc32Bits(m_pBuffer, std::min(m_nCRCMark, end), end, m_nCRC);
        m_nCRCMark = m_nOffset;
    }
    return m_nCRC;
}

cBitStreamWriter::cCRCState cBitStreamWriter::SaveCRC() {
    // Brings the sum up to the cursor first, so that the saved sum and mark belong together.
    GetCRC();
    return {m_nCRC, m_nCRCMark, m_bCalcCRC};
}

void cBitStreamWriter::RestoreCRC(const cCRCState& state) {
    m_nCRC = state.m_nCRC;
    m_nCRCMark = state.m_nMark;
    m_bCalcCRC = state.m_bOn;
}

void cBitStreamWriter::StartCRC(uint32_t seed) {
    m_nCRC = seed;
    m_nCRCMark = m_nOffset;
    m_bCalcCRC = true;
}

// Rewinds without taking anything out of the checksum: the bits up to the old cursor are added
// first, and what is written over them is added again from the new mark. SetOffset alone leaves
// the mark where it was.
void cBitStreamWriter::ResetOffset(int bitOffset) {
    GetCRC();
    SetOffset(bitOffset);
    m_nCRCMark = m_nOffset;
}

// -- cBitStreamReader ---------------------------------------------------------------------

cBitStreamReader::cBitStreamReader(const void* buffer, int sizeInBytes)
    : cBitStream(static_cast<uint8_t*>(const_cast<void*>(buffer)), sizeInBytes) {}

// Handles reads near or past the end; missing bits come back as zeros and set m_bUnderrun. n must
// be 1 to 32, since the mask shifts by 32 - n.
uint32_t cBitStreamReader::GetBitsSlow(int n) {
    int c = m_nOffset;
    int64_t end = static_cast<int64_t>(c) + n, limit = static_cast<int64_t>(m_nBufferSize) * 8;
    if (end > limit) m_bUnderrun = true;
    if (m_nBufferSize >= 8 && c < limit) {
        // In the last 8 bytes: the buffer's last word, shifted so the cursor's byte comes first;
        // the bytes past the end come in as zeros.
        uint64_t w;
        std::memcpy(&w, m_pBuffer + (m_nBufferSize - 8), 8);
        // The cursor's byte must lie in the last 8, or the shift count would be negative. With 10
        // bytes and the cursor at bit 67, byte 8 is 6 bytes into the word, so 48 bits are shifted
        // out here and 3 more below.
        w >>= 8 * ((c >> 3) - (m_nBufferSize - 8));
        m_nOffset = AddSaturated(m_nOffset, n);
        return static_cast<uint32_t>(w >> (c & 7)) & (~0u >> (32 - n));
    }
    // Reached with a buffer shorter than 8 bytes or a cursor at or past the end; the loop stops at
    // the limit and leaves the remaining bits zero.
    uint32_t v = 0;
    for (int got = 0; got < n && c < limit;) {
        int s = c & 7, take = std::min(8 - s, n - got);
        v |= static_cast<uint32_t>((m_pBuffer[c >> 3] >> s) & ((1u << take) - 1)) << got;
        got += take;
        c += take;
    }
    m_nOffset = AddSaturated(m_nOffset, n);
    return v;
}

void cBitStreamReader::Skip(int64_t n) {
    if (static_cast<int64_t>(m_nOffset) + n > static_cast<int64_t>(m_nBufferSize) * 8) m_bUnderrun = true;
    m_nOffset = AddSaturated(m_nOffset, n);
}

float cBitStreamReader::ReadFloat(bool shortForm) {
    // In the short form a first bit of 1 means that one more bit chooses between 1.0 and 0.0, so
    // these take 2 bits and other values take 33.
    if (shortForm && GetBits(1)) return GetBits(1) ? 1.0f : 0.0f;
    return std::bit_cast<float>(GetBits(32));
}

int cBitStreamReader::ReadString(char* buffer, int size) {
    int n = ReadU16(16, true);
    int keep = (buffer && size > 0) ? std::min(n, size - 1) : 0;
    for (int i = 0; i < keep; ++i) buffer[i] = static_cast<char>(GetBits(8));
    // What does not fit is skipped, so the next field is still read from its right place. A length
    // of 10 with a size of 8 keeps 7 characters and skips 24 bits; without a buffer the whole
    // string is skipped.
    Skip(static_cast<int64_t>(n - keep) * 8);
    if (buffer && size > 0) buffer[keep] = 0;
    return keep;
}

int cBitStreamReader::ReadWideString(char16_t* buffer, int capacity) {
    int n = ReadU16(16, true);
    int keep = (buffer && capacity > 0) ? std::min(n, capacity - 1) : 0;
    for (int i = 0; i < keep; ++i) buffer[i] = static_cast<char16_t>(GetBits(16));
    Skip(static_cast<int64_t>(n - keep) * 16);
    if (buffer && capacity > 0) buffer[keep] = 0;
    return keep;
}

void cBitStreamReader::ReadQuantizedArray(int count, float* values, int intBits, int fracBits,
                                          bool shortForm) {
    for (int i = 0; i < count; ++i) values[i] = ReadQuantized(intBits, fracBits, shortForm);
}

void cBitStreamReader::ReadBytes(int count, void* dest) {
    cASSERT(count >= 0);
    Skip(cAlign8(m_nOffset) - m_nOffset);
    if (count <= 0) return;
    int64_t at = m_nOffset / 8;
    // The cursor may already be past the end, which makes the difference negative, hence the clamp
    // to 0. With 10 bytes, a read of 4 at byte 8 copies 2 and zeroes the other 2.
    int64_t have = std::clamp<int64_t>(m_nBufferSize - at, 0, count);
    if (have) std::memcpy(dest, m_pBuffer + at, static_cast<size_t>(have));
    if (have < count) std::memset(static_cast<uint8_t*>(dest) + have, 0, static_cast<size_t>(count - have));
    Skip(static_cast<int64_t>(count) * 8);
}

void cBitStreamReader::ReadBits(void* dest, int n) {
    cASSERT(n >= 0);
    auto* out = static_cast<uint8_t*>(dest);
    for (; n >= 32; n -= 32, out += 4) {
        uint32_t v = GetBits(32);
        std::memcpy(out, &v, 4);
    }
    // Leftover bits fill the low end of each byte, so 13 of them become a full byte and one whose
    // top 3 bits are zero.
    for (; n > 0; n -= 8) *out++ = static_cast<uint8_t>(GetBits(std::min(n, 8)));
}
