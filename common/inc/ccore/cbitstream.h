#pragma once
// Bit streams over a caller's byte buffer, for network messages and replication.
// Bit k of a stream is bit k % 8 of byte k / 8; an n-bit value is stored from its least
// significant bit upward. Transfers take 1..32 bits. With the short form and more than
// 2 bits, the values 0 and 1 take two bits (1, value == 1); any other value takes a 0 bit
// and its bits. Writer and reader must use the same bit counts and forms.

#include <cstdint>
#include <cstring>

#include "ccore/cassert.h"

class cBitStream {
public:
    // The bit cursor.
    int GetOffset() const { return m_nOffset; }
    // Buffer size in bytes.
    int GetBufferSize() const { return m_nBufferSize; }

protected:
    cBitStream(uint8_t* buffer, int sizeInBytes);
    // Moves the cursor; asserts it stays within the buffer and keeps it in 0..8 * size.
    void MoveCursor(int bitOffset);

    uint8_t* m_pBuffer;
    int m_nBufferSize;
    int m_nOffset = 0;
};

// Collects the bits of the current 8 bytes in a scratch word: they reach the buffer at the
// latest when GetBuffer, GetNumBytes, IsOverflow, GetCRC or Flush is called, or the writer is
// destroyed. Bits of the buffer outside what is written keep their values; while a writer is
// in use, change the buffer's bytes around its cursor only through the writer.
class cBitStreamWriter : public cBitStream {
public:
    // A writer over size bytes; keeps a running CRC-32 when calcCRC is set.
    cBitStreamWriter(void* buffer, int sizeInBytes, bool calcCRC = false);
    // Flushes what is pending.
    ~cBitStreamWriter() { Flush(); }
    cBitStreamWriter(const cBitStreamWriter&) = delete;
    cBitStreamWriter& operator=(const cBitStreamWriter&) = delete;

    // Each Transfer/Write returns false, and writes nothing, when its bits do not fit
    // (the overflow flag then stays set; the cursor still counts the bits).
    bool TransferBool(bool value) { return PutBits(value ? 1u : 0u, 1); }
    // The low nBits of the two's-complement value; warns when they cannot hold it.
    bool TransferS(int32_t value, int nBits, bool shortForm = false);
    // The low nBits of the value; warns when they cannot hold it.
    bool TransferU(uint32_t value, int nBits, bool shortForm = false);
    bool TransferS8(int8_t value, int nBits, bool shortForm = false) {
        return TransferS(value, nBits, shortForm);
    }
    bool TransferU16(uint16_t value, int nBits, bool shortForm = false) {
        return TransferU(value, nBits, shortForm);
    }
    // 32 raw IEEE bits; with the short form 0.0 and 1.0 take two bits.
    bool TransferFloat(float value, bool shortForm = false);
    // value * 2^fracBits rounded (halves away from zero) as a signed intBits + fracBits field;
    // with the short form 0.0 is (1, 1) and 1.0 is (1, 0), anything else a 0 bit first.
    bool TransferQuantized(float value, int intBits, int fracBits, bool shortForm = false);
    // A 16-bit length with the short form (mod 65,536), then 8 bits per character; null is empty.
    bool WriteString(const char* text);
    // Aligns the cursor to a byte, then the count bytes.
    bool WriteBytes(int count, const void* bytes);
    // n raw bits from the bytes, least significant first.
    bool WriteBits(const void* bytes, int n);
    // Reserves n bits; false (setting the overflow flag once, with a warning) when they pass
    // the buffer. The cursor moves in every case.
    bool Advance(int n);

    // Bytes touched so far: (cursor + 7) / 8.
    int GetNumBytes() const {
        Flush();
        return static_cast<int>((static_cast<int64_t>(m_nOffset) + 7) / 8);
    }
    // True once a write ran past the buffer; sticky.
    bool IsOverflow() const {
        Flush();
        return m_bOverflow;
    }
    // Stores the pending bits into the buffer.
    void Flush() const {
        if (m_bDirty) FlushWindow();
    }
    // Turns the running CRC on (from the cursor on) or off.
    void EnableCRC(bool enable);
    // The running CRC after folding in the bits written since the last call.
    uint32_t GetCRC();
    uint8_t* GetBuffer() const {
        Flush();
        return m_pBuffer;
    }
    // Moves the cursor (asserting it stays within the buffer).
    void SetOffset(int bitOffset) { MoveCursor(bitOffset); }
    // Folds the CRC, then moves the cursor and the CRC mark to the offset.
    void ResetOffset(int bitOffset);
    // A flag the stream never reads: the replication layer marks written records with it.
    void SetUserFlag(bool set) { m_bUserFlag = set; }
    bool GetUserFlag() const { return m_bUserFlag; }

private:
    // Writes the n (1..32) low bits of value, which has no bits above them.
    bool PutBits(uint32_t value, int n) {
        // The fast path stays in the scratch word: no store to the buffer, so the compiler
        // keeps the writer's state in registers.
        int64_t pos = static_cast<int64_t>(m_nOffset) - m_nWindowBit;
        if (static_cast<uint64_t>(pos) > 32) {
            if (pos < 0 || pos >= 64 || (m_nWindowBit >> 3) + 12 > m_nBufferSize)
                return PutBitsSlow(value, n);
            Slide();
            pos -= 32;
        }
        uint64_t mask = ((uint64_t(2) << (n - 1)) - 1) << pos;
        m_nScratch = (m_nScratch & ~mask) | (static_cast<uint64_t>(value) << pos);
        m_bDirty = true;
        m_nOffset += n;
        return true;
    }
    // Moves the window on by 4 bytes: its first 4 go to the buffer, the 4 after it come in.
    void Slide() {
        uint8_t* at = m_pBuffer + (m_nWindowBit >> 3);
        uint32_t low = static_cast<uint32_t>(m_nScratch), next;
        std::memcpy(at, &low, 4);
        std::memcpy(&next, at + 8, 4);
        m_nScratch = (m_nScratch >> 32) | (static_cast<uint64_t>(next) << 32);
        m_nWindowBit += 32;
    }
    bool PutBitsSlow(uint32_t value, int n);
    // Writes n bits at bit c, known to lie inside the buffer.
    void StoreBits(int c, uint32_t value, int n);
    void StoreBitsDirect(int c, uint32_t value, int n);
    void FlushWindow() const;
    // Flushes and forgets the window: the buffer is then written directly.
    void DropWindow() {
        Flush();
        m_nWindowBit = WINDOW_NONE;
    }

    static constexpr int64_t WINDOW_NONE = -(int64_t(1) << 40);

    uint32_t m_nCRC = 0;
    bool m_bCalcCRC;
    bool m_bUserFlag = false;
    bool m_bOverflow = false;
    int m_nCRCMark = 0;
    // The 8 buffer bytes from bit m_nWindowBit, with the bits written since the last flush.
    uint64_t m_nScratch = 0;
    int64_t m_nWindowBit = WINDOW_NONE;
    mutable bool m_bDirty = false;
};

// Reads within its buffer only: bits past the end read as zeros and set the underrun flag.
class cBitStreamReader : public cBitStream {
public:
    cBitStreamReader(const void* buffer, int sizeInBytes);

    bool ReadBool() { return GetBits(1) != 0; }
    // nBits sign-extended (or 0/1 through the short form).
    int32_t ReadS(int nBits, bool shortForm = false);
    uint32_t ReadU(int nBits, bool shortForm = false);
    int8_t ReadS8(int nBits, bool shortForm = false) { return static_cast<int8_t>(ReadS(nBits, shortForm)); }
    uint16_t ReadU16(int nBits, bool shortForm = false) {
        return static_cast<uint16_t>(ReadU(nBits, shortForm));
    }
    float ReadFloat(bool shortForm = false);
    float ReadQuantized(int intBits, int fracBits, bool shortForm = false);
    // Reads a whole string; stores at most size - 1 characters and a terminator (nothing when
    // buffer is null or size <= 0). Returns the number of characters stored.
    int ReadString(char* buffer, int size);
    // Aligns the cursor to a byte, then copies count bytes (zeros past the end).
    void ReadBytes(int count, void* dest);
    // n raw bits into the destination bytes, least significant first; the last byte's
    // unused high bits are zero.
    void ReadBits(void* dest, int n);
    // Bytes consumed so far: (cursor + 7) / 8.
    int NumBytesRead() const { return static_cast<int>((static_cast<int64_t>(m_nOffset) + 7) / 8); }
    // Bits between the cursor and the buffer's end; 0 at or past the end. Readers check stored
    // counts against it before allocating.
    int GetBitsLeft() const {
        int64_t left = static_cast<int64_t>(m_nBufferSize) * 8 - m_nOffset;
        return left > 0 ? static_cast<int>(left) : 0;
    }
    // True once a read reached past the buffer; sticky.
    bool IsUnderrun() const { return m_bUnderrun; }
    const uint8_t* GetBuffer() const { return m_pBuffer; }
    // Moves the cursor (asserting it stays within the buffer).
    void SetOffset(int bitOffset) { MoveCursor(bitOffset); }

private:
    // The next n (1..32) bits.
    uint32_t GetBits(int n) {
        int c = m_nOffset;
        if ((c >> 3) + 8 <= m_nBufferSize) {
            uint64_t w;
            std::memcpy(&w, m_pBuffer + (c >> 3), 8);
            m_nOffset = c + n;
            return static_cast<uint32_t>(w >> (c & 7)) & (~0u >> (32 - n));
        }
        return GetBitsSlow(n);
    }
    uint32_t GetBitsSlow(int n);
    void Skip(int64_t n);

    bool m_bUnderrun = false;
};

// Bit counts outside 1..32 assert; they are clamped so both ends agree (0 transfers nothing).
int cBitStreamCheckBits(int nBits);
// Warns "BitStream::Transfer - Value out of range" (not in the Final configuration).
void cBitStreamWarnRange();

inline bool cBitStreamWriter::TransferU(uint32_t value, int nBits, bool shortForm) {
    if (nBits <= 0 || nBits > 32) nBits = cBitStreamCheckBits(nBits);
    if (nBits == 0) return true;
    uint32_t mask = ~0u >> (32 - nBits);
#if !defined(KG_FINAL)
    if (value > mask) cBitStreamWarnRange();
#endif
    if (shortForm && nBits > 2) {
        if (value <= 1) return PutBits(value ? 3u : 1u, 2);
        if (!PutBits(0, 1)) return false;
    }
    return PutBits(value & mask, nBits);
}

inline bool cBitStreamWriter::TransferS(int32_t value, int nBits, bool shortForm) {
    if (nBits <= 0 || nBits > 32) nBits = cBitStreamCheckBits(nBits);
    if (nBits == 0) return true;
#if !defined(KG_FINAL)
    if (nBits < 32) {
        int32_t limit = int32_t(1) << (nBits - 1);
        if (value < -limit || value >= limit) cBitStreamWarnRange();
    }
#endif
    if (shortForm && nBits > 2) {
        if (value == 0 || value == 1) return PutBits(value ? 3u : 1u, 2);
        if (!PutBits(0, 1)) return false;
    }
    return PutBits(static_cast<uint32_t>(value) & (~0u >> (32 - nBits)), nBits);
}

inline uint32_t cBitStreamReader::ReadU(int nBits, bool shortForm) {
    if (nBits <= 0 || nBits > 32) nBits = cBitStreamCheckBits(nBits);
    if (nBits == 0) return 0;
    if (shortForm && nBits > 2 && GetBits(1)) return GetBits(1);
    return GetBits(nBits);
}

inline int32_t cBitStreamReader::ReadS(int nBits, bool shortForm) {
    if (nBits <= 0 || nBits > 32) nBits = cBitStreamCheckBits(nBits);
    if (nBits == 0) return 0;
    if (shortForm && nBits > 2 && GetBits(1)) return static_cast<int32_t>(GetBits(1));
    uint32_t v = GetBits(nBits);
    if (nBits < 32 && (v >> (nBits - 1))) v |= ~0u << nBits;
    return static_cast<int32_t>(v);
}
