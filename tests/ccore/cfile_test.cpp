/*
 * Checks that what cFile and cWriteBlock write comes back through cReadBlock, and that damaged or
 * unexpected files are refused without losing the reader's place. A file is an 8-byte header, then
 * blocks, then an end-of-file magic. A block holds a begin magic, the absolute offset of its end
 * magic, a version, content padded to 4 bytes, and the end magic. Blocks nest, so an inner one
 * must end before its encloser goes on. Tests typically write a small file through the fixture,
 * sometimes patch its bytes, then reopen it and compare values and captured log lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/cbits.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/cguid.h"
#include "ccore/cnamed.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "testobjects.h"

namespace {

// A versioned test record: a cNamed part, an int from version 1 and a float from version 2.
// The versions it writes and reads are set by each test.
class cTestValue : public cNamed {
public:
    static cType* Type() {
        // The function-local static registers the class once, on the first call, and
        // cNamed::Type() is evaluated first as the parent argument. The cNewObject pointer is the
        // creator that lets a reader build an object of this class from a stored type id.
        static cType* s_pType = cType::Register("cTestValue", "Test Value", TESTTYPE_VALUE, cNamed::Type(),
                                                &cNewObject<cTestValue>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cTestValue(cBase* owner = nullptr) : cNamed(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }

    void Write(cFile& file) const override {
        // The block opens before the base class writes, so the cNamed block lies nested inside
        // this one. Read opens its blocks in the same order.
        cWriteBlock block(file, s_nWriteVersion);
        cNamed::Write(file);
        block.WriteInt(m_nA);
        // The float is the last field, so a version 1 block is simply shorter and the fields
        // before it keep their places.
        if (s_nWriteVersion >= 2) block.WriteFloat(m_fB);
        block.End();
    }
    bool Read(cFile& file, cMemPool* pool) override {
        cReadBlock block(file, s_nCodeVersion, true);
        // The version is tested first and && stops there, so with a refused version the base part
        // is not read and the object keeps its old name.
        bool ok = block.IsVersion(1) && cNamed::Read(file, pool);
        if (ok) {
            m_nA = block.ReadInt();
            // For a version 1 block the member is left as it was, not set to zero.
            if (block.GetVersion() >= 2) m_fB = block.ReadFloat();
        } else {
            block.ReadFailed(Type());
        }
        // End runs after a failure too, because it moves the file behind this block and lets the
        // caller read what follows.
        block.End();
        // Failed reads count as well, so a test can tell a second read into the same object from a
        // read into a new one.
        ++m_nReads;
        return ok;
    }

    // These versions are static and so shared by all tests in the program. SetUp puts both back to
    // 2, otherwise a test that writes version 3 would change the ones run after it.
    static inline uint32_t s_nWriteVersion = 2;
    static inline uint32_t s_nCodeVersion = 2;
    int32_t m_nA = 0;
    float m_fB = 0.0f;
    int m_nReads = 0;
};

// Another class with a creator, for slots that hold the wrong class.
class cTestOtherValue : public cNamed {
public:
    static cType* Type() {
        static cType* s_pType =
            cType::Register("cTestOtherValue", "Other Value", TESTTYPE_OTHERVALUE, cNamed::Type(),
                            &cNewObject<cTestOtherValue>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cTestOtherValue(cBase* owner = nullptr) : cNamed(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

// Marker written behind the data under test. Reading it back proves that the reader stands exactly
// where the next field begins.
constexpr uint32_t TRAILER = 0x7EA11E55;

// Gives each test its own scratch folder and memory pool, since gtest builds a new fixture object
// per test, and offers helpers to write a file, look at its raw bytes and patch them.
class ObjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // folder or with unregistered types.
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_TRUE(cCoreRegisterTypes());
        // Calling Type() registers the class. This has to happen before a reader meets its id in a
        // file, because the id is looked up among registered types.
        cTestValue::Type();
        cTestOtherValue::Type();
        cTestValue::s_nWriteVersion = 2;
        cTestValue::s_nCodeVersion = 2;
    }
    std::string PathOf(const char* name) const { return m_dir / name; }
    // A file that cannot be opened gives an empty vector, which is why callers check the size
    // before they index into the bytes.
    std::vector<uint8_t> Bytes(const char* name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void SetBytes(const char* name, const std::vector<uint8_t>& bytes) const { m_dir.Write(name, bytes); }
    // An offset too close to the end gives 0 instead of reading outside the vector, so a file that
    // came out short shows up as a failed comparison.
    static uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t w = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&w, bytes.data() + at, 4);
        return w;
    }
    // The four bytes at the offset must already exist. The vector is patched in place and does not
    // grow.
    static void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t w) {
        std::memcpy(bytes.data() + at, &w, 4);
    }
    // Writes a file whose content the function writes.
    template <class F>
    void WriteFile(const char* name, F&& content) {
        cFile file;
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on and fails at its own checks of the file.
        ASSERT_TRUE(file.Create(PathOf(name).c_str()));
        // Blocks that the function keeps as locals are destroyed when it returns, so they are
        // ended before Close finishes the file.
        content(file);
        file.Close();
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"ObjectFileTest", 0x20000, 0};
};

TEST_F(ObjectFile, EmptyBlockRightAfterCreation) {
    WriteFile("empty.obj", [](cFile& file) {
        EXPECT_TRUE(file.WasCreated());
        // The header takes the first 8 bytes: the magic at 0 and the platform number at 4.
        EXPECT_EQ(file.GetCurrentPos(), 8u);
        cWriteBlock block(file, 1);
        // The destructor runs after this explicit End and must add nothing, or the file would be
        // longer than the 28 bytes checked below.
        block.End();
        EXPECT_EQ(file.GetCurrentPos(), 24u);
    });
    std::vector<uint8_t> b = Bytes("empty.obj");
    ASSERT_EQ(b.size(), 28u);
    // Word by word: file magic, platform, begin magic at 8, end offset at 12, version at 16, end
    // magic at 20, end-of-file magic at 24. The end offset is 20, the position of the end magic
    // counted from the start of the file, not a length.
    const uint32_t expected[] = {0xFBBFFBBF, 5, 0xBBBBBBBB, 20, 1, 0xBEBEBEBE, 0xFEEFFEEF};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(Word(b, i * 4), expected[i]) << "word " << i;
}

TEST_F(ObjectFile, ContentIsPaddedToTheBlockEnd) {
    WriteFile("pad.obj", [](cFile& file) {
        cWriteBlock block(file, 7);
        block.WriteU32(0x11223344);
        block.WriteU8(0x55);
        block.End();
        cWriteBlock second(file, 1);  // destructor ends it
        second.WriteBool(true);
    });
    std::vector<uint8_t> b = Bytes("pad.obj");
    ASSERT_EQ(b.size(), 56u);
    // The content starts at 20 and 4 + 1 bytes take it to 25, so the end magic goes to 28 and the
    // three bytes between are zero.
    EXPECT_EQ(Word(b, 12), 28u);  // 20 + 5 content bytes, rounded up
    EXPECT_EQ(Word(b, 16), 7u);
    EXPECT_EQ(b[24], 0x55);
    EXPECT_EQ(b[25], 0);
    EXPECT_EQ(b[26], 0);
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(Word(b, 28), 0xBEBEBEBE);
    EXPECT_EQ(Word(b, 32), 0xBBBBBBBB);
    // The second block begins at 32, behind the end magic of the first. Its content starts at 44,
    // one byte takes it to 45, and rounding up gives 48.
    EXPECT_EQ(Word(b, 36), 48u);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(Word(b, 48), 0xBEBEBEBE);
    EXPECT_EQ(Word(b, 52), 0xFEEFFEEF);
}

TEST_F(ObjectFile, HeaderDecidesWhetherAFileOpens) {
    // One header to try: the raw bytes, whether Open accepts them, and whether the file then
    // reports itself as alternate.
    struct Case {
        std::vector<uint8_t> bytes;
        bool opens;
        bool alternate;
    };
    auto header = [](uint32_t magic, uint32_t platform) {
        std::vector<uint8_t> b(12, 0);
        std::memcpy(b.data(), &magic, 4);
        std::memcpy(b.data() + 4, &platform, 4);
        uint32_t end = 0xFEEFFEEF;
        std::memcpy(b.data() + 8, &end, 4);
        return b;
    };
    // Two magics are accepted, the second marking an alternate file, and only with platform 5.
    // Platforms 4 and 6, a magic one bit off, a file of 7 bytes that is shorter than the header,
    // and an empty file are refused.
    const Case cases[] = {
        {header(0xFBBFFBBF, 5), true, false},
        {header(0xFAAFFAAF, 5), true, true},
        {header(0xFBBFFBBF, 4), false, false},
        {header(0xFBBFFBBF, 6), false, false},
        {header(0xFBBFFBBE, 5), false, false},
        {{0xBF, 0xFB, 0xBF, 0xFB, 5, 0, 0}, false, false},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        SetBytes("h.obj", c.bytes);
        cLogCapture log;
        cFile file;
        EXPECT_EQ(file.Open(PathOf("h.obj").c_str()), c.opens);
        EXPECT_EQ(file.IsOpen(), c.opens);
        EXPECT_EQ(file.IsAlternate(), c.alternate);
        if (c.opens) {
            EXPECT_FALSE(file.WasCreated());
            EXPECT_EQ(file.GetCurrentPos(), 8u);
        }
        file.Close();
        // A refused header is reported by the return value alone, and nothing is logged.
        EXPECT_TRUE(log.Lines().empty());
    }
    cLogCapture log;
    cFile missing;
    EXPECT_FALSE(missing.Open(PathOf("missing.obj").c_str()));
}

// Create makes missing folders itself, so a folder that is merely absent would not make it fail.
TEST_F(ObjectFile, FailedCreateIsLogged) {
    SetBytes("plain", {1, 2, 3});
    std::string path = PathOf("plain") + "/inside/x.obj";  // a file stands where a folder must
    cLogCapture log;
    cFile file;
    EXPECT_FALSE(file.Create(path.c_str()));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(log.Contains("Unable to create file: [" + path + "]", LOG_WARNING));
}

TEST_F(ObjectFile, CreateMakesTheFoldersOnThePath) {
    // The empty function leaves only the header and the end-of-file magic, and such a file still
    // opens.
    WriteFile("Textures/dtw/0000000100000002.txr", [](cFile&) {});
    cFile file;
    EXPECT_TRUE(file.Open(PathOf("Textures/dtw/0000000100000002.txr").c_str()));
}

TEST_F(ObjectFile, EveryValueKindRoundTrips) {
    // The reads further down must follow the writes field by field with the same widths, because
    // the content carries no type marks and one wrong width would shift everything behind it.
    const bool bools[] = {true, false, true};
    const int32_t ints[] = {-1, 0, 0x7FFFFFFF};
    const uint16_t shorts[] = {1, 0xFFFF};
    const int16_t signedShorts[] = {-2, 3};
    const float floats[] = {1.5f, -0.25f};
    cFixedString path;
    path.Format("Textures\\%s", "wall.txr");
    WriteFile("values.obj", [&](cFile& file) {
        cWriteBlock outer(file, 3);
        outer.WriteBool(true);
        outer.WriteU8(200);
        outer.WriteS8(-3);
        outer.WriteU16(0xBEEF);
        outer.WriteS16(-12345);
        // Stored as 16 bits, so it reads back through ReadU16 as 0xE9.
        outer.WriteWChar(u'\u00e9');
        outer.WriteU32(0xDEADBEEF);
        outer.WriteInt(-7);
        outer.WriteFloat(3.25f);
        outer.WriteGUID(cGUID(0x12AB, 5));
        {
            cWriteBlock inner(file, 1);
            inner.WriteBools(3, bools);
            inner.WriteIntArray(3, ints);
            inner.WriteU16Array(2, shorts);
            inner.WriteU16Array(2, signedShorts);
            inner.WriteFloatArray(2, floats);
            inner.WriteChars(3, "abc");
            // Counts of zero or less write nothing. A single stray byte here would put the inner
            // block's reader out of step with its end magic.
            inner.WriteRaw(0, "never");
            inner.WriteIntArray(-1, ints);
        }
        outer.WriteName(cName("Door12"));
        path.Write(outer);
        cGUID(7, 8).Write(outer);
    });

    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("values.obj").c_str()));
    cReadBlock outer(file, 3, true);
    EXPECT_EQ(outer.GetVersion(), 3u);
    EXPECT_TRUE(outer.ReadBool());
    EXPECT_EQ(outer.ReadU8(), 200);
    EXPECT_EQ(outer.ReadChar(), -3);
    EXPECT_EQ(outer.ReadU16(), 0xBEEF);
    EXPECT_EQ(outer.ReadS16(), -12345);
    EXPECT_EQ(outer.ReadU16(), 0xE9);
    EXPECT_EQ(outer.ReadRaw32(), 0xDEADBEEFu);
    EXPECT_EQ(outer.ReadInt(), -7);
    EXPECT_EQ(outer.ReadFloat(), 3.25f);
    cGUID guid;
    outer.ReadGUID(guid);
    EXPECT_EQ(guid, cGUID(0x12AB, 5));
    {
        cReadBlock inner(file, 1, true);
        bool b[3] = {};
        // The signed ints are read through the unsigned reader, so -1 arrives as 0xFFFFFFFF and is
        // cast back for the comparison.
        uint32_t u[3] = {};
        uint16_t s[2] = {};
        int16_t ss[2] = {};
        float f[2] = {};
        // The fourth byte stays zero as the terminator of "abc". The zero-length ReadRaw below
        // points at it and must leave it alone.
        char c[4] = {};
        inner.ReadBools(3, b);
        inner.ReadU32Array(3, u);
        inner.ReadU16Array(2, s);
        inner.ReadS16Array(2, ss);
        inner.ReadFloatArray(2, f);
        inner.ReadBytes(3, c);
        inner.ReadRaw(0, c + 3);
        inner.ReadU32Array(-5, u);
        EXPECT_TRUE(b[0] && !b[1] && b[2]);
        EXPECT_EQ(static_cast<int32_t>(u[0]), -1);
        EXPECT_EQ(u[2], 0x7FFFFFFFu);
        EXPECT_EQ(s[1], 0xFFFF);
        EXPECT_EQ(ss[0], -2);
        EXPECT_EQ(f[1], -0.25f);
        EXPECT_STREQ(c, "abc");
        inner.End();
    }
    cName name;
    outer.ReadName(name);
    EXPECT_TRUE(name == cName("Door12"));
    cFixedString back;
    back.Read(outer);
    // Compares the whole buffer and not only the text, so the bytes behind the terminator must
    // survive the trip as well.
    EXPECT_EQ(std::memcmp(back.c_str(), path.c_str(), cFixedString::cFIXEDSTRING_SIZE), 0);
    guid.Read(outer);
    EXPECT_EQ(guid, cGUID(7, 8));
    outer.End();
    file.Close();
    // No assertion means that the begin and end magics of both blocks were found where the reader
    // looked for them.
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ObjectFile, BlocksLargerThanTheWriteWindow) {
    // Blocks whose end offset is patched far behind the write position, and single writes larger
    // than the writer's window, land where they belong.
    std::vector<uint8_t> big(70000);
    // The pattern repeats only every 256 bytes, so data that lands shifted by any other distance
    // compares unequal.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 1);
    WriteFile("large.obj", [&](cFile& file) {
        cWriteBlock outer(file, 2);
        for (uint32_t i = 0; i < 10000; ++i) outer.WriteU32(i);
        {
            cWriteBlock inner(file, 3);
            inner.WriteRaw(static_cast<int>(big.size()), big.data());
            inner.WriteU8(9);
        }
        outer.WriteU32(TRAILER);
    });
    std::vector<uint8_t> b = Bytes("large.obj");
    // The inner block starts behind the outer header and 10000 words, at 40020. Its 12-byte header
    // and 70001 content bytes end at 110033, rounded up to 110036.
    const uint32_t innerStart = 20 + 40000, innerEnd = cAlign4(innerStart + 12 + 70001);
    EXPECT_EQ(Word(b, 12), innerEnd + 4 + 4);  // the outer block ends behind the trailer
    EXPECT_EQ(Word(b, innerStart + 4), innerEnd);
    // Behind the inner end offset come the inner end magic, the trailer, the outer end magic and
    // the end-of-file magic, 4 bytes each, giving 110052.
    ASSERT_EQ(b.size(), innerEnd + 4 + 4 + 4 + 4);

    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("large.obj").c_str()));
    cReadBlock outer(file, 2, true);
    std::vector<uint32_t> values(10000);
    outer.ReadU32Array(10000, values.data());
    EXPECT_EQ(values[9999], 9999u);
    cReadBlock inner(file, 3, true);
    std::vector<uint8_t> back(big.size());
    inner.ReadBytes(static_cast<int>(back.size()), back.data());
    EXPECT_EQ(back, big);
    EXPECT_EQ(inner.ReadU8(), 9);
    inner.End();
    EXPECT_EQ(outer.ReadU32(), TRAILER);
    outer.End();
    file.Close();
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ObjectFile, NonZeroBoolBytesReadTrue) {
    WriteFile("bools.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        block.WriteU8(0);
        block.WriteU8(2);
        block.WriteU8(0xFF);
    });
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("bools.obj").c_str()));
    cReadBlock block(file, 1, true);
    // Each element starts as the opposite of what is expected, so a value that was not written
    // shows up.
    bool b[3] = {true, false, false};
    block.ReadBools(3, b);
    EXPECT_FALSE(b[0]);
    EXPECT_TRUE(b[1]);
    EXPECT_TRUE(b[2]);
    block.End();
}

TEST_F(ObjectFile, NewerBlockIsSkippedAndTheDataAfterItReads) {
    // Version 3 still writes the float, since Write only asks for 2 or more. The block is refused
    // for its number, not for its content.
    cTestValue::s_nWriteVersion = 3;
    WriteFile("newer.obj", [](cFile& file) {
        cTestValue value;
        value.SetName("Newer");
        value.m_nA = 41;
        value.m_fB = 2.5f;
        value.Write(file);
        cWriteBlock after(file, 1);
        after.WriteU32(TRAILER);
    });
    cTestValue::s_nCodeVersion = 2;
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("newer.obj").c_str()));
    cTestValue value;
    EXPECT_FALSE(value.Read(file, &m_pool));
    // The file holds 41 and a name, so the untouched members show that no field of the refused
    // block was taken over.
    EXPECT_EQ(value.m_nA, 0);
    EXPECT_TRUE(value.GetNameRecord().IsEmpty());
    EXPECT_TRUE(log.Asserted("nVersion <= nCodeVersion",
                             "ReadBlock file version is newer than code.\r\nPlease update your binaries."));
    EXPECT_TRUE(
        log.Contains("Read failed for object of type: [cTestValue]. FileVersion: [3/2]", LOG_WARNING));
    cReadBlock after(file, 1, true);
    EXPECT_EQ(after.ReadU32(), TRAILER);
    after.End();
    file.Close();
    // Only the version check asserts. Skipping the block, reading the next one and closing the
    // file add no further assertion.
    EXPECT_EQ(log.Assertions().size(), 1u);
}

TEST_F(ObjectFile, OlderVersionsReadWhatTheyHold) {
    cTestValue::s_nWriteVersion = 1;
    WriteFile("older.obj", [](cFile& file) {
        cTestValue value;
        value.SetName("Older");
        value.m_nA = 9;
        value.m_fB = 7.0f;  // not in version 1
        value.Write(file);
    });
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("older.obj").c_str()));
    cTestValue value;
    // Set to a value that is neither the written 7.0 nor zero, so the check below shows that the
    // member was left alone.
    value.m_fB = -1.0f;
    EXPECT_TRUE(value.Read(file, &m_pool));
    EXPECT_STREQ(value.GetName(), "Older");
    EXPECT_EQ(value.m_nA, 9);
    EXPECT_EQ(value.m_fB, -1.0f);
    file.Close();
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ObjectFile, UnderReadFailsTheEndMagicAndRecovers) {
    WriteFile("under.obj", [](cFile& file) {
        {
            cWriteBlock block(file, 1);
            block.WriteU32(1);
            block.WriteU32(2);
        }
        cWriteBlock after(file, 1);
        after.WriteU32(TRAILER);
    });
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("under.obj").c_str()));
    cReadBlock block(file, 1, true);
    EXPECT_EQ(block.ReadU32(), 1u);
    // The content is 1 at 20 and 2 at 24, with the end magic at 28. After one read End finds the 2
    // where it looks for the magic and asserts, then moves to 32, where the next block begins.
    block.End();
    EXPECT_TRUE(log.Asserted("!m_bValidate || ( nMagicNum == cWriteBlock::MAGICNUMBER_END )"));
    cReadBlock after(file, 1, true);
    EXPECT_EQ(after.ReadU32(), TRAILER);
    after.End();
    file.Close();
    EXPECT_EQ(log.Assertions().size(), 1u);
}

// A reader that reads fewer or more fields than the block holds: the missing fields read zero,
// never the next block's bytes, and a word in the block that looks like the end magic does not
// stop reading short of the block's end.
TEST_F(ObjectFile, MisreadBlocksEndAtTheirStoredEnd) {
    WriteFile("misread.obj", [](cFile& file) {
        {
            cWriteBlock block(file, 1);
            block.WriteU32(1);
            block.WriteU32(cWriteBlock::MAGICNUMBER_END);
            block.WriteU32(3);
        }
        {
            cWriteBlock block(file, 1);
            block.WriteU32(4);
        }
        cWriteBlock after(file, 1);
        after.WriteU32(TRAILER);
    });
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("misread.obj").c_str()));
    {
        cReadBlock under(file, 1, true);
        EXPECT_EQ(under.ReadU32(), 1u);
        // Reading stopped at 24, where the content holds the same word as the end magic, so End
        // succeeds. The stored end is 32, and only going on from 36 finds the next block.
        EXPECT_TRUE(under.End());
    }
    {
        // This block's content is the four bytes at 48. Without the limit the second read would
        // give the end magic at 52 and the third the begin magic at 56.
        cReadBlock over(file, 1, true);
        EXPECT_EQ(over.ReadU32(), 4u);
        EXPECT_EQ(over.ReadU32(), 0u);  // not the end magic
        EXPECT_EQ(over.ReadU32(), 0u);  // not the next block
        over.End();
    }
    cReadBlock after(file, 1, true);
    EXPECT_EQ(after.ReadU32(), TRAILER);
    EXPECT_TRUE(after.End());
    EXPECT_FALSE(file.IsDamaged());
    file.Close();
}

TEST_F(ObjectFile, WrongMagicsAssert) {
    WriteFile("magic.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        block.WriteU32(5);
    });
    std::vector<uint8_t> b = Bytes("magic.obj");
    ASSERT_EQ(b.size(), 32u);
    // The end offset at 12 and the version at 16 stay intact, so the reader asserts on the magic
    // but can still read the 5.
    SetWord(b, 8, 0x12345678);   // begin magic
    SetWord(b, 28, 0xFFFFFFFF);  // end of file magic
    SetBytes("magic.obj", b);
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("magic.obj").c_str()));
    cReadBlock block(file, 1, true);
    EXPECT_TRUE(log.Asserted("!bValidate || ( nMagicNum == cWriteBlock::MAGICNUMBER_BEGIN )"));
    EXPECT_EQ(block.ReadU32(), 5u);
    block.End();
    file.Close(true);
    EXPECT_TRUE(log.Asserted("nMagicNum == MAGICNUMBER_END_FILE"));
    // Without validation the magics are not looked at.
    log.Clear();
    ASSERT_TRUE(file.Open(PathOf("magic.obj").c_str()));
    // Opened without validation and ended with its one word unread. That mismatch would assert in
    // a validating reader.
    cReadBlock quiet(file, 1, false);
    quiet.End();
    file.Close(false);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ObjectFile, DamagedBlockEndsFailTheReadCleanly) {
    // A cTestValue (outer block at 8, its cNamed block at 20) followed by a trailer block.
    WriteFile("damaged.obj", [](cFile& file) {
        cTestValue value;
        value.SetName("Damaged");
        value.m_nA = 5;
        value.Write(file);
        cWriteBlock after(file, 1);
        after.WriteU32(TRAILER);
    });
    const std::vector<uint8_t> good = Bytes("damaged.obj");
    // This is 72: the nested block runs from 20 to 64 with its 28-byte name record at 32, then
    // come the int at 64 and the float at 68.
    const uint32_t outerEnd = Word(good, 12);
    ASSERT_EQ(Word(good, 20), 0xBBBBBBBBu);
    // One patch of an end offset: where it is stored, the value put there, and a label for failure
    // messages. Offset 12 belongs to the outer block and 24 to the nested one.
    struct Case {
        size_t at;
        uint32_t end;
        const char* what;
    };
    // With an outer end of 72 and 100 bytes in the file, 73 is unaligned, 8 and 16 lie before the
    // content at 20, and 100 leaves no room for the end magic. 0xFFFFFFFC plus 4 wraps to 0 in 32
    // bits, so a plain sum would seem to fit. For the nested block 76 lies beyond 72, and 28 is
    // inside its own header.
    const Case cases[] = {
        {12, outerEnd + 1, "unaligned"},
        {12, 8, "before its start"},
        {12, 16, "inside its header"},
        {12, static_cast<uint32_t>(good.size()), "end magic past the file"},
        {12, 0xFFFFFFFC, "far past the file"},
        {24, outerEnd + 4, "nested block past its enclosure"},
        {24, 28, "nested block inside its header"},
    };
    for (const Case& c : cases) {
        // Each case starts from the good bytes, so only one offset is wrong at a time.
        std::vector<uint8_t> bad = good;
        SetWord(bad, c.at, c.end);
        SetBytes("damaged.obj", bad);
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(PathOf("damaged.obj").c_str()));
        cTestValue value;
        EXPECT_FALSE(value.Read(file, &m_pool)) << c.what;
        EXPECT_TRUE(file.IsDamaged()) << c.what;
        EXPECT_EQ(log.Count("Damaged block in [" + PathOf("damaged.obj") + "]"), 1) << c.what;
        EXPECT_TRUE(log.Contains("Read failed for object of type: [cTestValue]")) << c.what;
        // Every later block of the file fails as well: nothing is read from a file out of step.
        cReadBlock after(file, 1, true);
        EXPECT_EQ(after.GetVersion(), cReadBlock::VERSION_INVALID) << c.what;
        EXPECT_EQ(after.ReadU32(), 0u) << c.what;
        after.End();
        // Even with the end-of-file check asked for, closing a damaged file raises no assertion.
        // Closing also clears the damaged state.
        file.Close(true);
        EXPECT_FALSE(file.IsDamaged());
        EXPECT_TRUE(log.Assertions().empty()) << c.what;
    }
}

TEST_F(ObjectFile, FailedBlockReadsZerosAndReadingGoesOnBehindIt) {
    WriteFile("failed.obj", [](cFile& file) {
        cWriteBlock outer(file, 1);
        outer.WriteU32(1);
        {
            cWriteBlock failing(file, 1);
            failing.WriteU32(7);
            failing.WriteU32(8);
            // Declared after the failing block, so it is destroyed first and ends inside it. C++
            // destroys locals in reverse order.
            cWriteBlock inner(file, 1);
            inner.WriteU32(9);
        }
        outer.WriteU32(2);
        // Ended by hand because the next block is written while this one is still in scope.
        // Without it the next block would be nested.
        outer.End();
        cWriteBlock next(file, 1);
        next.WriteU32(3);
    });
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("failed.obj").c_str()));
    cReadBlock outer(file, 1, true);
    EXPECT_EQ(outer.ReadU32(), 1u);
    cReadBlock failing(file, 1, true);
    EXPECT_EQ(failing.ReadU32(), 7u);
    failing.FailBlock();  // as a refused count does
    EXPECT_TRUE(failing.HasFailed());
    EXPECT_FALSE(outer.HasFailed());
    EXPECT_TRUE(file.IsDamaged());
    // The failure is limited to one block whose stored end is still good, so the file counts as
    // damaged only until that block ends. A bad end offset, by contrast, spoils every later block.
    EXPECT_FALSE(file.IsStructureDamaged());
    EXPECT_EQ(failing.GetBytesLeft(), 0u);
    EXPECT_EQ(failing.ReadU32(), 0u);  // the 8 is not read
    cReadBlock inner(file, 1, true);   // opened inside the failed block: nothing read
    EXPECT_EQ(inner.GetVersion(), cReadBlock::VERSION_INVALID);
    EXPECT_EQ(inner.ReadU32(), 0u);
    EXPECT_FALSE(inner.End());
    EXPECT_FALSE(failing.End());
    EXPECT_FALSE(file.IsDamaged());
    // The reader has jumped over the unread 8 and the whole inner block to the stored end of the
    // failed one, and the enclosing block carries on.
    EXPECT_EQ(outer.ReadU32(), 2u);
    EXPECT_TRUE(outer.End());
    cReadBlock next(file, 1, true);
    EXPECT_EQ(next.ReadU32(), 3u);
    EXPECT_TRUE(next.End());
    file.Close(true);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ObjectFile, OwnedObjects) {
    cTestValue::s_nWriteVersion = 2;
    WriteFile("owned.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        cTestValue value;
        value.SetName("Owned");
        value.m_nA = 77;
        block.WriteObjectRef(&value);
        block.WriteObjectRef(&value);
        block.WriteObjectRef(nullptr);
        block.WriteObjectRef(&value);
        block.WriteU32(TRAILER);
    });
    std::vector<uint8_t> b = Bytes("owned.obj");
    // A reference begins with the type id, here the first word of the block's content, and the
    // object's own block follows it.
    EXPECT_EQ(Word(b, 20), static_cast<uint32_t>(TESTTYPE_VALUE));

    cLogCapture log;
    cTestRoot owner;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("owned.obj").c_str()));
    cReadBlock block(file, 1, true);
    // An empty slot gets an object of the stored class.
    cBase* slot = nullptr;
    EXPECT_TRUE(block.ReadObject(&m_pool, &owner, slot));
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->IsType(cTestValue::Type()));
    auto* value = static_cast<cTestValue*>(slot);
    EXPECT_EQ(value->m_nA, 77);
    EXPECT_STREQ(value->GetName(), "Owned");
    EXPECT_EQ(value->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPool(slot), &m_pool);
    // A slot holding the stored class reads into the same object.
    value->m_nA = 0;
    EXPECT_TRUE(block.ReadObject(&m_pool, &owner, slot));
    EXPECT_EQ(slot, value);
    EXPECT_EQ(value->m_nReads, 2);
    EXPECT_EQ(value->m_nA, 77);
    // -1 empties the slot.
    uint32_t used = m_pool.GetAllocator()->GetUsedSize();
    EXPECT_TRUE(block.ReadObject(&m_pool, &owner, slot));
    EXPECT_EQ(slot, nullptr);
    EXPECT_LT(m_pool.GetAllocator()->GetUsedSize(), used);
    // A slot holding another class gets a new object.
    slot = cTestOtherValue::Type()->New(&m_pool, &owner);
    EXPECT_TRUE(block.ReadObject(&m_pool, &owner, slot));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsType(cTestValue::Type()));
    EXPECT_EQ(static_cast<cTestValue*>(slot)->m_nA, 77);
    EXPECT_EQ(block.ReadU32(), TRAILER);
    block.End();
    delete slot;
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ObjectFile, OwnedObjectsThatCannotBeMadeAreSkipped) {
    WriteFile("skip.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        // An id no class holds, with its block.
        block.WriteInt(TESTTYPE_UNREGISTERED);
        {
            cWriteBlock data(file, 4);
            data.WriteU32(1);
            data.WriteU32(2);
        }
        block.WriteU32(TRAILER);
        cTestNoCreator noCreator;
        // The trailers differ by one from place to place, so a skip that lands on the wrong one
        // fails its check.
        block.WriteObjectRef(&noCreator);
        block.WriteU32(TRAILER + 1);
        cTestValue value;
        block.WriteObjectRef(&value);  // into a slot for another class
        block.WriteU32(TRAILER + 2);
        block.WriteObjectRef(&value);  // skipped by reference
        block.WriteObjectRef(nullptr);
        block.WriteU32(TRAILER + 3);
    });
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("skip.obj").c_str()));
    cReadBlock block(file, 1, true);
    // The slot starts out filled, so the nullptr below shows that a failed read empties it and
    // does not keep the old object.
    cBase* slot = cTestRoot::Type()->New(&m_pool, nullptr);
    EXPECT_FALSE(block.ReadObject(&m_pool, nullptr, slot));
    EXPECT_EQ(slot, nullptr);
    std::string notInit = "Type " + std::to_string(TESTTYPE_UNREGISTERED) + " not initialized";
    EXPECT_TRUE(log.Asserted("s_types[ nTypeId ].m_nTypeId > 0", notInit.c_str()));
    EXPECT_EQ(block.ReadU32(), TRAILER);

    EXPECT_FALSE(block.CreateObject(&m_pool, nullptr, slot));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(block.ReadU32(), TRAILER + 1);

    // The pointer's class limits what may be stored in the slot. The cTestValue in the file could
    // be created, but it is not a cTestOtherValue, so its block is passed over.
    cTestOtherValue* typed = nullptr;
    EXPECT_FALSE(block.ReadObject(&m_pool, nullptr, typed));
    EXPECT_EQ(typed, nullptr);
    EXPECT_TRUE(
        log.Contains("Owned object of type [cTestValue] cannot stand where a [cTestOtherValue] is kept"));
    EXPECT_EQ(block.ReadU32(), TRAILER + 2);

    // The first call passes a full object and the second a null reference.
    block.SkipObjectRef();
    block.SkipObjectRef();
    EXPECT_EQ(block.ReadU32(), TRAILER + 3);
    block.End();
    file.Close();
    // Only the unregistered id asserts. The class without a creator and the wrong class for the
    // slot are refused without an assertion.
    EXPECT_EQ(log.Assertions().size(), 1u);
}

TEST_F(ObjectFile, NamedRecord) {
    WriteFile("named.obj", [](cFile& file) {
        cNamed named;
        named.SetName("Lever");
        named.Write(file);
        cWriteBlock after(file, 1);
        after.WriteU32(TRAILER);
    });
    std::vector<uint8_t> b = Bytes("named.obj");
    // Block at 8, the cName record at 20: u32 20, 20 characters, i16 length, u16 hash.
    EXPECT_EQ(Word(b, 16), 1u);
    EXPECT_EQ(Word(b, 20), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[24])), "Lever");
    EXPECT_EQ(b[44] | (b[45] << 8), 5);
    EXPECT_EQ(b[46] | (b[47] << 8), cName("Lever").GetHash());
    EXPECT_EQ(Word(b, 12), 48u);

    // Counts the change notices: one for a name that was read, none for a block that was refused.
    struct cCounting : public cNamed {
        void OnNameChanged() override { ++m_nChanges; }
        int m_nChanges = 0;
    };
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("named.obj").c_str()));
    cCounting named;
    EXPECT_TRUE(named.Read(file, &m_pool));
    EXPECT_STREQ(named.GetName(), "Lever");
    EXPECT_EQ(named.m_nChanges, 1);
    // The trailer block is still unread at this point, so the file is closed without the
    // end-of-file check.
    file.Close(false);

    // Version 2 is not read: the block is skipped and the data after it reads.
    SetWord(b, 16, 2);
    SetBytes("named.obj", b);
    ASSERT_TRUE(file.Open(PathOf("named.obj").c_str()));
    cCounting other;
    EXPECT_FALSE(other.Read(file, &m_pool));
    EXPECT_TRUE(other.GetNameRecord().IsEmpty());
    EXPECT_EQ(other.m_nChanges, 0);
    EXPECT_TRUE(log.Contains("Read failed for object of type: [cNamed]. FileVersion: [2/1]", LOG_WARNING));
    cReadBlock after(file, 1, true);
    EXPECT_EQ(after.ReadU32(), TRAILER);
    after.End();
}

TEST_F(ObjectFile, DamagedNameRecords) {
    WriteFile("name.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        block.WriteName(cName("Lever"));
    });
    const std::vector<uint8_t> good = Bytes("name.obj");
    // One patched name record: the stored maximum and length, whether the rest of the text is
    // overwritten, and the length, text and hash source expected after reading.
    struct Case {
        uint32_t maxLength;
        int16_t length;
        bool overwriteTail;  // characters after the length set to 'x'
        int expectLength;
        const char* text;
        bool storedHash;
    };
    // The text field holds 20 characters including the terminator, so stored lengths of 20 and 25
    // are both cut to 19: "Lever" and 14 of the 15 x's. A negative length gives an empty name. The
    // stored hash is kept only when the length did not have to be corrected.
    const Case cases[] = {
        {20, 5, false, 5, "Lever", true},
        {24, 5, false, 5, "Lever", true},                  // asserts, read all the same
        {20, 25, true, 19, "Leverxxxxxxxxxxxxxx", false},  // too long: cut, terminated, hashed again
        {20, 20, true, 19, "Leverxxxxxxxxxxxxxx", false},
        {20, -3, true, 0, "", false},
        {20, 3, true, 3, "Lev", true},  // characters behind the length are dropped
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        SetWord(bad, 20, c.maxLength);
        // Fills bytes 29 to 43, the rest of the text field, so no terminator is left in the file.
        if (c.overwriteTail) std::memset(&bad[24 + 5], 'x', 15);
        std::memcpy(&bad[44], &c.length, 2);
        // A made-up value, so that a hash taken from the file can be told from one worked out from
        // the text.
        const uint16_t storedHash = 0x1234;
        std::memcpy(&bad[46], &storedHash, 2);
        SetBytes("name.obj", bad);
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(PathOf("name.obj").c_str()));
        cReadBlock block(file, 1, true);
        cName name;
        block.ReadName(name);
        block.End();
        EXPECT_EQ(name.GetLength(), c.expectLength) << c.length;
        EXPECT_STREQ(name.c_str(), c.text) << c.length;
        EXPECT_EQ(name.GetHash(), c.storedHash ? storedHash : cName::Hash(c.text, c.expectLength))
            << c.length;
        EXPECT_EQ(log.Asserted("nMaxLength == MAX_LENGTH"), c.maxLength != 20) << c.length;
        // A kept 0x1234 was not worked out from the text, so the comparison with a fresh cName is
        // made only where the hash was computed again.
        if (!c.storedHash) {
            EXPECT_TRUE(name == cName(c.text)) << c.length;
        }
    }
}

TEST_F(ObjectFile, FixedStringFromADamagedFileIsTerminated) {
    cFixedString full;
    std::memset(full.GetBuffer(), 'x', cFixedString::cFIXEDSTRING_SIZE);  // no terminator at all
    WriteFile("text.obj", [&](cFile& file) {
        cWriteBlock block(file, 1);
        full.Write(block);
    });
    EXPECT_EQ(Bytes("text.obj")[20 + 255], 'x');  // written as it stood
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("text.obj").c_str()));
    cReadBlock block(file, 1, true);
    cFixedString back;
    back.Read(block);
    block.End();
    // Of the 256 stored bytes the last is given up for the terminator, which leaves 255
    // characters.
    EXPECT_EQ(back.GetLength(), 255);
    EXPECT_EQ(std::string(back.c_str()), std::string(255, 'x'));
}

TEST_F(ObjectFile, ReadsPastTheFileEndGiveZeros) {
    WriteFile("short.obj", [](cFile&) {});
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("short.obj").c_str()));
    // Just the 8-byte header and the 4-byte end-of-file magic, which the block reader then meets
    // in place of a begin magic.
    EXPECT_EQ(file.GetSize(), 12u);
    cReadBlock block(file, 1, true);  // nothing but the end magic: damaged
    EXPECT_TRUE(file.IsDamaged());
    EXPECT_TRUE(log.Asserted("!bValidate || ( nMagicNum == cWriteBlock::MAGICNUMBER_BEGIN )"));
    log.Clear();
    // Filled with other values first, so the zeros show that a read past the end overwrites its
    // target and does not leave it alone.
    uint32_t values[4] = {1, 2, 3, 4};
    block.ReadU32Array(4, values);
    for (uint32_t v : values) EXPECT_EQ(v, 0u);
    cGUID guid(1, 1);
    block.ReadGUID(guid);
    EXPECT_FALSE(guid.IsValid());
    cBase* slot = nullptr;
    EXPECT_FALSE(block.ReadObject(&m_pool, nullptr, slot));
    EXPECT_EQ(slot, nullptr);
    block.End();
    file.Close();
    EXPECT_TRUE(log.Assertions().empty());
}

}  // namespace

// Stands outside the unnamed namespace but can still name the fixture, because that namespace's
// members are visible in the rest of this source file.
TEST_F(ObjectFile, BytesLeftCountDownToTheBlockEnd) {
    WriteFile("left.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        block.WriteU32(1);
        block.WriteU32(2);
        block.WriteU8(3);
    });
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("left.obj").c_str()));
    cReadBlock block(file, 1, true);
    EXPECT_EQ(block.GetBytesLeft(), 12u);  // 9 bytes padded to 12
    block.ReadU32();
    EXPECT_EQ(block.GetBytesLeft(), 8u);
    // Moves over the remaining 8 bytes, padding included, without reading them.
    block.Skip();
    EXPECT_EQ(block.GetBytesLeft(), 0u);
    block.End();
}

TEST_F(ObjectFile, NestingDeeperThanTheLimitDamagesTheFile) {
    // A chain of nested blocks, each holding its depth and the next block.
    auto writeChain = [this](const char* name, int depth) {
        WriteFile(name, [depth](cFile& file) {
            // The number of open blocks is known only at run time, so they are held by pointer and
            // not nested as scopes.
            std::vector<cWriteBlock*> blocks;
            for (int i = 0; i < depth; ++i) {
                blocks.push_back(new cWriteBlock(file, 1));
                blocks.back()->WriteU32(static_cast<uint32_t>(i));
            }
            // The innermost block must end first, because each block's end offset has to lie
            // behind all the blocks it contains.
            for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) delete *it;
        });
    };
    // Reads the chain recursively; the depth reached, -1 when a block failed.
    struct Reader {
        static int Read(cFile& file, int depth, int max) {
            cReadBlock block(file, 1, true);
            int reached = -1;
            // The version is checked first because a failed block reads as 0, which would pass for
            // the right content at depth 0. A -1 from deeper down is handed up unchanged through
            // every level.
            if (block.IsVersion(1) && block.ReadU32() == static_cast<uint32_t>(depth))
                reached = depth + 1 < max ? Read(file, depth + 1, max) : depth + 1;
            block.End();
            return reached;
        }
    };
    writeChain("deep_ok.obj", cReadBlock::MAX_DEPTH);
    // One block more than the limit, so only the innermost is refused when the chain is read.
    writeChain("deep_bad.obj", cReadBlock::MAX_DEPTH + 1);
    cLogCapture log;
    {
        cFile file;
        ASSERT_TRUE(file.Open(PathOf("deep_ok.obj").c_str()));
        EXPECT_EQ(Reader::Read(file, 0, cReadBlock::MAX_DEPTH), cReadBlock::MAX_DEPTH);
        // Each End takes its level off again, so the count is back at zero once the recursion has
        // returned.
        EXPECT_EQ(file.GetBlockDepth(), 0);
        EXPECT_FALSE(file.IsDamaged());
    }
    EXPECT_TRUE(log.Lines().empty());
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("deep_bad.obj").c_str()));
    // Blocks 0 to 1023 open, and the one at depth 1024 is refused. Its -1 travels up to the first
    // call, and the damage remains after all the blocks have ended.
    EXPECT_EQ(Reader::Read(file, 0, cReadBlock::MAX_DEPTH + 1), -1);
    EXPECT_TRUE(file.IsDamaged());
    EXPECT_EQ(file.GetBlockDepth(), 0);
    EXPECT_TRUE(log.Contains("nested deeper than [1024]", LOG_ERROR));
    file.Close(false);
}
