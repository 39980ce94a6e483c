/*
 * Checks the stream operators by writing values and reading them back, through versioned blocks in
 * a file and through bit streams in a buffer. Besides the values, the tests pin the stored form:
 * bytes, words or bit counts, so a change of format shows even if reading and writing still agree.
 * Arrays are held in a pool owned by the fixture, which must be empty again when the test ends.
 * Counts that the remaining data cannot satisfy must fail the read and leave the target array as
 * it was.
 */
#include "ccore/cstreamops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ccore/cfixedstring.h"
#include "ccore/cguid.h"
#include "ccore/cname.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/streamfixture.h"

namespace {

// A record with member forms: its first value always, its second from version 2 on, so that a
// read of an older block keeps the second value it held.
struct cPairRecord {
    int32_t a = 0;
    float b = 0.0f;
    // Both values are written whatever the block's version, so a record takes 8 bytes; only Read
    // looks at the version.
    void Write(cWriteBlock& block) const { block << a << b; }
    void Read(cReadBlock& block) {
        block >> a;
        if (block.GetVersion() > 1) block >> b;
    }
    bool Transfer(cBitStreamWriter& stream) const {
        // The second value is not sent if the first one fails.
        return cStreamTransfer(stream, a) && cStreamTransfer(stream, b);
    }
    void ReadBits(cBitStreamReader& stream) { stream >> a >> b; }
};

// Four floats written as one run and read with the fourth only from blocks after version 1.
struct cFourFloats {
    float f[4] = {};
    void Write(cWriteBlock& block) const { block.WriteFloatArray(4, f); }
    void Read(cReadBlock& block) { block.ReadFloatArray(block.GetVersion() > 1 ? 4 : 3, f); }
};

// An object held by value: its own block of version 1 with one int.
class cValueObject : public cBase {
public:
    void CopyFrom(const cBase*) override {}
    void Write(cFile& file) const override {
        cWriteBlock block(file, 1);
        block << m_nValue;
    }
    bool Read(cFile& file, cMemPool* pool) override {
        cReadBlock block(file, 1, true);
        bool ok = block.IsVersion(1);
        if (ok) block >> m_nValue;
        // The block is ended on both paths, also when the version did not match and nothing was
        // read.
        block.End();
        // Kept so that a test can see which pool the read operator passed on.
        m_pReadPool = pool;
        return ok;
    }
    int32_t m_nValue = 0;
    cMemPool* m_pReadPool = nullptr;
};

class StreamOps : public ::testing::Test {
protected:
    // Runs after the test body's pooled objects are gone and before m_pool is destroyed, so
    // anything still in use here was leaked by the test or the code under it.
    ~StreamOps() override { EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u); }

    cBlockFile m_file;
    cStaticMemPool m_pool{"StreamOpsTest", 0x40000, 0};
};

TEST_F(StreamOps, PlainValuesUseTheScalarForms) {
    m_file.Write(1, [](cWriteBlock& b) {
        b << true << 'k' << int8_t(-2) << uint8_t(200) << int16_t(-3) << uint16_t(0xBEEF) << char16_t(0x263A)
          << int32_t(-4) << uint32_t(0xDEADBEEF) << 1.5f;
    });
    // The values lie one after another, low byte first and without padding: four of 1 byte, three
    // of 2 and three of 4 make 22 bytes. For example int16_t(-3) is 0xFFFD, stored as FD FF, and
    // 1.5f is 0x3FC00000, stored as 00 00 C0 3F.
    const std::vector<uint8_t> expected = {1,    'k',  0xFE, 200,  0xFD, 0xFF, 0xEF, 0xBE, 0x3A, 0x26, 0xFC,
                                           0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 0,    0,    0xC0, 0x3F};
    EXPECT_EQ(m_file.Content(), expected);
    bool b = false;
    char c = 0;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    char16_t w = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    float f = 0;
    // The bytes carry no type marks, so the reads must have the same types in the same order as
    // the writes.
    m_file.Read(1, [&](cReadBlock& r) { r >> b >> c >> s8 >> u8 >> s16 >> u16 >> w >> s32 >> u32 >> f; });
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'k');
    EXPECT_EQ(s8, -2);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(s16, -3);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(w, char16_t(0x263A));
    EXPECT_EQ(s32, -4);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(f, 1.5f);
}

TEST_F(StreamOps, RunsOfPlainItems) {
    const int16_t shorts[3] = {-1, 2, 300};
    const float floats[2] = {0.25f, -8.0f};
    const bool bools[3] = {true, false, true};
    m_file.Write(1, [&](cWriteBlock& b) {
        EXPECT_EQ(WriteArray(b, 3, shorts), 3);
        EXPECT_EQ(WriteArray(b, 0, floats), 0);
        // A negative count writes nothing and returns 0, just as an empty run does.
        EXPECT_EQ(WriteArray(b, -1, floats), 0);
        EXPECT_EQ(WriteArray(b, 2, floats), 2);
        EXPECT_EQ(WriteArray(b, 3, bools), 3);
        const uint8_t raw[5] = {0, 1, 2, 0xFF, 0x77};  // bools as other writers leave them
        b.WriteRaw(5, raw);
    });
    // Three shorts, two floats, three bools and five raw bytes make 22 bytes; the runs store no
    // count, so the reader has to know the lengths.
    EXPECT_EQ(m_file.Content().size(), 6u + 8u + 3u + 5u);
    int16_t s[3] = {};
    float f[2] = {};
    bool flags[3] = {};
    bool loose[4] = {};
    uint8_t after = 0;
    m_file.Read(1, [&](cReadBlock& r) {
        EXPECT_EQ(ReadArray(r, 3, s), 3);
        EXPECT_EQ(ReadArray(r, 0, f), 0);
        EXPECT_EQ(ReadArray(r, 2, f), 2);
        ReadArray(r, 3, flags);
        // Takes four of the five raw bytes. The fifth, 0x77, must then be the next value, which
        // shows that each bool used up exactly one byte.
        ReadArray(r, 4, loose);
        r >> after;
    });
    EXPECT_EQ(std::vector<int16_t>(s, s + 3), std::vector<int16_t>(shorts, shorts + 3));
    EXPECT_EQ(f[1], -8.0f);
    EXPECT_TRUE(flags[0] && !flags[1] && flags[2]);
    EXPECT_FALSE(loose[0]);
    EXPECT_TRUE(loose[1] && loose[2] && loose[3]);  // any non-zero byte is true, one byte each
    EXPECT_EQ(after, 0x77);
}

TEST_F(StreamOps, CoreValueTypesUseTheirRecords) {
    cGUID guid(0x11223344, 0x55667788);
    cName name("Streamed");
    cFixedString text;
    text.Format("path\\%d", 7);
    cPairRecord pair{9, 2.5f};
    cValueObject object;
    object.m_nValue = 42;
    m_file.Write(2, [&](cWriteBlock& b) { b << guid << name << text << pair << object; });
    const std::vector<uint32_t> words = m_file.Words();
    // In bytes: GUID 8, name 28, fixed string 256, pair 8, then the object's block with 16 of
    // header and 4 for its int. That is 320 bytes, or 80 words, and the object's block starts at
    // byte 300, word 75.
    ASSERT_EQ(words.size(), (8u + 28 + 256 + 8 + 16 + 4) / 4);
    EXPECT_EQ(words[0], 0x11223344u);
    EXPECT_EQ(words[2], 20u);                               // the name record's length field
    EXPECT_EQ(words[(8 + 28 + 256 + 8) / 4], 0xBBBBBBBBu);  // the object's own block

    cGUID g;
    cName n;
    cFixedString t;
    // The old text is longer than the new one, so a read that left the old tail in place would
    // show.
    t.Format("old text that is longer");
    cPairRecord p;
    // The object is placed in the pool, unlike the one written, because the read has to find the
    // pool from the object itself.
    cPooled<cValueObject> o(m_pool);
    m_file.Read(2, [&](cReadBlock& r) { r >> g >> n >> t >> p >> *o; });
    EXPECT_EQ(g, guid);
    EXPECT_TRUE(n == name);
    EXPECT_STREQ(t.c_str(), "path\\7");
    EXPECT_EQ(p.a, 9);
    EXPECT_EQ(p.b, 2.5f);
    EXPECT_EQ(o->m_nValue, 42);
    EXPECT_EQ(o->m_pReadPool, &m_pool);  // the pool that holds the object
}

TEST_F(StreamOps, EmptyArrayIsOneCountAndFreesTheStorage) {
    cPooled<cArray<float>> written(m_pool), read(m_pool);
    m_file.Write(1, [&](cWriteBlock& b) { EXPECT_EQ(written->Write(b), 0); });
    EXPECT_EQ(m_file.Words(), std::vector<uint32_t>{0});
    // The array gets storage first, so that the null data pointer below proves the read gave it
    // back.
    read->SetSize(3, 1.0f);
    m_file.Read(1, [&](cReadBlock& r) { EXPECT_TRUE(read->Read(r)); });
    EXPECT_EQ(read->GetSize(), 0);
    EXPECT_EQ(read->GetData(), nullptr);
}

TEST_F(StreamOps, ArrayReadOfTheSameCountKeepsTheStorage) {
    cPooled<cArray<int32_t>> a(m_pool);
    a->SetSize(3, 0);
    for (int i = 0; i < 3; ++i) (*a)[i] = 10 + i;
    m_file.Write(1, [&](cWriteBlock& b) { b << *a; });
    EXPECT_EQ(m_file.Words(), (std::vector<uint32_t>{3, 10, 11, 12}));
    // Remembered to show that a read of an equal count fills the existing items instead of
    // allocating anew. The item changed to -1 next proves that the read really wrote into them.
    int32_t* storage = a->GetData();
    (*a)[1] = -1;
    m_file.Read(1, [&](cReadBlock& r) { r >> *a; });
    EXPECT_EQ(a->GetData(), storage);
    EXPECT_EQ((*a)[1], 11);
}

TEST_F(StreamOps, ArraysOfRecordsAndOfArrays) {
    cPooled<cArray<cArray<uint16_t>>> nested(m_pool), back(m_pool);
    // An empty array used as the fill value, so the entry that is never resized is written as a
    // bare count of 0.
    cArray<uint16_t> proto;
    nested->SetSize(3, proto);
    (*nested)[0].SetSize(2, 7);
    (*nested)[2].SetSize(1, 9);
    cPooled<cArray<cPairRecord>> records(m_pool), records2(m_pool);
    records->SetSize(2, cPairRecord{1, 0.5f});
    // Version 2 is needed because cPairRecord reads its second value only from versions above 1;
    // in a version 1 block the second record would start at the wrong place.
    m_file.Write(2, [&](cWriteBlock& b) { b << *nested << *records; });
    // Each array is a 4-byte count and its items: the outer count, then two shorts, none and one
    // short with their own counts, then the record count and two records of 8 bytes, 42 bytes in
    // all.
    EXPECT_EQ(m_file.Content().size(), 4u + (4 + 4) + 4 + (4 + 2) + 4 + 2 * 8);
    m_file.Read(2, [&](cReadBlock& r) { r >> *back >> *records2; });
    ASSERT_EQ(back->GetSize(), 3);
    EXPECT_EQ((*back)[0].GetSize(), 2);
    EXPECT_EQ((*back)[1].GetSize(), 0);
    ASSERT_EQ((*back)[2].GetSize(), 1);
    EXPECT_EQ((*back)[2][0], 9);
    // The inner array's storage has to come from the pool of the outer array.
    EXPECT_EQ(cMemPool::GetPool((*back)[2].GetData()), &m_pool);
    ASSERT_EQ(records2->GetSize(), 2);
    EXPECT_EQ((*records2)[1].b, 0.5f);
}

TEST_F(StreamOps, OlderBlocksLeaveTheFieldsTheyLack) {
    cPooled<cArray<cFourFloats>> a(m_pool);
    cFourFloats entry;
    for (int i = 0; i < 4; ++i) entry.f[i] = float(i + 1);
    a->SetSize(2, entry);
    m_file.Write(1, [&](cWriteBlock& b) { b << *a; });
    // Writing ignores the version: each entry stores all four floats, so two entries and the count
    // take 36 bytes even in a version 1 block.
    EXPECT_EQ(m_file.Content().size(), 4u + 2 * 16);

    cPooled<cArray<cFourFloats>> old(m_pool);
    cFourFloats held;
    held.f[3] = 7.0f;
    // The size equals the count in the stream, so the read keeps these entries and the 7 in each
    // fourth float can survive.
    old->SetSize(2, held);
    // Read as a version-1 block the stream holds 3 floats per entry; the fourth keeps 7.
    m_file.Write(1, [&](cWriteBlock& b) {
        b << uint32_t(2);
        const float floats[6] = {1, 2, 3, 4, 5, 6};
        // Six floats without a count of their own: the first entry receives 1, 2, 3 and the second
        // 4, 5, 6.
        WriteArray(b, 6, floats);
    });
    m_file.Read(1, [&](cReadBlock& r) { r >> *old; });
    EXPECT_EQ((*old)[1].f[0], 4.0f);
    EXPECT_EQ((*old)[0].f[3], 7.0f);
    EXPECT_EQ((*old)[1].f[3], 7.0f);
}

TEST_F(StreamOps, BlockCountsThatCannotStandFailTheRead) {
    struct Case {
        uint32_t count;
        int floatsStored;
        bool accepted;
    };
    // A count of 4 needs 16 bytes where 12 are left. The large counts catch careless arithmetic:
    // 0x40000000 times 4 wraps to 0 in 32 bits, 0xFFFFFFFF is -1 as a signed number, and
    // 0x3FFFFFFF times 4 is -4 as a signed 32-bit number.
    const Case cases[] = {
        {3, 3, true},           {4, 3, false}, {0x40000000, 3, false},
        {0xFFFFFFFF, 3, false}, {0, 0, true},  {0x3FFFFFFF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        m_file.Write(1, [&](cWriteBlock& b) {
            b << c.count;
            for (int i = 0; i < c.floatsStored; ++i) b << 2.0f;
        });
        cPooled<cArray<float>> a(m_pool);
        // One known item, so that a refused read can be seen to have left the array alone.
        a->SetSize(1, 5.0f);
        cLogCapture log;
        bool ok = false, damaged = false;
        m_file.Read(1, [&](cReadBlock& r) {
            ok = cStreamRead(r, *a);
            // Asked inside the callback, where the reader and its file are at hand.
            damaged = r.GetFile().IsDamaged();
        });
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(damaged, !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(a->GetSize(), int(c.count));
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        // Position 20 is just after the 16-byte block header and the 4-byte count. With a count of
        // 4 and three floats stored, the message reports 12 bytes left.
        const std::string expected = "Corrupt array count [" + std::to_string(c.count) + "] in [" +
                                     m_file.Path() + "] at [20]: [" + std::to_string(4 * c.floatsStored) +
                                     "] bytes left in the block";
        EXPECT_EQ(log.Lines()[0].text, expected);
        EXPECT_EQ(log.Lines()[0].level, LOG_ERROR);
        ASSERT_EQ(a->GetSize(), 1);  // untouched
        EXPECT_EQ((*a)[0], 5.0f);
    }
}

TEST_F(StreamOps, CountsAreCheckedWithTheSizeOfTheStoredItem) {
    // 28 bytes follow the count: room for one name record, not for two.
    m_file.Write(1, [](cWriteBlock& b) { b << uint32_t(2) << cName("one"); });
    cPooled<cArray<cName>> names(m_pool);
    cLogCapture log;
    m_file.Read(1, [&](cReadBlock& r) { EXPECT_FALSE(cStreamRead(r, *names)); });
    EXPECT_TRUE(log.Contains("Corrupt array count [2]"));
    // The same 28 bytes with a count of 1 are accepted, so the refusal above came from the count
    // alone.
    m_file.Write(1, [](cWriteBlock& b) { b << uint32_t(1) << cName("one"); });
    m_file.Read(1, [&](cReadBlock& r) { EXPECT_TRUE(cStreamRead(r, *names)); });
    ASSERT_EQ(names->GetSize(), 1);
    EXPECT_STREQ((*names)[0].c_str(), "one");
}

// -- bit streams --------------------------------------------------------------------------------

class BitStreamOps : public ::testing::Test {
protected:
    ~BitStreamOps() override { EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u); }

    // Bits that writing the value takes.
    template <class T>
    int BitsOf(const T& value) {
        // A new writer starts at bit 0 of the shared buffer, so its offset is the size of this one
        // value. Earlier contents are overwritten.
        cBitStreamWriter w(m_buffer, sizeof(m_buffer));
        w << value;
        EXPECT_FALSE(w.IsOverflow());
        return w.GetOffset();
    }

    uint8_t m_buffer[512] = {};
    cStaticMemPool m_pool{"BitStreamOpsTest", 0x10000, 0};
};

TEST_F(BitStreamOps, PlainValuesUseTheShortForms) {
    // Zero and one take two bits; other values take their full width and one bit more: 9 for a
    // byte, 17 for 16 bits and 33 for 32 bits, floats included.
    EXPECT_EQ(BitsOf(0.0f), 2);
    EXPECT_EQ(BitsOf(1.0f), 2);
    EXPECT_EQ(BitsOf(2.5f), 33);
    EXPECT_EQ(BitsOf(true), 2);
    EXPECT_EQ(BitsOf(uint8_t(200)), 9);
    EXPECT_EQ(BitsOf(int8_t(-1)), 9);
    EXPECT_EQ(BitsOf(char16_t(0x263A)), 17);
    EXPECT_EQ(BitsOf(int16_t(1)), 2);
    EXPECT_EQ(BitsOf(int32_t(-7)), 33);
    EXPECT_EQ(BitsOf(uint32_t(0)), 2);

    {
        cBitStreamWriter w(m_buffer, sizeof(m_buffer));
        w << true << 'z' << int8_t(-100) << uint8_t(255) << int16_t(-30000) << uint16_t(65535)
          << char16_t(0x263A) << int32_t(-123456) << uint32_t(0xFEDCBA98) << -0.75f;
    }
    bool b = false;
    char c = 0;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    char16_t wc = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    float f = 0;
    cBitStreamReader r(m_buffer, sizeof(m_buffer));
    r >> b >> c >> s8 >> u8 >> s16 >> u16 >> wc >> s32 >> u32 >> f;
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(s8, -100);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(s16, -30000);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(wc, char16_t(0x263A));
    EXPECT_EQ(s32, -123456);
    EXPECT_EQ(u32, 0xFEDCBA98u);
    EXPECT_EQ(f, -0.75f);
    EXPECT_FALSE(r.IsUnderrun());
}

TEST_F(BitStreamOps, ArraysSendTheirCountInTheShortForm) {
    cPooled<cArray<float>> a(m_pool);
    // An empty array is only its count, and 0 takes two bits.
    EXPECT_EQ(BitsOf(*a), 2);
    a->SetSize(1, 1.0f);
    // Two bits for the count of 1 and two for the value 1.0.
    EXPECT_EQ(BitsOf(*a), 4);
    a->SetSize(3, 2.0f);  // 1.0 stays first
    // The count 3 takes 33 bits, the 1.0 takes 2 and each 2.0 takes 33, together 101. Growing the
    // array fills only the new items.
    EXPECT_EQ(BitsOf(*a), 33 + 2 + 2 * 33);
}

TEST_F(BitStreamOps, ValuesAndArraysRoundTrip) {
    cPooled<cArray<cArray<int8_t>>> nested(m_pool), back(m_pool);
    cArray<int8_t> proto;
    nested->SetSize(2, proto);
    (*nested)[1].SetSize(3, -5);
    cPooled<cArray<cPairRecord>> records(m_pool), records2(m_pool);
    records->SetSize(2, cPairRecord{-3, 4.0f});
    cGUID guid(1, 0xFFFFFFFF);
    cName name("net");
    cFixedString text;
    text.Format("hello");
    {
        cBitStreamWriter w(m_buffer, sizeof(m_buffer));
        w << *nested << *records << guid << name << text;
        // Writes the nested array a second time through the member form, which returns the number
        // of items. The copy follows the text and is read last.
        EXPECT_EQ(nested->Transfer(w), 2);
        EXPECT_FALSE(w.IsOverflow());
    }
    cGUID g;
    cName n;
    cFixedString t;
    cBitStreamReader r(m_buffer, sizeof(m_buffer));
    r >> *back >> *records2 >> g >> n >> t;
    ASSERT_EQ(back->GetSize(), 2);
    EXPECT_EQ((*back)[0].GetSize(), 0);
    ASSERT_EQ((*back)[1].GetSize(), 3);
    EXPECT_EQ((*back)[1][2], -5);
    ASSERT_EQ(records2->GetSize(), 2);
    EXPECT_EQ((*records2)[1].a, -3);
    EXPECT_EQ(g, guid);
    EXPECT_STREQ(n.c_str(), "net");
    EXPECT_STREQ(t.c_str(), "hello");
    // Succeeds only if all the reads before it used up exactly the bits that were written. The
    // target already holds items from the first copy.
    EXPECT_TRUE(cStreamReadBits(r, *back));  // the second copy of nested
    EXPECT_FALSE(r.IsUnderrun());
}

TEST_F(BitStreamOps, StreamCountsThatCannotStandFailTheRead) {
    // The count is sent apart from the items, so the two can disagree. The count 3000 would need
    // at least 6000 bits at two per item, far more than the 128 in the stream, while the 40 items
    // really sent fit: 33 + 80 = 113 bits.
    struct Case {
        int32_t count;
        int itemsSent;
        bool accepted;
    };
    // Each item is 0.0: two bits.
    const Case cases[] = {
        {2, 2, true}, {-5, 0, false}, {INT32_MIN, 0, false}, {0x40000000, 0, false}, {3000, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Clears what the case before left, so each stream holds only its own bits.
        std::memset(m_buffer, 0, sizeof(m_buffer));
        int sent = 0;
        {
            cBitStreamWriter w(m_buffer, 16);
            // Sends the count by hand in the form that the array read expects.
            w.TransferS(c.count, 32, true);
            for (int i = 0; i < c.itemsSent; ++i) w << 0.0f;
            sent = w.GetOffset();
        }
        cPooled<cArray<float>> a(m_pool);
        a->SetSize(1, 5.0f);
        cLogCapture log;
        cBitStreamReader r(m_buffer, 16);
        EXPECT_EQ(cStreamReadBits(r, *a), c.accepted);
        // A refused count marks the reader as underrun although bits are still left.
        EXPECT_EQ(r.IsUnderrun(), !c.accepted);
        if (c.accepted) {
            // The read must stop where the writer did: 33 bits of count and two items of 2 bits
            // make 37.
            EXPECT_EQ(r.GetOffset(), sent);
            EXPECT_EQ(a->GetSize(), c.count);
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        // The bits the count itself took, which is where the message places the error. The refused
        // counts here take 33, leaving 128 - 33 = 95.
        const int at = c.count == 0 || c.count == 1 ? 2 : 33;
        EXPECT_EQ(log.Lines()[0].text, "Corrupt array count [" + std::to_string(c.count) +
                                           "] on bit stream at bit [" + std::to_string(at) + "]: [" +
                                           std::to_string(128 - at) + "] bits left");
        ASSERT_EQ(a->GetSize(), 1);
        EXPECT_EQ((*a)[0], 5.0f);
    }
}

}  // namespace
