#pragma once
// Bit streams over a caller's byte buffer, for network messages and replication.
// Bit k of a stream is bit k % 8 of byte k / 8; an n-bit value is stored from its least
// significant bit upward. Transfers take 1..32 bits. With the short form and more than
// 2 bits, the values 0 and 1 take two bits (1, value == 1); any other value takes a 0 bit
// and its bits. Writer and reader must use the same bit counts and forms.

#include <bit>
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

// Writes into the caller's buffer 4 bytes at a time. The bits of the 4-byte word that holds the
// cursor wait in a scratch word (beside the word's original bytes) and reach the buffer at the
// latest when GetBuffer, GetNumBytes, IsOverflow, GetCRC or Flush is called, or the writer is
// destroyed. Bits of the buffer outside what is written keep their values; while a writer is in
// use, change the buffer's bytes from its cursor on only through the writer.
// The narrow forms, shared by the writer and its runs: as TransferS and TransferU.
template <class D>
class cBitStreamNarrowForms {
public:
    bool TransferS8(int8_t value, int nBits, bool shortForm = false) {
        return static_cast<D*>(this)->TransferS(value, nBits, shortForm);
    }
    bool TransferU16(uint16_t value, int nBits, bool shortForm = false) {
        return static_cast<D*>(this)->TransferU(value, nBits, shortForm);
    }
};

class cBitStreamWriter : public cBitStream, public cBitStreamNarrowForms<cBitStreamWriter> {
public:
    class cRun;

    // A writer over size bytes; keeps a running CRC-32 when calcCRC is set.
    cBitStreamWriter(void* buffer, int sizeInBytes, bool calcCRC = false);
    // Flushes what is pending.
    ~cBitStreamWriter() { Flush(); }
    cBitStreamWriter(const cBitStreamWriter&) = delete;
    cBitStreamWriter& operator=(const cBitStreamWriter&) = delete;

    // Each Transfer/Write returns false, and writes nothing, when its bits do not fit
    // (the overflow flag then stays set; the cursor still counts the bits).
    bool TransferBool(bool value);
    // The low nBits of the two's-complement value; warns when they cannot hold it.
    bool TransferS(int32_t value, int nBits, bool shortForm = false);
    // The low nBits of the value; warns when they cannot hold it.
    bool TransferU(uint32_t value, int nBits, bool shortForm = false);
    // 32 raw IEEE bits; with the short form 0.0 and 1.0 take two bits.
    bool TransferFloat(float value, bool shortForm = false);
    // value * 2^fracBits rounded (halves away from zero) as a signed intBits + fracBits field;
    // with the short form 0.0 is (1, 1) and 1.0 is (1, 0), anything else a 0 bit first.
    bool TransferQuantized(float value, int intBits, int fracBits, bool shortForm = false);
    // A 16-bit length with the short form (mod 65,536), then 8 bits per character; null is empty.
    bool WriteString(const char* text);
    // A 16-bit length with the short form (0 for null; at most 65,535 characters are sent), then
    // 16 bits per character without it.
    bool TransferWideString(const char16_t* text);
    // count values, each as TransferQuantized; false when the stream overflowed.
    bool TransferQuantizedArray(int count, const float* values, int intBits, int fracBits,
                                bool shortForm = false);
    // Aligns the cursor to a byte, then the count bytes.
    bool WriteBytes(int count, const void* bytes);
    // n raw bits from the bytes, least significant first.
    bool WriteBits(const void* bytes, int n);
    // Reserves n bits; false (setting the overflow flag once, with a warning) when they pass
    // the buffer. The cursor moves in every case.
    bool Advance(int n);
    // Before the first write: the buffer's bytes count as zeros, whatever they hold. The writer
    // zeroes each part of the buffer just before it first uses it (a little ahead of the cursor),
    // so a caller that wants a zero-filled result need not clear the whole buffer first; the bytes
    // past GetClearedBytes are left as they were. Every write gives the bits it would give over a
    // zeroed buffer.
    void ClearAhead();
    // The bytes from the start that the writer has zeroed or written (the whole buffer without
    // ClearAhead).
    int GetClearedBytes() const { return m_nClearedTo; }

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
        if (m_bDirty) FlushWord();
    }
    // Turns the running CRC on (from the cursor on) or off.
    void EnableCRC(bool enable);
    bool IsCRCEnabled() const { return m_bCalcCRC; }
    // The running CRC after folding in the bits written since the last call.
    uint32_t GetCRC();
    // What the running CRC holds: a caller that takes a checksum of its own over part of the
    // stream saves it, starts a fresh one and puts it back afterwards, so that the parts a writer
    // switches off (EnableCRC) stay out of that checksum too.
    struct cCRCState {
        uint32_t m_nCRC;
        int m_nMark;
        bool m_bOn;
    };
    // The state after folding in the bits so far.
    cCRCState SaveCRC();
    void RestoreCRC(const cCRCState& state);
    // Turns the running CRC on from the cursor, starting from the value seed.
    void StartCRC(uint32_t seed);
    uint8_t* GetBuffer() const {
        Flush();
        return m_pBuffer;
    }
    // Moves the cursor (asserting it stays within the buffer).
    void SetOffset(int bitOffset);
    // Folds the CRC, then moves the cursor and the CRC mark to the offset.
    void ResetOffset(int bitOffset);
    // A flag the stream never reads: the replication layer marks written records with it.
    void SetUserFlag(bool set) { m_bUserFlag = set; }
    bool GetUserFlag() const { return m_bUserFlag; }

private:
    // Bytes from the scratch word's first for the fast path: the word it stores and the one after.
    static constexpr int FAST_BYTES = 8;

    // Makes the scratch word at the cursor when the fast path can take it from there; false (no
    // word) within the buffer's last 7 bytes. The pending bits are flushed.
    bool OpenWord();
    // Where n bits go when the fast path cannot take them (no scratch word, or the buffer's last
    // 7 bytes); false on overflow.
    bool PutBitsSlow(uint32_t value, int n);
    // The cursor moved on by n bits, the overflow checked (Advance without the clearing).
    bool MoveOn(int n);
    // With ClearAhead, zeroes the bytes from the cleared end up to end (and a little further).
    void ClearTo(int64_t end);
    // n bits at the cursor, known to fit; moves the cursor.
    void StoreBitsDirect(uint32_t value, int n);
    // Stores the scratch word's bits over the word's original bytes.
    void FlushWord() const;
    // Flushes and forgets the scratch word after the cursor moved: the slow path makes a new one.
    void DropWord() {
        Flush();
        m_pWordAt = m_pBuffer;
        m_nWordBits = 0;
        m_nLastFast = 0;
    }

    uint32_t m_nCRC = 0;
    bool m_bCalcCRC;
    bool m_bUserFlag = false;
    bool m_bOverflow = false;
    mutable bool m_bDirty = false;
    int m_nCRCMark = 0;
    // The bytes before this are zeroed or written; with ClearAhead the rest are zeroed on first use.
    int m_nClearedTo;
    // With a scratch word, the cursor is bit m_nWordBits (0..31) of the 4 bytes at m_pWordAt. The
    // two are kept apart for the reason given at cRun's fields.
    uint8_t* m_pWordAt;
    uint32_t m_nWordOriginal = 0;  // the word's bytes as they were before it was written
    uint64_t m_nScratch = 0;       // the bits written below the cursor in that word, zeros above
    int m_nWordBits = 0;
    // Address of the last word the fast path takes; 0 while there is no scratch word.
    uintptr_t m_nLastFast = 0;
};

// A run of fields written with the writer's cursor and scratch word held in the run itself, a local
// the compiler keeps in registers, and with no branch that depends on the values: each field is
// one merge, one store and one load of bytes no field has stored yet. Made on the stack over a
// writer, it hands its cursor back when it ends (or at End). While a run is open, write through the
// run only. Writes, results and bits are those of the writer's own Transfer calls.
class cBitStreamWriter::cRun : public cBitStreamNarrowForms<cRun> {
public:
    explicit cRun(cBitStreamWriter& writer) : m_writer(writer) { Take(); }
    ~cRun() { End(); }
    cRun(const cRun&) = delete;
    cRun& operator=(const cRun&) = delete;

    bool TransferBool(bool value) { return PutBits(value ? 1u : 0u, 1); }
    bool TransferS(int32_t value, int nBits, bool shortForm = false);
    bool TransferU(uint32_t value, int nBits, bool shortForm = false);
    bool TransferFloat(float value, bool shortForm = false);
    bool TransferQuantized(float value, int intBits, int fracBits, bool shortForm = false);
    // count values, each as TransferFloat.
    bool TransferFloats(const float* values, int count, bool shortForm = false);
    // The values next(value) gives until it returns false, each as TransferFloat: a walk over
    // objects writes their values as an array is written.
    template <class N>
    bool TransferFloatsFrom(N next, bool shortForm = false);
    // n raw bits from the bytes, least significant first: the writer's WriteBits, except that a
    // part past the buffer's end overflows field by field.
    bool WriteBits(const void* bytes, int n);
    // The run's cursor.
    int GetOffset() const {
        return m_nLastFast ? static_cast<int>(m_pAt - m_pBuffer) * 8 + m_nCount : m_writer.m_nOffset;
    }
    // Hands the cursor and the pending bits back to the writer; the run may go on afterwards.
    void End() { Give(); }

private:
    friend class cBitStreamWriter;

    // Writes the n (1..32) low bits of value, which has no bits above them.
    bool PutBits(uint32_t value, int n) {
        if (reinterpret_cast<uintptr_t>(m_pAt) > m_nLastFast) return PutBitsSlow(value, n);
        uint64_t bits = m_nScratch | (static_cast<uint64_t>(value) << m_nCount);
        int count = m_nCount + n;
        uint32_t low = static_cast<uint32_t>(bits), next;
        std::memcpy(m_pAt, &low, 4);       // above the cursor this clears bytes the flush puts back
        std::memcpy(&next, m_pAt + 4, 4);  // never stored yet: the next word's original
        uint32_t full = static_cast<uint32_t>(count) >> 5;  // 1 when the word is complete
        // Which fields complete a word depends on the widths: a masked select, which the compiler
        // keeps free of a branch (a conditional form becomes a mispredicted jump).
        const uint32_t take = 0u - full;
        m_nWordOriginal = (next & take) | (m_nWordOriginal & ~take);
        m_nScratch = bits >> (full << 5);
        m_pAt += full << 2;
        m_nCount = count & 31;
        return true;
    }
    // The 12 bytes from at lie within the fast path's bytes (an array field stores up to two words).
    bool HasWideRoom(const uint8_t* at) const { return reinterpret_cast<uintptr_t>(at) + 4 <= m_nLastFast; }
    // A float's field as one value of up to 33 bits (a short form's 0 bit and the value merged),
    // picked with selects: which form a value takes is not for a branch to guess.
    static uint64_t FloatField(float value, bool shortForm, int& n) {
        const uint32_t raw = std::bit_cast<uint32_t>(value);
        if (!shortForm) {
            n = 32;
            return raw;
        }
        // 1.0 and either zero by their bits, in two integer compares: the same as comparing the
        // values in the default floating-point mode, which keeps denormals.
        const uint32_t one = raw == 0x3F800000u;
        const uint32_t small = one | ((raw << 1) == 0);
        const uint64_t keep = 0ull - small;
        n = 33 - 31 * static_cast<int>(small);
        return ((static_cast<uint64_t>(raw) << 1) & ~keep) | ((1u + 2u * one) & keep);
    }
    // Puts the fields field(bits, n) gives (n up to 33 bits) until it returns false, with the
    // run's state in locals, which the compiler keeps in registers (the run's own fields go
    // through memory around its calls), while the fast path has room: field is called only when
    // there is room for what it gives.
    template <class F>
    void PutFastWhile(F field);
    // Puts fields 0..count - 1 of field(i, n) the same way; the number put. (A loop of its own:
    // through PutFastWhile the count's test costs a register and the array loops slow down.)
    template <class F>
    int PutFast(int count, F field);
    // The scratch's low word into the buffer; the cursor moves to the next word.
    static void StoreWord(uint8_t*& at, uint64_t& scratch, int& bits) {
        const uint32_t word = static_cast<uint32_t>(scratch);
        std::memcpy(at, &word, 4);
        at += 4;
        scratch >>= 32;
        bits -= 32;
    }
    bool PutBitsSlow(uint32_t value, int n) {
        Give();
        bool ok = m_writer.PutBitsSlow(value, n);
        Take();
        return ok;
    }
    void Take() {
        m_pBuffer = m_writer.m_pBuffer;
        m_pAt = m_writer.m_pWordAt;
        m_nLastFast = m_writer.m_nLastFast;
        m_nCount = m_writer.m_nWordBits;
        m_nScratch = m_writer.m_nScratch;
        m_nWordOriginal = m_writer.m_nWordOriginal;
    }
    void Give() {
        if (!m_nLastFast) return;  // the slow path left the writer as it is
        m_writer.m_nOffset = static_cast<int>(m_pAt - m_pBuffer) * 8 + m_nCount;
        m_writer.m_pWordAt = m_pAt;
        m_writer.m_nWordBits = m_nCount;
        m_writer.m_nScratch = m_nScratch;
        m_writer.m_nWordOriginal = m_nWordOriginal;
        m_writer.m_bDirty = true;
    }

    // Cursor and bit count are kept apart: side by side the compiler may pack them into one vector
    // register, which puts register moves on every field's path.
    cBitStreamWriter& m_writer;
    uint8_t* m_pBuffer;
    uint8_t* m_pAt;  // the word that holds the cursor
    uint32_t m_nWordOriginal;
    uint64_t m_nScratch;
    int m_nCount;           // bits of that word written, 0..31
    uintptr_t m_nLastFast;  // address of the last word the fast path takes; 0 for none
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
    // Reads a whole wide string; stores at most capacity - 1 characters and a terminator (nothing
    // when buffer is null or capacity <= 0), the others are read and dropped. Returns the number
    // of characters stored.
    int ReadWideString(char16_t* buffer, int capacity);
    // count values, each as ReadQuantized.
    void ReadQuantizedArray(int count, float* values, int intBits, int fracBits, bool shortForm = false);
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
        int c = m_nOffset, at = c >> 3, last = m_nBufferSize - 8;
        // Bits inside a buffer of 8 bytes or more come from the 8 bytes at the cursor's byte, or in
        // the last 8 bytes from the buffer's last word shifted so the cursor's byte comes first (a
        // message body of 10-12 bytes reads most of its fields there).
        if (last >= 0 && static_cast<int64_t>(c) + n <= static_cast<int64_t>(m_nBufferSize) * 8) {
            int from = at < last ? at : last;
            uint64_t w;
            std::memcpy(&w, m_pBuffer + from, 8);
            w >>= 8 * (at - from);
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

// 2^e for e in -31..31, exact: a power of two scales a double without rounding, as ldexp does.
inline double cBitStreamPow2(int e) { return std::bit_cast<double>(static_cast<uint64_t>(1023 + e) << 52); }

// value * 2^fracBits rounded, halves away from zero (fracBits 0..31), clamped to the 32-bit range
// (NaN gives 0). Inside 2^40 the integer part and the fraction are exact, so this is std::round
// without the library call; inline, as every quantized field of a message takes it.
inline int32_t cBitStreamQuantize(float value, int fracBits) {
    double v =
        static_cast<double>(value) * cBitStreamPow2(fracBits < 0 ? 0 : (fracBits > 31 ? 31 : fracBits));
    if (!(v == v)) return 0;
    constexpr double LIMIT = 1099511627776.0;  // 2^40
    if (v <= -LIMIT) return INT32_MIN;
    if (v >= LIMIT) return INT32_MAX;
    int64_t i = static_cast<int64_t>(v);
    double fraction = v - static_cast<double>(i);
    i += static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
    return static_cast<int32_t>(i < INT32_MIN ? INT32_MIN : (i > INT32_MAX ? INT32_MAX : i));
}

inline bool cBitStreamWriter::cRun::TransferU(uint32_t value, int nBits, bool shortForm) {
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

inline bool cBitStreamWriter::cRun::TransferS(int32_t value, int nBits, bool shortForm) {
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

inline bool cBitStreamWriter::cRun::TransferFloat(float value, bool shortForm) {
    if (shortForm) {
        if (value == 0.0f || value == 1.0f) return PutBits(value == 1.0f ? 3u : 1u, 2);
        if (!PutBits(0, 1)) return false;
    }
    return PutBits(std::bit_cast<uint32_t>(value), 32);
}

inline bool cBitStreamWriter::cRun::TransferQuantized(float value, int intBits, int fracBits,
                                                      bool shortForm) {
    fracBits = fracBits < 0 ? 0 : (fracBits > 31 ? 31 : fracBits);
    int32_t q = cBitStreamQuantize(value, fracBits);
    if (shortForm) {
        // Here the second bit is set for 0.0, the reverse of the integer short form.
        if (q == 0 || q == (int32_t(1) << fracBits)) return PutBits(q == 0 ? 3u : 1u, 2);
        if (!PutBits(0, 1)) return false;
    }
    return TransferS(q, intBits + fracBits);
}

// Only completed words are stored, so the words after the cursor's keep their bytes until the
// end, where the new cursor word's original is read. Within one array the widths mostly repeat,
// so here the branch on a completed word is well predicted, and cheaper than the selects.
template <class F>
void cBitStreamWriter::cRun::PutFastWhile(F field) {
    uint8_t* const start = m_pAt;
    uint8_t* at = start;
    uint64_t scratch = m_nScratch;
    int bits = m_nCount;
    while (HasWideRoom(at)) {
        int n = 0;
        uint64_t value = 0;
        if (!field(value, n)) break;
        scratch |= value << bits;  // bits <= 31 and n <= 33: within 64 bits
        bits += n;
        // At most two words (a 33-bit field after 31 bits); two plain tests keep the count's
        // chain at an add and a subtract, where a loop would make a word count of it.
        if (bits >= 32) {
            StoreWord(at, scratch, bits);
            if (bits >= 32) StoreWord(at, scratch, bits);
        }
    }
    if (at != start) std::memcpy(&m_nWordOriginal, at, 4);
    m_pAt = at;
    m_nScratch = scratch;
    m_nCount = bits;
}

template <class F>
int cBitStreamWriter::cRun::PutFast(int count, F field) {
    uint8_t* const start = m_pAt;
    uint8_t* at = start;
    uint64_t scratch = m_nScratch;
    int bits = m_nCount;
    int i = 0;
    for (; i < count && HasWideRoom(at); ++i) {
        int n = 0;
        scratch |= field(i, n) << bits;
        bits += n;
        if (bits >= 32) {
            StoreWord(at, scratch, bits);
            if (bits >= 32) StoreWord(at, scratch, bits);
        }
    }
    if (at != start) std::memcpy(&m_nWordOriginal, at, 4);
    m_pAt = at;
    m_nScratch = scratch;
    m_nCount = bits;
    return i;
}

template <class N>
bool cBitStreamWriter::cRun::TransferFloatsFrom(N next, bool shortForm) {
    float value = 0.0f;
    bool more = true, ok = true;
    for (;;) {
        PutFastWhile([&](uint64_t& bits, int& n) {
            more = next(value);
            if (more) bits = FloatField(value, shortForm, n);
            return more;
        });
        // Past the fast path's room, one field the slow way, which makes the room again while the
        // buffer goes on.
        if (!more || !(more = next(value))) return ok;
        ok = TransferFloat(value, shortForm) && ok;
    }
}

// The writer's own transfers are runs of one field.
inline bool cBitStreamWriter::TransferBool(bool value) {
    // A 0 that does not complete the scratch word changes none of its bits (they are zeros above
    // the cursor): the cursor moves, and the next store or flush puts the word down.
    if (!value && reinterpret_cast<uintptr_t>(m_pWordAt) <= m_nLastFast && m_nWordBits < 31) {
        ++m_nWordBits;
        ++m_nOffset;
        m_bDirty = true;
        return true;
    }
    return cRun(*this).TransferBool(value);
}
inline bool cBitStreamWriter::TransferU(uint32_t value, int nBits, bool shortForm) {
    return cRun(*this).TransferU(value, nBits, shortForm);
}
inline bool cBitStreamWriter::TransferS(int32_t value, int nBits, bool shortForm) {
    return cRun(*this).TransferS(value, nBits, shortForm);
}
inline bool cBitStreamWriter::TransferFloat(float value, bool shortForm) {
    return cRun(*this).TransferFloat(value, shortForm);
}
inline bool cBitStreamWriter::TransferQuantized(float value, int intBits, int fracBits, bool shortForm) {
    return cRun(*this).TransferQuantized(value, intBits, fracBits, shortForm);
}

inline float cBitStreamReader::ReadQuantized(int intBits, int fracBits, bool shortForm) {
    fracBits = fracBits < 0 ? 0 : (fracBits > 31 ? 31 : fracBits);
    if (shortForm && GetBits(1)) return GetBits(1) ? 0.0f : 1.0f;
    return static_cast<float>(static_cast<double>(ReadS(intBits + fracBits)) * cBitStreamPow2(-fracBits));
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
