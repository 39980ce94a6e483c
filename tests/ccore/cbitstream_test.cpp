/*
 * Checks the bit stream's writer, its runs and its reader, mostly by comparing them with something
 * simpler: layouts worked out by hand, a bit-at-a-time writer or the standard library's rounding.
 * Fields are packed from the lowest bit of the first byte upwards with no marks between them, so a
 * reader must ask for the same widths and forms in the order they were written. A run takes over
 * the writer's cursor for a stretch and has to end before the writer is used again. The random
 * tests use fixed seeds, so a failing round comes back on the next run. Strings and GUIDs carried
 * over the stream are checked at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/ccrc32.h"
#include "ccore/cfixedstring.h"
#include "ccore/cguid.h"
#include "common/logcapture.h"

namespace {

const char RANGE_WARNING[] = "BitStream::Transfer - Value out of range";

// One writer over a zeroed buffer; what it wrote as bits and the first bytes.
struct cWritten {
    int bits;
    std::vector<uint8_t> bytes;
    bool warned;
};

// The log capture stands before the writer so that it sees the warnings. The cursor is copied
// while the writer lives, the bytes only after it is gone.
template <typename F>
cWritten Write(F write, int size = 16) {
    cLogCapture log;
    std::vector<uint8_t> buffer(size, 0);
    int bits = 0;
    {
        cBitStreamWriter w(buffer.data(), size);
        write(w);
        bits = w.GetOffset();
    }  // the writer's end flushes its bits
    return {bits, buffer, log.Contains(RANGE_WARNING)};
}

// In the short form a first bit of 1 says the value is 0 or 1 and the second bit says which:
// U(1,16) gives 0x3, while U(2,16) gives a 0 and 16 value bits, 17 in all. A field of two bits
// ignores the form, as nothing would be saved. Quantized values use the second bit the other way
// round: 1.0 gives 0x1 and 0.0 gives 0x3, whereas a short float 1.0 gives 0x3.
TEST(BitStream, WrittenLayouts) {
    struct Case {
        const char* what;
        cWritten got;
        int bits;
        uint32_t low;  // the first bits written, as a little-endian value
        bool warned;
    };
    // Masks off what lies past the cursor. From 32 bits on the value is returned whole, because
    // shifting 1u by 32 is undefined; a 33-bit layout therefore has its last bit left out of the
    // comparison.
    auto low = [](const cWritten& w) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(w.bytes[i]) << (8 * i);
        return w.bits >= 32 ? v : v & ((1u << w.bits) - 1);
    };
    // U(5,3) fills bits 0 to 2 with 101 and the bool adds bit 3, which makes 0x0D. Values out of
    // range warn and keep their low bits: -9 ends in 0111, so four bits hold 0x7. Quantized 0.5
    // with 4 fraction bits is 0.5 * 16 = 8. A string is its length as a short 16-bit field and
    // then its characters, so "ab" takes 17 + 16 = 33 bits and the top bit of 'b' falls outside
    // the 32 compared. WriteBytes first moves to the next whole byte, so 0x12 starts at bit 8.
    std::vector<Case> cases = {
        {"U(5,3)+bool", Write([](auto& w) { w.TransferU(5, 3), w.TransferBool(true); }), 4, 0x0D, false},
        {"S(-1,4)", Write([](auto& w) { w.TransferS(-1, 4); }), 4, 0xF, false},
        {"S(-8,4)", Write([](auto& w) { w.TransferS(-8, 4); }), 4, 0x8, false},
        {"S(7,4)", Write([](auto& w) { w.TransferS(7, 4); }), 4, 0x7, false},
        {"S(8,4)", Write([](auto& w) { w.TransferS(8, 4); }), 4, 0x8, true},
        {"S(-9,4)", Write([](auto& w) { w.TransferS(-9, 4); }), 4, 0x7, true},
        {"U(8,3)", Write([](auto& w) { w.TransferU(8, 3); }), 3, 0x0, true},
        {"U(max,32)", Write([](auto& w) { w.TransferU(0xFFFFFFFFu, 32); }), 32, 0xFFFFFFFFu, false},
        {"S(min,32)", Write([](auto& w) { w.TransferS(INT32_MIN, 32); }), 32, 0x80000000u, false},
        {"short U(1,16)", Write([](auto& w) { w.TransferU(1, 16, true); }), 2, 0x3, false},
        {"short U(0,16)", Write([](auto& w) { w.TransferU(0, 16, true); }), 2, 0x1, false},
        {"short U(2,16)", Write([](auto& w) { w.TransferU(2, 16, true); }), 17, 0x2 << 1, false},
        {"short U(0,2)", Write([](auto& w) { w.TransferU(0, 2, true); }), 2, 0x0, false},
        {"short S(-1,8)", Write([](auto& w) { w.TransferS(-1, 8, true); }), 9, 0xFF << 1, false},
        {"S8/U16", Write([](auto& w) { w.TransferS8(-2, 8), w.TransferU16(0xABCD, 16); }), 24, 0xABCDFE,
         false},
        {"quantized 0.5", Write([](auto& w) { w.TransferQuantized(0.5f, 2, 4); }), 6, 8, false},
        {"quantized short 1.0", Write([](auto& w) { w.TransferQuantized(1.0f, 2, 4, true); }), 2, 0x1, false},
        {"quantized short 0.0", Write([](auto& w) { w.TransferQuantized(0.0f, 2, 4, true); }), 2, 0x3, false},
        {"quantized short 0.5", Write([](auto& w) { w.TransferQuantized(0.5f, 2, 4, true); }), 7, 8 << 1,
         false},
        {"float short 1.0", Write([](auto& w) { w.TransferFloat(1.0f, true); }), 2, 0x3, false},
        {"float short 2.0", Write([](auto& w) { w.TransferFloat(2.0f, true); }), 33, 0x40000000u << 1, false},
        {"float 1.0", Write([](auto& w) { w.TransferFloat(1.0f); }), 32, 0x3F800000u, false},
        {"empty string", Write([](auto& w) { w.WriteString(""); }), 2, 0x1, false},
        {"null string", Write([](auto& w) { w.WriteString(nullptr); }), 2, 0x1, false},
        {"string ab", Write([](auto& w) { w.WriteString("ab"); }), 33,
         (2u << 1) | (uint32_t('a') << 17) | (uint32_t('b' & 0x7F) << 25), false},
        {"bytes align", Write([](auto& w) { w.TransferBool(true), w.WriteBytes(2, "\x12\x34"); }), 24,
         0x341201, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.bits, c.bits) << c.what;
        EXPECT_EQ(low(c.got), c.low) << c.what;
        EXPECT_EQ(c.got.warned, c.warned) << c.what;
    }
}

TEST(BitStream, ValuesReadBackAsWritten) {
    uint8_t buffer[64] = {};
    cBitStreamWriter w(buffer, sizeof(buffer));
    w.TransferS(-1, 4);
    w.TransferS(-8, 4);
    w.TransferU(1, 16, true);
    w.TransferU(2, 16, true);
    w.TransferS(0, 5, true);
    w.TransferS(-3, 5, true);
    w.TransferQuantized(0.5f, 2, 4);
    w.TransferQuantized(1.0f, 2, 4, true);
    w.TransferQuantized(0.0f, 2, 4, true);
    // -1.25 * 16 is -20, which fits the six signed bits (-32 to 31), so the value comes back
    // exactly.
    w.TransferQuantized(-1.25f, 2, 4, true);
    w.TransferQuantized(0.03125f, 2, 4);  // a half step: away from zero
    w.TransferQuantized(-0.03125f, 2, 4);
    // Negative zero equals 0.0 and takes the short form, which has no room for a sign; it reads
    // back as plain zero.
    w.TransferFloat(-0.0f, true);
    w.TransferFloat(3.5f, true);
    w.TransferS8(-100, 8);
    w.TransferU16(60000, 16);
    w.WriteString("hello");
    ASSERT_FALSE(w.IsOverflow());

    cBitStreamReader r(buffer, w.GetNumBytes());
    EXPECT_EQ(r.ReadS(4), -1);
    EXPECT_EQ(r.ReadS(4), -8);
    EXPECT_EQ(r.ReadU(16, true), 1u);
    EXPECT_EQ(r.ReadU(16, true), 2u);
    EXPECT_EQ(r.ReadS(5, true), 0);
    EXPECT_EQ(r.ReadS(5, true), -3);
    EXPECT_EQ(r.ReadQuantized(2, 4), 0.5f);
    EXPECT_EQ(r.ReadQuantized(2, 4, true), 1.0f);
    EXPECT_EQ(r.ReadQuantized(2, 4, true), 0.0f);
    EXPECT_EQ(r.ReadQuantized(2, 4, true), -1.25f);
    // 0.03125 * 16 is 0.5, which rounds to 1, and 1 / 16 is 0.0625.
    EXPECT_EQ(r.ReadQuantized(2, 4), 0.0625f);
    EXPECT_EQ(r.ReadQuantized(2, 4), -0.0625f);
    float zero = r.ReadFloat(true);
    EXPECT_EQ(zero, 0.0f);
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_EQ(r.ReadFloat(true), 3.5f);
    EXPECT_EQ(r.ReadS8(8), -100);
    EXPECT_EQ(r.ReadU16(16), 60000);
    char text[16];
    EXPECT_EQ(r.ReadString(text, sizeof(text)), 5);
    EXPECT_STREQ(text, "hello");
    // Equal cursors show that the reader used up the same number of bits, which equal values alone
    // would not prove.
    EXPECT_EQ(r.GetOffset(), w.GetOffset());
    EXPECT_EQ(r.NumBytesRead(), w.GetNumBytes());
    EXPECT_FALSE(r.IsUnderrun());
}

TEST(BitStream, OverflowIsStickyAndWarnsOnce) {
    cLogCapture log;
    // The writer is told of one byte only; the second, 0xEE, stands guard behind it.
    uint8_t buffer[2] = {0, 0xEE};
    cBitStreamWriter w(buffer, 1);
    EXPECT_TRUE(w.TransferU(0, 8));
    EXPECT_FALSE(w.TransferBool(true));
    EXPECT_TRUE(w.IsOverflow());
    // The cursor moves on although the bit was not stored: 9 bits round up to 2 bytes. A caller
    // can thus see that more room was needed.
    EXPECT_EQ(w.GetNumBytes(), 2);
    EXPECT_FALSE(w.TransferU(3, 20));
    EXPECT_FALSE(w.WriteBytes(4, "abcd"));
    EXPECT_FALSE(w.WriteString("x"));
    w.SetOffset(0);  // the overflow stays: nothing more is written
    EXPECT_FALSE(w.TransferBool(true));
    // Five calls failed, but only the first of them may warn.
    EXPECT_EQ(log.Count("BitStream: Buffer overflow."), 1);
    EXPECT_TRUE(log.Contains("BitStream: Buffer overflow.", LOG_WARNING));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0xEE);
}

TEST(BitStream, RunsWriteWhatTheWriterWritesAndOverflowLikeIt) {
    // Every transfer once through the writer and once through a run, over buffers of 0xA5.
    auto fields = [](auto& w) {
        bool ok = true;
        // Each transfer stands before "&& ok", so it is still made after an earlier one has
        // failed; with the order turned round the cursors would stop early. The shift by i % 32
        // leaves just the 32 - i % 32 bits that the field holds.
        for (int i = 0; i < 40; ++i) {
            ok = w.TransferU(static_cast<uint32_t>(i * 2654435761u) >> (i % 32), 32 - i % 32) && ok;
            ok = w.TransferS(-i, 7, true) && ok;
            ok = w.TransferBool(i & 1) && ok;
            ok = w.TransferFloat(i % 3 ? 0.25f * i : 1.0f, true) && ok;
            ok = w.TransferQuantized(0.125f * i, 4, 3, true) && ok;
        }
        return ok;
    };
    for (int size : {400, 100, 7}) {  // room for all, overflow midway, never a fast word
        cLogCapture log;
        // Four bytes more than the writers are told of, so the comparison of the whole vectors
        // also covers writes past the end.
        std::vector<uint8_t> plain(size + 4, 0xA5), viaRun(size + 4, 0xA5);
        cBitStreamWriter a(plain.data(), size), b(viaRun.data(), size);
        bool okA = fields(a), okB;
        {
            // The run's end hands its cursor and overflow state back to the writer, so b is asked
            // only after this scope.
            cBitStreamWriter::cRun run(b);
            okB = fields(run);
            EXPECT_EQ(run.GetOffset(), a.GetOffset()) << size;
        }
        EXPECT_EQ(okA, okB) << size;
        EXPECT_EQ(b.GetOffset(), a.GetOffset()) << size;
        EXPECT_EQ(b.IsOverflow(), a.IsOverflow()) << size;
        EXPECT_EQ(b.GetNumBytes(), a.GetNumBytes()) << size;
        EXPECT_EQ(viaRun, plain) << size;  // the bytes past the buffer were never touched either
        // Two warnings, one from each writer; a run must not add one of its own.
        EXPECT_EQ(log.Count("BitStream: Buffer overflow."), size == 400 ? 0 : 2) << size;
    }
}

TEST(BitStream, WritesKeepTheBitsAroundThem) {
    uint8_t buffer[32];
    std::memset(buffer, 0xFF, sizeof(buffer));
    cBitStreamWriter w(buffer, sizeof(buffer));
    w.SetOffset(2);
    w.TransferU(0, 3);
    w.Flush();
    // Bits 2 to 4 were cleared: 0xFF without 0x1C is 0xE3.
    EXPECT_EQ(buffer[0], 0xE3);
    // Reserve a field, write past it, then fill it in.
    w.SetOffset(8);
    int field = w.GetOffset();
    // The field takes bits 8 to 19 and the 5 goes into bits 20 to 23. Filling the field in later
    // must leave that 5 and the ones after it alone.
    w.Advance(12);
    w.TransferU(0x5, 4);
    w.SetOffset(field);
    w.TransferU(0xABC, 12);
    cBitStreamReader r(w.GetBuffer(), sizeof(buffer));
    r.SetOffset(8);
    EXPECT_EQ(r.ReadU(12), 0xABCu);
    EXPECT_EQ(r.ReadU(4), 0x5u);
    EXPECT_EQ(r.ReadU(8), 0xFFu);
    EXPECT_EQ(buffer[31], 0xFF);
}

TEST(BitStream, StringsAreCutToTheBuffer) {
    uint8_t buffer[64] = {};
    cBitStreamWriter w(buffer, sizeof(buffer));
    w.WriteString("0123456789");
    w.WriteString("abc");
    w.WriteString("xyz");
    w.WriteString("skip");
    w.WriteString("end");
    cBitStreamReader r(buffer, w.GetNumBytes());
    char text[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(r.ReadString(text, 4), 3);
    EXPECT_STREQ(text, "012");
    // Ten characters are used up although only three fit: 17 bits of length and 80 of text.
    // Otherwise the next read would start inside this string.
    EXPECT_EQ(r.GetOffset(), 17 + 80);
    char untouched[2] = {'?', '?'};
    // With no room, or no buffer at all, nothing is stored and 0 is returned, but the string is
    // still passed over. Three such reads skip "abc", "xyz" and "skip", so the last one finds
    // "end".
    EXPECT_EQ(r.ReadString(untouched, 0), 0);
    EXPECT_EQ(r.ReadString(untouched, -3), 0);
    EXPECT_EQ(untouched[0], '?');
    EXPECT_EQ(r.ReadString(nullptr, 10), 0);
    EXPECT_EQ(r.ReadString(text, 4), 3);
    EXPECT_STREQ(text, "end");
    EXPECT_FALSE(r.IsUnderrun());
}

TEST(BitStream, ReaderStaysInsideItsBuffer) {
    // Exactly three bytes on the heap: any read beyond them is caught by the sanitizer.
    auto bytes = std::make_unique<uint8_t[]>(3);
    bytes[0] = 0x12, bytes[1] = 0x34, bytes[2] = 0x56;
    cBitStreamReader r(bytes.get(), 3);
    EXPECT_EQ(r.ReadU(4), 0x2u);
    // The bytes form 0x563412; past the first four bits 0x56341 is left, and the missing 12 high
    // bits read as zero.
    EXPECT_EQ(r.ReadU(32), 0x56341u);  // 20 bits left, zeros after them
    EXPECT_TRUE(r.IsUnderrun());
    EXPECT_EQ(r.ReadU(32), 0u);
    EXPECT_FALSE(r.ReadBool());
    // The cursor goes on past the end, so the count of bytes read can exceed the buffer's size.
    EXPECT_GT(r.NumBytesRead(), 3);

    cBitStreamReader bytesPast(bytes.get(), 3);
    uint8_t out[8];
    std::memset(out, 0xCC, sizeof(out));
    // One bit is read so that ReadBytes has to move up to the second byte; two real bytes remain
    // for the eight asked for, and the rest must be zeroed rather than left at 0xCC.
    bytesPast.ReadBool();
    bytesPast.ReadBytes(8, out);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x56);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(out[i], 0);
    EXPECT_TRUE(bytesPast.IsUnderrun());

    // A hostile length: the string is consumed as zeros and cut to the buffer.
    const uint8_t hostile[2] = {0xFE, 0xFF};  // short-form bit 0, then length 0x7FFF
    auto copy = std::make_unique<uint8_t[]>(2);
    std::memcpy(copy.get(), hostile, 2);
    cBitStreamReader s(copy.get(), 2);
    char text[8];
    // 7 is the room in the buffer less the terminator. The characters were all read as zeros, so
    // the text itself is empty.
    EXPECT_EQ(s.ReadString(text, sizeof(text)), 7);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(s.IsUnderrun());

    // A null buffer counts as empty whatever size comes with it.
    cBitStreamReader empty(nullptr, 10);
    EXPECT_EQ(empty.ReadU(8), 0u);
    EXPECT_TRUE(empty.IsUnderrun());
    uint8_t bits[5];
    cBitStreamReader r2(bytes.get(), 3);
    // 36 bits fill four bytes and half of a fifth, of which 24 bits exist.
    r2.ReadBits(bits, 36);
    EXPECT_EQ(bits[0], 0x12);
    EXPECT_EQ(bits[2], 0x56);
    EXPECT_EQ(bits[4], 0);
    EXPECT_TRUE(r2.IsUnderrun());
}

// GetCRC folds in the bits written since the last fold, so calling it midway closes a range at
// that bit. The checksum of the bits 0 to 13 carried on from 13 is not that of one range, so two
// sides that compare checksums must ask for them at the same cursors.
TEST(BitStream, CrcDependsOnHowTheRangeIsSplit) {
    uint8_t a[64] = {}, b[64] = {};
    cBitStreamWriter once(a, sizeof(a), true), split(b, sizeof(b), true);
    for (cBitStreamWriter* w : {&once, &split}) {
        w->TransferU(0x1234, 13);
        if (w == &split) w->GetCRC();
        w->TransferU(0xABCDEF, 27);
        w->WriteString("crc");
        w->Flush();
    }
    // The bytes have to be equal first, so that the different checksums can come only from the
    // split.
    ASSERT_EQ(std::memcmp(a, b, sizeof(a)), 0);
    int end = once.GetOffset();
    EXPECT_EQ(once.GetCRC(), cCrc32Bits(a, 0, end, 0));
    EXPECT_EQ(split.GetCRC(), cCrc32Bits(a, 13, end, cCrc32Bits(a, 0, 13, 0)));
    EXPECT_NE(once.GetCRC(), split.GetCRC());
    EXPECT_EQ(once.GetCRC(), cCrc32Bits(a, 0, end, 0));  // nothing new: unchanged

    // Off, nothing is folded; turned on, folding starts at the cursor.
    uint8_t c[16] = {};
    cBitStreamWriter w(c, sizeof(c));
    w.TransferU(7, 8);
    EXPECT_EQ(w.GetCRC(), 0u);
    // The first 8 bits were written with the checksum off and stay out of it; the range starts at
    // bit 8.
    w.EnableCRC(true);
    w.TransferU(9, 8);
    uint32_t before = w.GetCRC();
    EXPECT_EQ(before, cCrc32Bits(c, 8, 16, 0));
    w.TransferU(1, 4);
    // ResetOffset folds the pending bits 16 to 20 before it moves the cursor back to 4. Moving
    // first would lose them from the checksum.
    w.ResetOffset(4);
    uint32_t after = w.GetCRC();
    EXPECT_EQ(after, cCrc32Bits(c, 16, 20, before));
    EXPECT_EQ(w.GetOffset(), 4);
    cLogCapture log;
    // Switching on what is already on asserts, so callers have to keep their calls paired.
    w.EnableCRC(true);
    EXPECT_TRUE(log.Asserted("enable != m_bCalcCRC"));
}

// A checksum of its own over part of a stream: started fresh at the cursor, the running CRC leaves
// out what the writer switches off, and the saved state comes back as it was.
TEST(BitStream, ANestedCrcLeavesOutWhatIsSwitchedOffAndRestoresTheRunningOne) {
    uint8_t a[32] = {};
    cBitStreamWriter w(a, sizeof(a), true);
    w.TransferU(0x5A, 8);
    const cBitStreamWriter::cCRCState saved = w.SaveCRC();
    EXPECT_EQ(saved.m_nCRC, cCrc32Bits(a, 0, 8, 0));
    // The nested checksum starts at bit 8 from the value 0, not from the one just saved.
    w.StartCRC(0);
    w.TransferU(0x123, 12);
    EXPECT_EQ(w.GetCRC(), cCrc32Bits(a, 8, 20, 0));
    // Bits 20 to 36 are written while the checksum is off. The nested value therefore goes from
    // bits 8 to 20 straight to bits 36 to 40.
    w.EnableCRC(false);
    w.TransferU(0xFFFF, 16);
    w.EnableCRC(true);
    w.TransferU(0x3, 4);
    const uint32_t nested = w.GetCRC();
    EXPECT_EQ(nested, cCrc32Bits(a, 36, 40, cCrc32Bits(a, 8, 20, 0)));
    w.RestoreCRC(saved);
    EXPECT_TRUE(w.IsCRCEnabled());
    // The running CRC goes on from where it was saved, over everything written since.
    EXPECT_EQ(w.GetCRC(), cCrc32Bits(a, 8, 40, saved.m_nCRC));
    cBitStreamWriter off(a, sizeof(a));
    // A state saved while the checksum is off brings that back too: after the restore it is off
    // again and its value is 0, not the 7 it was started with.
    const cBitStreamWriter::cCRCState none = off.SaveCRC();
    off.StartCRC(7);
    off.RestoreCRC(none);
    EXPECT_FALSE(off.IsCRCEnabled());
    EXPECT_EQ(off.GetCRC(), 0u);
}

TEST(BitStream, BitCountsOutsideTheRangeAssertAndClamp) {
    cLogCapture log;
    uint8_t buffer[16] = {};
    cBitStreamWriter w(buffer, sizeof(buffer));
    // 40 bits are cut to 32, so the value 1 is stored in a full word and the cursor stands at 32.
    // A count of 0 writes nothing and leaves it there.
    w.TransferU(1, 40);
    EXPECT_TRUE(log.Asserted("nBits <= 8 * static_cast<int>(sizeof(int))"));
    EXPECT_EQ(w.GetOffset(), 32);
    w.TransferS(1, 0);
    EXPECT_EQ(w.GetOffset(), 32);
    cBitStreamReader r(w.GetBuffer(), sizeof(buffer));
    EXPECT_EQ(r.ReadU(40), 1u);
    EXPECT_EQ(r.ReadS(-2), 0);
    EXPECT_EQ(r.GetOffset(), 32);
    // Cleared so that the assertion looked for next can come only from SetOffset.
    log.Clear();
    // 1000 lies past the 128 bits of the 16 bytes, so the cursor is set to the end instead.
    r.SetOffset(1000);
    EXPECT_TRUE(log.Asserted("m_nOffset <= m_nBufferSize * 8"));
    EXPECT_EQ(r.GetOffset(), 128);
}

// A plain bit-at-a-time writer to check the fast one against.
struct cReferenceWriter {
    std::vector<uint8_t> bytes;
    int offset = 0;
    // Puts the lowest bit first and also clears a bit whose value is 0, since the buffers start
    // with random bytes. There is no bounds check: callers test for room before they call.
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i, ++offset) {
            uint8_t m = uint8_t(1u << (offset % 8));
            bytes[offset / 8] = ((v >> i) & 1) ? bytes[offset / 8] | m : bytes[offset / 8] & ~m;
        }
    }
};

TEST(BitStream, RandomFieldsMatchAPlainWriterAndReadBack) {
    std::mt19937 rng(3);
    for (int round = 0; round < 1000; ++round) {
        int size = 1 + rng() % 80;
        std::vector<uint8_t> fast(size), slow(size);
        // Both start from the same random bytes, so a writer that disturbs bits beside its fields
        // is found out as well.
        for (int i = 0; i < size; ++i) fast[i] = slow[i] = static_cast<uint8_t>(rng());
        cBitStreamWriter w(fast.data(), size);
        cReferenceWriter ref{slow, 0};
        struct Field {
            int at, bits;
            uint32_t value;
        };
        std::vector<Field> fields;
        // Stretches of fields go through a run, the rest through the writer itself.
        std::unique_ptr<cBitStreamWriter::cRun> run;
        // While a run is open its cursor is the valid one; the writer's own catches up when the
        // run ends.
        auto offset = [&] { return run ? run->GetOffset() : w.GetOffset(); };
        while (true) {
            // One pass in eight opens a run, or ends the open one by dropping it.
            if (rng() % 8 == 0) run = run ? nullptr : std::make_unique<cBitStreamWriter::cRun>(w);
            if (run) {
                int bits = 1 + rng() % 32;
                // The mask keeps as many bits as the field has: for 5 bits, ~0u >> 27 is 0x1F.
                // bits is at least 1, so the shift stays below 32.
                uint32_t value = static_cast<uint32_t>(rng()) & (~0u >> (32 - bits));
                if (offset() + bits > size * 8) break;
                fields.push_back({offset(), bits, value});
                ASSERT_TRUE(run->TransferU(value, bits));
                ref.Put(value, bits);
                continue;
            }
            if (rng() % 16 == 0 && w.GetOffset() > 0) {  // jump back and overwrite
                int to = rng() % w.GetOffset();
                w.SetOffset(to);
                ref.offset = to;
                // Fields noted so far may now be overwritten and would no longer read back.
                fields.clear();
            }
            if (rng() % 20 == 0) w.Flush();
            if (rng() % 10 == 0) {  // raw bits from bytes
                uint8_t raw[12];
                for (uint8_t& b : raw) b = static_cast<uint8_t>(rng());
                int bits = 1 + rng() % 96;
                if (w.GetOffset() + bits > size * 8) break;
                ASSERT_TRUE(w.WriteBits(raw, bits));
                // Hands the bits over a byte at a time, the last piece shorter: 20 bits go as 8, 8
                // and 4.
                for (int k = 0; k < bits; k += 8) ref.Put(raw[k / 8], std::min(8, bits - k));
                fields.clear();
                continue;
            }
            int bits = 1 + rng() % 32;
            uint32_t value = static_cast<uint32_t>(rng()) & (~0u >> (32 - bits));
            if (w.GetOffset() + bits > size * 8) break;
            fields.push_back({w.GetOffset(), bits, value});
            ASSERT_TRUE(w.TransferU(value, bits));
            ref.Put(value, bits);
        }
        // The loop can break off with a run still open; it must end before the writer flushes, or
        // its last bits would be missing from the comparison.
        run = nullptr;
        w.Flush();
        ASSERT_EQ(fast, ref.bytes) << "round " << round;
        cBitStreamReader r(fast.data(), size);
        for (const Field& f : fields) {
            r.SetOffset(f.at);
            ASSERT_EQ(r.ReadU(f.bits), f.value);
        }
    }
}

// Presence bits (runs of 0s and 1s through TransferBool), fields and rewinds, as the replication
// passes write them, against the bit-by-bit writer: a 0 that only moves the cursor must leave the
// same bytes as one that is stored.
TEST(BitStream, FlagsFieldsAndRewindsMatchAPlainWriter) {
    std::mt19937 rng(11);
    for (int round = 0; round < 1000; ++round) {
        int size = 1 + rng() % 64;
        std::vector<uint8_t> fast(size), slow(size);
        for (int i = 0; i < size; ++i) fast[i] = slow[i] = static_cast<uint8_t>(rng());
        cBitStreamWriter w(fast.data(), size);
        cReferenceWriter ref{slow, 0};
        for (int step = 0; step < 400; ++step) {
            // Ten of the sixteen picks write a 0 flag and two a 1, so long runs of zeros are
            // common. A rewind picked at offset 0 falls through to the field branch instead.
            uint32_t pick = rng() % 16;
            if (pick == 0 && w.GetOffset() > 0) {
                // The + 1 lets the target be the current cursor, a move that must change nothing.
                int to = rng() % (w.GetOffset() + 1);
                w.SetOffset(to);
                ref.offset = to;
            } else if (pick == 1) {
                w.Flush();
            } else if (pick < 4) {
                int bits = 1 + rng() % 32;
                uint32_t value = static_cast<uint32_t>(rng()) & (~0u >> (32 - bits));
                if (w.GetOffset() + bits > size * 8) break;
                ASSERT_TRUE(w.TransferU(value, bits));
                ref.Put(value, bits);
            } else {
                bool flag = pick < 6;
                if (w.GetOffset() + 1 > size * 8) break;
                ASSERT_TRUE(w.TransferBool(flag));
                ref.Put(flag ? 1u : 0u, 1);
            }
            ASSERT_EQ(w.GetOffset(), ref.offset);
        }
        // No Flush comes first: GetBuffer itself must return bytes that are up to date.
        ASSERT_EQ(std::vector<uint8_t>(w.GetBuffer(), w.GetBuffer() + size), ref.bytes) << "round " << round;
    }
}

// Float arrays, short-form fields (the 0 bit and the value in one merge) and raw bytes through a
// run, over buffers of random bytes, against the bit-by-bit writer: the same bits, and every byte
// past the cursor as it was.
TEST(BitStream, ArraysAndShortFormsInARunMatchAPlainWriter) {
    std::mt19937 rng(23);
    // -0.0 equals 0.0 and so takes the short form, while NaN equals nothing and goes out in full.
    const float picks[] = {0.0f, -0.0f, 1.0f, 0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (int round = 0; round < 500; ++round) {
        int size = 1 + rng() % 120;
        std::vector<uint8_t> fast(size), slow(size);
        for (int i = 0; i < size; ++i) fast[i] = slow[i] = static_cast<uint8_t>(rng());
        cBitStreamWriter w(fast.data(), size);
        // Starting at some bit below 40 tries the run on cursors that do not stand on a byte.
        w.SetOffset(static_cast<int>(rng() % std::min(size * 8, 40)));
        cReferenceWriter ref{slow, w.GetOffset()};
        cBitStreamWriter::cRun run(w);
        auto room = [&](int bits) { return run.GetOffset() + bits <= size * 8; };
        for (int step = 0; step < 40; ++step) {
            const uint32_t pick = rng() % 3;
            if (pick == 0) {  // a float array, short form or not
                const bool shortForm = rng() & 1;
                float values[24];
                const int count = static_cast<int>(rng() % 24);
                // Adds up the exact size beforehand, 2 or 33 bits a value in the short form and 32
                // otherwise, so that an array is written only if it fits whole. A count of 0 is a
                // valid array.
                int bits = 0;
                for (int i = 0; i < count; ++i) {
                    values[i] =
                        rng() % 2 ? picks[rng() % 6] : std::bit_cast<float>(static_cast<uint32_t>(rng()));
                    const bool small = shortForm && (values[i] == 0.0f || values[i] == 1.0f);
                    bits += small ? 2 : (shortForm ? 33 : 32);
                }
                if (!room(bits)) break;
                ASSERT_TRUE(run.TransferFloats(values, count, shortForm));
                for (int i = 0; i < count; ++i) {
                    if (shortForm && (values[i] == 0.0f || values[i] == 1.0f)) {
                        ref.Put(values[i] == 1.0f ? 3u : 1u, 2);
                        continue;
                    }
                    if (shortForm) ref.Put(0, 1);
                    ref.Put(std::bit_cast<uint32_t>(values[i]), 32);
                }
            } else if (pick == 1) {  // a short-form integer
                const bool asSigned = rng() % 2;
                // Unsigned fields have at least 3 bits, as narrower ones do not use the short form
                // the expected bits below rely on.
                const int bits = asSigned ? 32 : 3 + static_cast<int>(rng() % 30);
                const uint32_t value =
                    rng() % 3 ? static_cast<uint32_t>(rng()) & (~0u >> (32 - bits)) : rng() % 2;
                if (!room(bits + 1)) break;
                ASSERT_TRUE(asSigned ? run.TransferS(static_cast<int32_t>(value), 32, true)
                                     : run.TransferU(value, bits, true));
                // A negative value seen as unsigned is far above 1, so -1 takes the long form. One
                // pick in three is a 0 or 1 on purpose; random words would hardly ever hit the
                // short one.
                if (value <= 1) {
                    ref.Put(value ? 3u : 1u, 2);
                } else {
                    ref.Put(0, 1);
                    ref.Put(value, bits);
                }
            } else {  // raw bytes
                uint8_t raw[16];
                for (uint8_t& b : raw) b = static_cast<uint8_t>(rng());
                const int bits = 1 + rng() % 128;
                if (!room(bits)) break;
                ASSERT_TRUE(run.WriteBits(raw, bits));
                for (int k = 0; k < bits; k += 8) ref.Put(raw[k / 8], std::min(8, bits - k));
            }
            ASSERT_EQ(run.GetOffset(), ref.offset) << "round " << round << " step " << step;
        }
        // The run has to give its bits and cursor back before the writer flushes.
        run.End();
        w.Flush();
        ASSERT_EQ(fast, ref.bytes) << "round " << round;
    }
}

// A writer that clears ahead, over a buffer of random bytes, against one over a zeroed buffer:
// the same bits, checksums and cursors for every kind of write, the bytes it has not reached left
// as they were, and none but zeros in the zeroed buffer past them. Its float walk (values handed
// out one at a time) writes what the array form writes.
TEST(BitStream, AWriterThatClearsAheadWritesAsOverZeros) {
    std::mt19937 rng(29);
    for (int round = 0; round < 60; ++round) {
        const int size = 8 + static_cast<int>(rng() % 6000);
        std::vector<uint8_t> zeroed(size, 0), used(size);
        for (uint8_t& b : used) b = static_cast<uint8_t>(rng());
        const std::vector<uint8_t> original = used;
        // Both writers keep a checksum, so a wrong byte under the cursor also shows up there, not
        // only in the final comparison.
        cBitStreamWriter a(zeroed.data(), size, true), b(used.data(), size, true);
        b.ClearAhead();
        for (int step = 0; step < 300; ++step) {
            // One count serves both writers, as their cursors are checked to be equal after each
            // step. A large write picked without room for it falls through to a single field or
            // flag.
            const int left = size * 8 - a.GetOffset();
            const uint32_t pick = rng() % 8;
            if (pick == 0 && a.GetOffset() > 0) {  // a rewind
                const int to = a.GetOffset() - static_cast<int>(rng() % std::min(a.GetOffset(), 64));
                a.SetOffset(to);
                b.SetOffset(to);
            } else if (pick == 1 && left > 300 * 8) {  // a gap
                const int n = static_cast<int>(rng() % 2400);
                // Nothing is written into the gap, yet b has to leave zeros there, since its bytes
                // are later compared with those of the zeroed buffer.
                ASSERT_TRUE(a.Advance(n) && b.Advance(n));
            } else if (pick == 2 && left > 600 * 8) {  // whole bytes
                uint8_t raw[512];
                for (uint8_t& r : raw) r = static_cast<uint8_t>(rng());
                const int n = static_cast<int>(rng() % sizeof(raw));
                ASSERT_TRUE(a.WriteBytes(n, raw) && b.WriteBytes(n, raw));
            } else if (pick == 3 && left > 40 * 33) {  // floats
                float values[40];
                for (float& v : values)
                    v = rng() % 2 ? static_cast<float>(rng() % 2) : std::bit_cast<float>(static_cast<uint32_t>(rng()));
                const int count = static_cast<int>(rng() % 40);
                int next = 0;
                // The writers take the same values in two ways: a as an array, b from a callback
                // that returns false once the values run out.
                cBitStreamWriter::cRun ra(a), rb(b);
                ASSERT_TRUE(ra.TransferFloats(values, count, true));
                ASSERT_TRUE(rb.TransferFloatsFrom(
                    [&](float& v) { return next < count ? (v = values[next++], true) : false; }, true));
            } else if (pick == 4) {
                // Asked of both at the same step, because each call ends a checksum range and so
                // affects the later values.
                EXPECT_EQ(b.GetCRC(), a.GetCRC()) << "round " << round << " step " << step;
            } else if (left >= 32) {
                const int bits = 1 + static_cast<int>(rng() % 32);
                const uint32_t value = static_cast<uint32_t>(rng()) & (~0u >> (32 - bits));
                ASSERT_TRUE(a.TransferU(value, bits) && b.TransferU(value, bits));
            } else if (left > 0) {
                const bool flag = rng() & 1;
                ASSERT_TRUE(a.TransferBool(flag) && b.TransferBool(flag));
            }
            ASSERT_EQ(b.GetOffset(), a.GetOffset());
        }
        a.Flush();
        b.Flush();
        const int cleared = b.GetClearedBytes();
        // Clearing has to reach at least as far as the written bytes, and may go beyond them but
        // not past the buffer.
        ASSERT_GE(cleared, b.GetNumBytes());
        ASSERT_LE(cleared, size);
        // Up to the cleared mark the buffer equals the zeroed one; from there on it still holds
        // its random bytes.
        EXPECT_TRUE(std::equal(used.begin(), used.begin() + cleared, zeroed.begin())) << "round " << round;
        EXPECT_TRUE(std::equal(used.begin() + cleared, used.end(), original.begin() + cleared));
        EXPECT_TRUE(std::all_of(zeroed.begin() + cleared, zeroed.end(), [](uint8_t z) { return z == 0; }));
        EXPECT_EQ(b.GetCRC(), a.GetCRC());
    }
}

// An array that runs past the buffer writes and fails as its values one at a time do.
TEST(BitStream, AFloatArrayOverflowsAsItsValuesDo) {
    const float values[] = {0.25f, 1.0f, 0.0f, 3.5f, -2.0f, 1.0f, 0.75f, 9.0f, 0.0f, 0.125f};
    // The ten values take 6 * 33 + 4 * 2 = 206 bits, so 60 and 30 bytes hold them. 13 bytes are
    // 104 bits and run out at the sixth value, which would end at 105; 9 bytes run out at the
    // fifth and 5 bytes at the fourth.
    for (int size : {60, 30, 13, 9, 5}) {
        cLogCapture log;
        std::vector<uint8_t> one(size + 4, 0xA5), all(size + 4, 0xA5);
        cBitStreamWriter a(one.data(), size), b(all.data(), size);
        bool okA = true, okB;
        {
            cBitStreamWriter::cRun run(a);
            // The transfer comes first in the expression, so the values after a failure are still
            // tried, as the array form must match.
            for (float v : values) okA = run.TransferFloat(v, true) && okA;
        }
        {
            cBitStreamWriter::cRun run(b);
            okB = run.TransferFloats(values, 10, true);
        }
        EXPECT_EQ(okB, okA) << size;
        EXPECT_EQ(b.GetOffset(), a.GetOffset()) << size;
        EXPECT_EQ(b.IsOverflow(), a.IsOverflow()) << size;
        EXPECT_EQ(all, one) << size;
    }
}

// Fields that start in a buffer's last 8 bytes, read against the bits one by one (zeros past the
// end, which set the underrun flag).
TEST(BitStream, FieldsAtTheBufferEndReadAsTheirBits) {
    std::mt19937 rng(17);
    for (int size = 1; size <= 24; ++size) {
        auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(size));  // exact: ASan sees overreads
        for (int i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(rng());
        // The expected value of a single bit: taken from the buffer inside it, and zero past its
        // end.
        auto bit = [&](int64_t k) { return k < size * 8 ? (buffer[k / 8] >> (k % 8)) & 1u : 0u; };
        for (int at = std::max(0, size * 8 - 80); at < size * 8 + 8; ++at)
            for (int bits = 1; bits <= 32; ++bits) {
                cBitStreamReader r(buffer.get(), size);
                // Starts past the end are cut to the end, since a larger offset would assert. From
                // there even a field of one bit underruns.
                r.SetOffset(std::min(at, size * 8));
                uint32_t expected = 0;
                for (int i = 0; i < bits; ++i) expected |= bit(r.GetOffset() + i) << i;
                bool under = r.GetOffset() + bits > size * 8;
                ASSERT_EQ(r.ReadU(bits), expected) << size << " " << at << " " << bits;
                ASSERT_EQ(r.IsUnderrun(), under);
            }
    }
}

// Quantizing scales by a power of two and rounds halves away from zero: the same integers as
// std::round of std::ldexp, and the reader's values as std::ldexp of what it read.
TEST(BitStream, QuantizingMatchesTheLibraryRounding) {
    // Works in double, which holds each int32_t exactly, so the comparison with the limits is
    // exact too. NaN becomes 0, and what lies outside the range, infinities included, becomes the
    // nearest limit.
    auto reference = [](float value, int fracBits) {
        double v = std::ldexp(static_cast<double>(value), fracBits);
        if (!(v == v)) return int32_t(0);
        v = std::round(v);
        if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
        if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
        return static_cast<int32_t>(v);
    };
    std::mt19937 rng(5);
    // 0.49999997 lies just below a half and must round to 0; adding 0.5 in float arithmetic could
    // carry it up to 1. 2147483520 is the largest float below 2^31, and -2147483648 is the lower
    // limit itself.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.5f,
                                 -0.5f,
                                 1.5f,
                                 -2.5f,
                                 0.49999997f,
                                 1e-30f,
                                 3e38f,
                                 -3e38f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 2147483520.0f,
                                 -2147483648.0f};
    for (int i = 0; i < 20000; ++i) {
        float scale = std::ldexp(1.0f, static_cast<int>(rng() % 48) - 24);
        values.push_back(static_cast<float>(static_cast<int32_t>(rng())) / 65536.0f * scale);
        // Exact halves after scaling.
        values.push_back(std::ldexp(static_cast<float>(static_cast<int>(rng() % 20001) - 10000) + 0.5f,
                                    -static_cast<int>(rng() % 20)));
    }
    for (float value : values)
        for (int fracBits = 0; fracBits <= 31; ++fracBits)
            ASSERT_EQ(cBitStreamQuantize(value, fracBits), reference(value, fracBits))
                << value << " with " << fracBits << " fraction bits";
    for (int round = 0; round < 2000; ++round) {
        uint8_t buffer[8];
        int fracBits = static_cast<int>(rng() % 32), intBits = 1 + static_cast<int>(rng() % (32 - fracBits));
        // The signed right shift leaves a value that fits the field: with 2 integer and 4 fraction
        // bits it is 26, giving -32 to 31. The two widths together lie between 1 and 32, so the
        // shift stays below 32.
        int32_t q = static_cast<int32_t>(rng()) >> (32 - intBits - fracBits);
        {
            // The scope ends the writer, which brings its bits into the buffer before the reader
            // starts.
            cBitStreamWriter w(buffer, sizeof(buffer));
            w.TransferS(q, intBits + fracBits);
        }
        cBitStreamReader r(buffer, sizeof(buffer));
        ASSERT_EQ(r.ReadQuantized(intBits, fracBits),
                  static_cast<float>(std::ldexp(static_cast<double>(q), -fracBits)));
    }
}

TEST(FixedString, BitStreamFormKeeps255Characters) {
    static uint8_t buffer[1024];
    cBitStreamWriter w(buffer, sizeof(buffer));
    cFixedString path;
    path.Format("%s", "data\\maps\\one");
    EXPECT_TRUE(path.WriteBits(w));
    std::string longText(300, 'q');
    EXPECT_TRUE(w.WriteString(longText.c_str()));
    w.WriteString("after");
    cBitStreamReader r(buffer, w.GetNumBytes());
    cFixedString back, cut, after;
    back.ReadBits(r);
    EXPECT_STREQ(back.c_str(), "data\\maps\\one");
    cut.ReadBits(r);
    // 300 characters were written and 255 are kept. The other 45 must still be read past, or
    // "after" would not come out whole.
    EXPECT_EQ(cut.GetLength(), 255);
    EXPECT_EQ(std::string(cut.c_str()), std::string(255, 'q'));
    after.ReadBits(r);
    EXPECT_STREQ(after.c_str(), "after");
    EXPECT_FALSE(r.IsUnderrun());
}

TEST(Guid, ValueTextAndTransfer) {
    cLogCapture log;
    EXPECT_FALSE(cGUID().IsValid());
    EXPECT_FALSE(cGUID(0, 0).IsValid());
    EXPECT_TRUE(cGUID(0, 1).IsValid());
    EXPECT_TRUE(cGUID(1, 0).IsValid());
    cGUID g;
    g.Set(0x12AB, 0x5);
    EXPECT_EQ(g, cGUID(0x12AB, 5));
    EXPECT_NE(g, cGUID(5, 0x12AB));
    char text[CGUID_TEXT_SIZE];
    // Eight hex digits for each half, padded with zeros and the first half in front. The small
    // buffer holds four of them and the terminator.
    EXPECT_STREQ(g.Format(text), "000012AB00000005");
    char small[5];
    EXPECT_STREQ(g.Format(small, sizeof(small)), "0000");

    uint8_t buffer[8] = {};
    cBitStreamWriter w(buffer, sizeof(buffer));
    EXPECT_TRUE(cGUID(0xDEADBEEF, 0x01234567).Transfer(w));
    w.Flush();
    // The first half is sent first, lowest byte in front, so 0xDEADBEEF begins with 0xEF and the
    // second half starts at byte 4 with 0x67.
    EXPECT_EQ(buffer[0], 0xEF);
    EXPECT_EQ(buffer[4], 0x67);
    // The eight bytes are full, so a second GUID fails, and the first must still read back
    // unchanged.
    EXPECT_FALSE(cGUID(1, 1).Transfer(w));
    cBitStreamReader r(buffer, sizeof(buffer));
    cGUID back;
    back.ReadBits(r);
    EXPECT_EQ(back, cGUID(0xDEADBEEF, 0x01234567));
}

}  // namespace

TEST(BitStream, BitsLeftNeverGoNegative) {
    uint8_t buffer[3] = {};
    cBitStreamReader reader(buffer, 3);
    EXPECT_EQ(reader.GetBitsLeft(), 24);
    reader.ReadU(10);
    EXPECT_EQ(reader.GetBitsLeft(), 14);
    // 14 bits are left and 20 are asked for. The cursor passes the end by 6, but the count stops
    // at 0 instead of giving -6.
    reader.ReadU(20);
    EXPECT_TRUE(reader.IsUnderrun());
    EXPECT_EQ(reader.GetBitsLeft(), 0);
}
