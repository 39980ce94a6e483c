/*
 * Checks the cRecord templates, which derive Write, Read, CopyFrom and ForEach of a class from one
 * list of its fields. The test classes declare such lists and forward their virtual methods to
 * them. The fixtures write files into a scratch directory, compare their words with forms written
 * by hand, and read them back into objects from a pool, while cLogCapture collects the messages. A
 * class has to be registered through its Type() before it is created from its type or read by its
 * stored type id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "ccore/clanguagesubscriber.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "common/testtypeids.h"

namespace {

// A small object with a record of its own (version 1: one int), owned by the records below.
class cTestPart : public cBase {
public:
    // The static local registers the class on the first call, and later calls return the same
    // pointer. Each test class adds its own offset to TESTTYPE_RECORDS_FIRST, so that the ids stay
    // distinct.
    static cType* Type() {
        static cType* s_pType = cType::Register("cTestPart", "Test Part", TESTTYPE_RECORDS_FIRST,
                                                cBase::Type(), &cNewObject<cTestPart>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cTestPart(cBase* owner = nullptr, int32_t value = 0) : cBase(owner), m_nValue(value) {}
    ~cTestPart() override { ++s_nDestroyed; }
    void Write(cFile& file) const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Defined after the class, because its base list takes the addresses of members, which must be
    // declared by then.
    struct Record;
    int32_t m_nValue;
    // Counts destructions of all parts, including locals and parts held by value, and is never
    // reset. A test therefore has to compare two readings instead of expecting an absolute number.
    static inline int s_nDestroyed = 0;
};

struct cTestPart::Record : cRecord<cTestPart, cBase, 1, 1, cField<&cTestPart::m_nValue>> {};

void cTestPart::Write(cFile& file) const { Record::Write(*this, file); }
bool cTestPart::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
void cTestPart::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

// The record of three versions: writes 3, reads 1 to 3, on a cNamed part.
//   every version  m_nCount (i32)
//   1 and 2        m_fOld (float), which version 3 replaced by m_nFlags
//   1 only         a byte that nothing keeps
//   from 2         m_guid, m_pOwned (an owned-object record)
//   from 3         m_nFlags (u16)
//   every version  m_part (a cTestPart held by value: its own block)
//   from 3         m_pChild (owning pointer), m_items (pointer array), m_values (i32 array)
// Records older than 3 set m_nFlags from m_fOld after reading.
class cTestRecord : public cNamed {
public:
    static cType* Type() {
        static cType* s_pType =
            cType::Register("cTestRecord", "Test Record", TESTTYPE_RECORDS_FIRST + 1, cNamed::Type(),
                            &cNewObject<cTestRecord>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cTestRecord(cBase* owner = nullptr) : cNamed(owner) {}
    // Only the raw pointer needs a delete here. m_pChild and m_items are owning members that
    // release their parts themselves, and m_part lives inside the object.
    ~cTestRecord() override { delete m_pOwned; }
    void Write(cFile& file) const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Runs after the fields are read. A version 1 or 2 record with m_fOld 2.5 gets m_nFlags 1. The
    // version test is essential: a version 3 record does not store m_fOld, so without it the flags
    // just read, such as 0x0300, would be replaced by a value taken from an old float.
    void FixUp(cReadBlock& block) {
        if (block.GetVersion() < 3) m_nFlags = m_fOld > 0.0f ? 1 : 0;
    }

    // The numbers after a member in its cField are the first and last version that store it;
    // without a last one it is stored up to the current version. The list order is both the order
    // in the file and the order of the visits, so moving an entry changes the bytes of every
    // version that holds it.
    struct Record;
    int32_t m_nCount = 0;
    float m_fOld = 0.0f;
    cGUID m_guid;
    cTestPart* m_pOwned = nullptr;
    uint16_t m_nFlags = 0;
    cTestPart m_part{this};
    cBasePtr<cTestPart> m_pChild{this};
    cBaseArray<cTestPart> m_items{this};
    cArray<int32_t> m_values;
};

struct cTestRecord::Record
    : cRecord<cTestRecord, cNamed, 3, 1, cField<&cTestRecord::m_nCount>, cField<&cTestRecord::m_fOld, 1, 2>,
              cDropped<uint8_t, 1, 1>, cField<&cTestRecord::m_guid, 2>, cField<&cTestRecord::m_pOwned, 2>,
              cField<&cTestRecord::m_nFlags, 3>, cField<&cTestRecord::m_part>,
              cField<&cTestRecord::m_pChild, 3>, cField<&cTestRecord::m_items, 3>,
              cField<&cTestRecord::m_values, 3>, cOnRead<&cTestRecord::FixUp>> {};

void cTestRecord::Write(cFile& file) const { Record::Write(*this, file); }
bool cTestRecord::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
void cTestRecord::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
bool cTestRecord::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                          uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

// Stands for a typed handle: resolves to a test object that carries mark bits as a cObject does.
class cTestTarget : public cBase {
public:
    explicit cTestTarget(uint32_t marks) : m_nMarks(marks) {}
    void CopyFrom(const cBase*) override {}
    // True when at least one bit of the mask is set, so a mask of 0 gives false.
    bool HasFlags(uint32_t mask) const { return (m_nMarks & mask) != 0; }
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override {
        // Counts only calls of this method. A visit that passes the object straight to the visitor
        // leaves the counter alone, which lets a test tell the two ways apart.
        ++m_nOwnVisits;
        return cBase::ForEach(mark, parent, visitor, userValue, options);
    }

    uint32_t m_nMarks;
    int m_nOwnVisits = 0;
};

struct cTestLink : cHandle {
    // Returns the plain pointer in place of a lookup. It is null for a fresh link, and the link
    // does not own the target, so deleting a link leaves the target alive.
    cTestTarget* Get() const { return m_pTarget; }
    cTestTarget* m_pTarget = nullptr;
};

// Names objects through a handle and an array of handles; only copied and visited here.
class cTestLinks : public cBase {
public:
    static cType* Type() {
        static cType* s_pType = cType::Register("cTestLinks", "Test Links", TESTTYPE_RECORDS_FIRST + 2,
                                                cBase::Type(), &cNewObject<cTestLinks>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cTestLinks(cBase* owner = nullptr) : cBase(owner) {}
    // Only CopyFrom and ForEach are forwarded to the record; Write and Read stay those inherited
    // from cBase.
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    struct Record;
    cTestLink m_link;
    cArray<cTestLink> m_links;
};

struct cTestLinks::Record
    : cRecord<cTestLinks, cBase, 1, 1, cField<&cTestLinks::m_link>, cField<&cTestLinks::m_links>> {};

void cTestLinks::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
bool cTestLinks::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                         uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

// The visits a visitor saw, in order.
struct cVisitLog {
    // Compares addresses, so an expected visit matches only the very same objects, not equal
    // copies of them.
    struct Visit {
        cBase* parent;
        cBase* object;
        bool operator==(const Visit&) const = default;
    };
    // Static so that it can serve as a plain function pointer; the log itself travels in
    // userValue. User() makes that value, and the log must stay alive and in place while a walk
    // uses it.
    static bool Visitor(cBase* parent, cBase* object, uintptr_t userValue) {
        reinterpret_cast<cVisitLog*>(userValue)->m_visits.push_back({parent, object});
        return true;
    }
    uintptr_t User() { return reinterpret_cast<uintptr_t>(this); }
    std::vector<Visit> m_visits;
};

class RecordFile : public ::testing::Test {
protected:
    // Runs before each test, so the registration has to succeed again when the types are already
    // known in the process.
    void SetUp() override { ASSERT_TRUE(cCoreRegisterTypes()); }

    std::string PathOf(const char* name) const { return m_dir / name; }
    // The words of a file written by the function.
    template <class F>
    std::vector<uint32_t> Written(F&& content) {
        cFile file;
        EXPECT_TRUE(file.Create(PathOf("written.obj").c_str()));
        content(file);
        // The file must be closed before it is read back: the expected words end with FILE_END,
        // which the content functions do not write themselves.
        file.Close();
        std::ifstream in(PathOf("written.obj"), std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The division drops up to three odd bytes at the end; the check of the remainder below
        // reports them instead of letting them vanish.
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        EXPECT_EQ(bytes.size() % 4, 0u);
        return words;
    }
    // Opens a file holding the words and reads the object from it; checks that the file ends
    // right behind the record.
    bool ReadWords(const std::vector<uint32_t>& words, cBase& object) {
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        m_dir.Write("read.obj", bytes);
        cFile file;
        EXPECT_TRUE(file.Open(PathOf("read.obj").c_str()));
        bool ok = object.Read(file, &m_pool);
        // Only the closing FILE_END word may be left after the record. NAMED_DOOR has 14 words,
        // which is 56 bytes, so the position must be 52.
        EXPECT_EQ(file.GetCurrentPos() + 4, bytes.size());
        file.Close();
        return ok;
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"RecordTest", 0x20000, 0};
};

// A block is BEGIN, the byte offset of its END counted from the start of the file, its version,
// its contents and END. In NAMED_DOOR the END is word 12, so the offset is 48. In
// LANGUAGE_SUBSCRIBER the inner END is word 8 and the outer one word 9, which gives 32 and 36.
constexpr uint32_t FILE_MAGIC = 0xFBBFFBBF, PLATFORM = 5, BEGIN = 0xBBBBBBBB, END = 0xBEBEBEBE,
                   FILE_END = 0xFEEFFEEF;

// A cNamed "Door": its version-1 block around the 28-byte name record ("Door", length 4, hash
// 7 * 'D' + 3 * 'o' + 7 * 'o' + 3 * 'r' = 0x0788).
const std::vector<uint32_t> NAMED_DOOR = {
    FILE_MAGIC, PLATFORM, BEGIN, 48, 1, 20, 0x726F6F44, 0, 0, 0, 0, 0x07880004, END, FILE_END,
};

// A cLanguageSubscriber: its version-1 block around the cListSubscriber's empty version-1 block.
const std::vector<uint32_t> LANGUAGE_SUBSCRIBER = {
    FILE_MAGIC, PLATFORM, BEGIN, 36, 1, BEGIN, 32, 1, END, END, FILE_END,
};

TEST_F(RecordFile, NamedRecordBytesStayAsTheyWere) {
    cNamed door;
    // The last word of the name record packs two values: 0x07880004 has the hash 0x0788 in its
    // upper half and the length 4 in its lower half.
    door.SetName("Door");
    EXPECT_EQ(Written([&](cFile& file) { door.Write(file); }), NAMED_DOOR);

    // Counts the notifications, because reading a name has to report the change exactly once.
    struct cCounting : cNamed {
        void OnNameChanged() override { ++m_nChanges; }
        int m_nChanges = 0;
    } read;
    cLogCapture log;
    EXPECT_TRUE(ReadWords(NAMED_DOOR, read));
    EXPECT_STREQ(read.GetName(), "Door");
    EXPECT_EQ(read.GetNameRecord().GetHash(), 0x0788);
    EXPECT_EQ(read.m_nChanges, 1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(RecordFile, SubscriberRecordBytesStayAsTheyWere) {
    // Neither class adds a field, so these bytes show the nesting alone: the record of the base
    // class is a complete block inside the block of the derived class, directly after its version.
    cLanguageSubscriber written;
    EXPECT_EQ(Written([&](cFile& file) { written.Write(file); }), LANGUAGE_SUBSCRIBER);
    cLanguageSubscriber read;
    cLogCapture log;
    EXPECT_TRUE(ReadWords(LANGUAGE_SUBSCRIBER, read));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

// The record of each version as its writer of the time put it, by hand.
void WriteByHand(cFile& file, uint32_t version, const char* name) {
    // Uses the block calls directly and not cTestRecord's own record, so a wrong field list cannot
    // make both sides of a comparison wrong in the same way.
    cWriteBlock block(file, version);
    // The base class comes first, as a block of its own with its own version.
    cNamed named;
    named.SetName(name);
    named.Write(file);
    block.WriteInt(7);
    if (version <= 2) block.WriteFloat(2.5f);
    if (version == 1) block.WriteU8(0xAB);
    if (version >= 2) {
        block.WriteU32(0x1234);
        block.WriteU32(0x5678);
        cTestPart owned(nullptr, 42);
        // Stores the type id and then the object's block, so the reader can create the right
        // class. The local part may go out of scope afterwards, since the file holds its contents.
        block.WriteObjectRef(&owned);
    }
    // Narrower than a word, yet Written still expects a file size that is a multiple of 4.
    if (version >= 3) block.WriteU16(0x0300);
    cTestPart part(nullptr, 9);
    // The part held by value is written as its bare block without a type id, because the reader
    // already has the object to fill.
    part.Write(file);
    if (version >= 3) {
        cTestPart child(nullptr, 13);
        block.WriteObjectRef(&child);
        block.WriteU32(2);  // items: a part, then none
        cTestPart item(nullptr, 11);
        block.WriteObjectRef(&item);
        block.WriteObjectRef(nullptr);
        block.WriteU32(3);  // values
        const int32_t values[] = {-1, 0, 1};
        block.WriteIntArray(3, values);
    }
    block.End();
}

class Record : public RecordFile {
protected:
    // The core types come first, since the test types build on cBase and cNamed. Both test types
    // must be known before a file is read, as stored references name cTestPart only by its type
    // id.
    void SetUp() override {
        RecordFile::SetUp();
        cTestPart::Type();
        cTestRecord::Type();
    }
    // A record in the pool, with values that no stored version holds.
    cTestRecord* NewRecord() {
        auto* record = static_cast<cTestRecord*>(cTestRecord::Type()->New(&m_pool, nullptr));
        // These values make a field that was left alone distinguishable from one that was read or
        // cleared: after a version 1 record the GUID must still start with 0xDEAD, not with 0.
        record->m_nCount = -100;
        record->m_fOld = -100.0f;
        record->m_guid.Set(0xDEAD, 0xBEEF);
        record->m_nFlags = 0xFFFF;
        record->m_part.m_nValue = -100;
        return record;
    }
    // Writes the content followed by a trailer block, opens the file and reads the record from it;
    // checks the trailer, so a record that read too much or too little shows.
    template <class F>
    bool ReadBack(F&& content, cTestRecord& record) {
        cFile out;
        EXPECT_TRUE(out.Create(PathOf("record.obj").c_str()));
        content(out);
        // Sits directly behind the record in the same file, so the reader meets it exactly where
        // the record should end.
        cWriteBlock trailer(out, 1);
        trailer.WriteU32(TRAILER);
        trailer.End();
        out.Close();
        cFile in;
        EXPECT_TRUE(in.Open(PathOf("record.obj").c_str()));
        // The result is kept and not checked here, because some tests expect a failure. Even then
        // the trailer must be readable, so a failed read still has to leave the file at the end of
        // the record's block.
        bool ok = record.Read(in, &m_pool);
        cReadBlock after(in, 1, true);
        EXPECT_EQ(after.ReadU32(), TRAILER);
        after.End();
        in.Close();
        return ok;
    }

    static constexpr uint32_t TRAILER = 0x7EC0DE55;
};

TEST_F(Record, WritesTheCurrentVersionAsItsHandWrittenForm) {
    cTestRecord* record = NewRecord();
    record->SetName("Crate");
    record->m_nCount = 7;
    record->m_fOld = 99.0f;  // versions 1 and 2 only: not written
    record->m_guid.Set(0x1234, 0x5678);
    // The record's destructor deletes this part, so it must come from new and must not be deleted
    // by the test.
    record->m_pOwned = new cTestPart(record, 42);
    record->m_nFlags = 0x0300;
    record->m_part.m_nValue = 9;
    record->m_pChild.Set(new cTestPart(record, 13));
    record->m_items.Add(new cTestPart(nullptr, 11));
    record->m_items.Add(nullptr);
    // The second argument fills the new elements. Only the first and the last are changed below,
    // which gives -1, 0, 1 as in the hand-written form.
    record->m_values.SetSize(3, 0);
    record->m_values[0] = -1;
    record->m_values[2] = 1;
    std::vector<uint32_t> kit = Written([&](cFile& file) { record->Write(file); });
    std::vector<uint32_t> hand = Written([&](cFile& file) { WriteByHand(file, 3, "Crate"); });
    EXPECT_EQ(kit, hand);
    // Word 4 follows the two words of the file header, BEGIN and the offset of END.
    EXPECT_EQ(kit.at(4), 3u);  // the block's version
    delete record;
}

TEST_F(Record, ReadsEveryOlderVersionAndKeepsWhatItLacks) {
    struct Case {
        uint32_t version;
        uint32_t guidFirst;
        bool owned;
        uint16_t flags;
        int items;
        int values;
    } cases[] = {
        {1, 0xDEAD, false, 1, 0, 0},  // no GUID yet: kept; flags from the old float
        {2, 0x1234, true, 1, 0, 0},
        {3, 0x1234, true, 0x0300, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A new record for each version, so that nothing read from one version can hide a field
        // missing from the next.
        cTestRecord* record = NewRecord();
        cLogCapture log;
        EXPECT_TRUE(ReadBack([&](cFile& file) { WriteByHand(file, c.version, "Crate"); }, *record));
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_STREQ(record->GetName(), "Crate");
        EXPECT_EQ(record->m_nCount, 7);
        // Version 3 does not store the float, so the value set by NewRecord has to survive.
        EXPECT_EQ(record->m_fOld, c.version <= 2 ? 2.5f : -100.0f);
        EXPECT_EQ(record->m_guid.GetFirst(), c.guidFirst);
        // An assertion, because the checks below follow the pointer.
        ASSERT_EQ(record->m_pOwned != nullptr, c.owned);
        if (c.owned) {
            EXPECT_EQ(record->m_pOwned->m_nValue, 42);
            EXPECT_EQ(record->m_pOwned->GetOwner(), record);
        }
        EXPECT_EQ(record->m_nFlags, c.flags);
        EXPECT_EQ(record->m_part.m_nValue, 9);
        // The items column stands for the child as well: both appear in version 3 only, so the
        // child must be empty exactly when no items are expected.
        ASSERT_EQ(record->m_pChild.IsEmpty(), !c.items);
        ASSERT_EQ(record->m_items.GetSize(), c.items);
        if (c.items) {
            EXPECT_EQ(record->m_pChild.Get()->m_nValue, 13);
            EXPECT_EQ(record->m_pChild.Get()->GetOwner(), record);
            EXPECT_EQ(record->m_items[0]->m_nValue, 11);
            EXPECT_EQ(record->m_items[1], nullptr);
        }
        ASSERT_EQ(record->m_values.GetSize(), c.values);
        if (c.values) {
            EXPECT_EQ(record->m_values[0], -1);
        }
        delete record;
    }
}

TEST_F(Record, ACorruptCountFailsOnlyTheObjectWhoseBlockHoldsIt) {
    // Three records in one block, each with values of its own; the middle one's count is corrupt.
    auto make = [&](const char* name, int32_t base) {
        // The bases 10, 20 and 30 keep the records apart. The middle one holds the values 20, 21,
        // 22, a part with 25 and an item with 26.
        cTestRecord* record = NewRecord();
        record->SetName(name);
        record->m_nCount = base;
        record->m_guid.Set(0x1234, 0x5678);
        record->m_part.m_nValue = base + 5;
        record->m_items.Add(new cTestPart(nullptr, base + 6));
        record->m_values.SetSize(3, 0);
        for (int i = 0; i < 3; ++i) record->m_values[i] = base + i;
        return record;
    };
    // A failed ASSERT leaves only this lambda, so the test still goes on to the other records and
    // deletes the objects.
    auto expectWhole = [](const cBase* object, const char* name, int32_t base) {
        const auto* record = static_cast<const cTestRecord*>(object);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->GetName(), name);
        EXPECT_EQ(record->m_nCount, base);
        EXPECT_EQ(record->m_part.m_nValue, base + 5);
        ASSERT_EQ(record->m_items.GetSize(), 1);
        EXPECT_EQ(record->m_items[0]->m_nValue, base + 6);
        ASSERT_EQ(record->m_values.GetSize(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(record->m_values[i], base + i);
    };
    const char* const names[3] = {"First", "Middle", "Third"};
    const std::vector<uint32_t> good = Written([&](cFile& file) {
        cWriteBlock block(file, 1);
        for (int i = 0; i < 3; ++i) {
            cTestRecord* record = make(names[i], 10 * (i + 1));
            block.WriteObjectRef(record);
            delete record;
        }
    });
    // The id that WriteObjectRef puts before each item. With the count 1 in front and BEGIN
    // behind, it marks the start of a pointer array in the file.
    const uint32_t itemType = static_cast<uint32_t>(cTestPart::Type()->GetTypeId());
    struct Case {
        const char* what;
        std::vector<uint32_t> stored;  // the count and what follows it in the middle record
        std::string error;             // the start of the error the count gets
    } cases[] = {
        {"value array", {3, 20, 21, 22}, "Corrupt array count [65536] in ["},
        {"pointer array", {1, itemType, BEGIN}, "Array count [65536] in ["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> words = good;
        // The pointer array pattern occurs in all three records. They differ only in their values,
        // so a third of the way in lies past the counts of the first one, and the first match
        // belongs to the middle record.
        auto at =
            std::search(words.begin() + words.size() / 3, words.end(), c.stored.begin(), c.stored.end());
        ASSERT_NE(at, words.end());
        *at = 0x10000;
        // Turns the word index into the byte position of the damaged count, which the message for
        // the value array has to name.
        const uint32_t offset = static_cast<uint32_t>(at - words.begin()) * 4;
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        m_dir.Write("three.obj", bytes);

        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(PathOf("three.obj").c_str()));
        cReadBlock block(file, 1, true);
        cBase* slots[3] = {};
        bool ok[3];
        // The three reads share one block, and a failed read must leave the file at the start of
        // the next object; otherwise the third record would be read from the wrong place.
        for (int i = 0; i < 3; ++i) ok[i] = block.ReadObject(&m_pool, nullptr, slots[i]);
        // The damage must stay within the middle object: the outer block still ends properly and
        // the file as a whole is not marked as damaged.
        EXPECT_TRUE(block.End());
        EXPECT_FALSE(file.IsDamaged());
        file.Close(true);
        EXPECT_TRUE(ok[0]);
        EXPECT_FALSE(ok[1]);
        EXPECT_TRUE(ok[2]);
        expectWhole(slots[0], "First", 10);
        expectWhole(slots[2], "Third", 30);
        EXPECT_STREQ(static_cast<cTestRecord*>(slots[1])->GetName(), "Middle");  // read before the count
        const std::string path = PathOf("three.obj");
        EXPECT_TRUE(log.Contains(c.error + path + "]", LOG_ERROR)) << offset;
        if (c.error[0] == 'C') {
            EXPECT_TRUE(log.Contains("at [" + std::to_string(offset) + "]"));
        }
        EXPECT_EQ(log.Count("Read failed for object of type: [cTestRecord]"), 1);
        EXPECT_TRUE(log.Assertions().empty());
        // The failed read also leaves an object in its slot, holding what was read before the bad
        // count, so all three slots need a delete.
        for (cBase* slot : slots) delete slot;
    }
}

TEST_F(Record, VersionsOutsideTheRangeAreReportedAndSkipped) {
    struct Case {
        // The versions of the record's own block and of the cNamed block inside it. In the third
        // case the outer version is accepted but the inner one is not. Both classes then report a
        // failure, the inner one first, because the failed base makes the whole record fail.
        uint32_t outer, named;
        std::vector<std::string> lines;
    } cases[] = {
        {4, 1, {"Read failed for object of type: [cTestRecord]. FileVersion: [4/1]"}},
        {0, 1, {"Read failed for object of type: [cTestRecord]. FileVersion: [0/1]"}},
        {3,
         2,
         {"Read failed for object of type: [cNamed]. FileVersion: [2/1]",
          "Read failed for object of type: [cTestRecord]. FileVersion: [3/1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        cTestRecord* record = NewRecord();
        cLogCapture log;
        bool ok = ReadBack(
            [&](cFile& file) {
                cWriteBlock block(file, c.outer);
                cWriteBlock named(file, c.named);
                named.WriteU32(0);
                named.End();
                block.WriteInt(7);
                block.End();
            },
            *record);
        EXPECT_FALSE(ok);
        std::vector<std::string> warnings;
        // Other messages are passed over; only the failure lines are compared, in the order they
        // were logged.
        for (const cLogCapture::Line& line : log.Lines())
            if (line.text.find("Read failed") != std::string::npos) {
                EXPECT_EQ(line.level, LOG_WARNING);
                warnings.push_back(line.text);
            }
        // Must hold before the loop, which uses the index of a warning to pick the expected line.
        ASSERT_EQ(warnings.size(), c.lines.size());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.lines[i]), std::string::npos);
        // The file holds 7 here, so -100 shows that a record's own fields are not read once its
        // version or its base class is refused.
        EXPECT_EQ(record->m_nCount, -100);
        // Also shows that FixUp does not run after a failed read: for version 0 it would have set
        // the flags to 0, since m_fOld is still -100.
        EXPECT_EQ(record->m_nFlags, 0xFFFF);
        delete record;
    }
}

TEST_F(Record, CopyFromClonesWhatTheRecordOwns) {
    cTestRecord* source = NewRecord();
    source->SetName("Crate");
    source->m_nCount = 7;
    source->m_fOld = 2.5f;
    source->m_guid.Set(1, 2);
    source->m_pOwned = new cTestPart(source, 42);
    source->m_nFlags = 3;
    source->m_part.m_nValue = 9;
    source->m_pChild.Set(new cTestPart(source, 13));
    source->m_items.Add(new cTestPart(nullptr, 11));
    source->m_items.Add(nullptr);
    source->m_values.SetSize(2, 5);
    cTestRecord* target = NewRecord();
    // Gives the target parts of its own, which the copy has to destroy and not just overwrite. Its
    // m_pChild stays empty, so the copy also has to fill a slot that held nothing.
    target->m_pOwned = new cTestPart(target, -1);
    target->m_items.Add(new cTestPart(nullptr, -1));
    // Read after the setup. The part held by value is assigned in place and adds nothing to the
    // difference.
    const int destroyed = cTestPart::s_nDestroyed;

    target->CopyFrom(source);
    EXPECT_EQ(cTestPart::s_nDestroyed - destroyed, 2);  // the target's own owned object and item
    EXPECT_STREQ(target->GetName(), "Crate");
    EXPECT_EQ(target->m_nCount, 7);
    EXPECT_EQ(target->m_fOld, 2.5f);
    EXPECT_EQ(target->m_guid, source->m_guid);
    EXPECT_EQ(target->m_nFlags, 3);
    EXPECT_EQ(target->m_part.m_nValue, 9);
    // The copy takes over the part's value but not its owner, which must remain the object that
    // contains it.
    EXPECT_EQ(target->m_part.GetOwner(), target);
    ASSERT_EQ(target->m_values.GetSize(), 2);
    EXPECT_EQ(target->m_values[1], 5);
    ASSERT_NE(target->m_pOwned, nullptr);
    // Has to be a new object: both records delete their m_pOwned at the end, so a shared pointer
    // would be deleted twice.
    EXPECT_NE(target->m_pOwned, source->m_pOwned);
    EXPECT_EQ(target->m_pOwned->m_nValue, 42);
    EXPECT_EQ(target->m_pOwned->GetOwner(), target);
    ASSERT_NE(target->m_pChild.Get(), nullptr);
    EXPECT_NE(target->m_pChild.Get(), source->m_pChild.Get());
    EXPECT_EQ(target->m_pChild.Get()->m_nValue, 13);
    EXPECT_EQ(target->m_pChild.Get()->GetOwner(), target);
    ASSERT_EQ(target->m_items.GetSize(), 2);
    ASSERT_NE(target->m_items[0], nullptr);
    EXPECT_NE(target->m_items[0], source->m_items[0]);
    EXPECT_EQ(target->m_items[0]->m_nValue, 11);
    // The clone belongs to the target even though the source's item was created without an owner.
    EXPECT_EQ(target->m_items[0]->GetOwner(), target);
    EXPECT_EQ(target->m_items[1], nullptr);

    // Another class, the object itself and null copy nothing.
    cTestPart* kept = target->m_pOwned;
    cNamed other;
    other.SetName("Other");
    // A cNamed is the base class of the target, yet not even the name is copied, because the
    // source is not a cTestRecord.
    target->CopyFrom(&other);
    // Has to be noticed before anything is released, since a copy deletes the old m_pOwned, which
    // here is also the source. The unchanged pointer below confirms it.
    target->CopyFrom(target);
    target->CopyFrom(nullptr);
    EXPECT_STREQ(target->GetName(), "Crate");
    EXPECT_EQ(target->m_pOwned, kept);

    // A source without an owned object empties the target's slot.
    delete source->m_pOwned;
    // Without the reset, the copy below and the source's destructor would both use a deleted part.
    source->m_pOwned = nullptr;
    target->CopyFrom(source);
    EXPECT_EQ(target->m_pOwned, nullptr);

    // A clone is a new object copied the same way.
    cBase* clone = target->Clone(&m_pool, nullptr);
    ASSERT_TRUE(clone && clone->IsType(cTestRecord::Type()));
    auto* copy = static_cast<cTestRecord*>(clone);
    EXPECT_EQ(copy->m_nCount, 7);
    EXPECT_NE(copy->m_items[0], target->m_items[0]);
    EXPECT_EQ(copy->m_items[0]->GetOwner(), copy);
    delete copy;
    delete target;
    delete source;
}

TEST_F(Record, ForEachVisitsTheObjectThenWhatItOwns) {
    cTestRecord* record = NewRecord();
    record->m_pOwned = new cTestPart(record, 1);
    record->m_pChild.Set(new cTestPart(record, 3));
    // The null item stands first to show that the walk skips it and still reaches the item behind
    // it.
    record->m_items.Add(nullptr);
    record->m_items.Add(new cTestPart(nullptr, 2));
    cNamed parent;
    cVisitLog log;
    EXPECT_TRUE(record->ForEach(0, &parent, &cVisitLog::Visitor, log.User(), 0));
    // The record is reported with the parent passed in, and everything it owns with the record as
    // parent. The order follows the field list, so m_part comes between m_pOwned and the child.
    const std::vector<cVisitLog::Visit> expected = {{&parent, record},
                                                    {record, record->m_pOwned},
                                                    {record, &record->m_part},
                                                    {record, record->m_pChild.Get()},
                                                    {record, record->m_items[1]}};
    EXPECT_EQ(log.m_visits, expected);
    EXPECT_FALSE(record->ForEach(0, &parent, nullptr, 0, 0));  // no visitor: the object's own result
    delete record;
}

TEST_F(Record, ForEachVisitsNamedObjectsByTheirMarks) {
    // The fixture registers only the other two classes, so this one has to be registered here.
    cTestLinks::Type();
    cTestTarget unmarked(0), marked(0x0200);
    auto* links = static_cast<cTestLinks*>(cTestLinks::Type()->New(&m_pool, nullptr));
    links->m_link.m_pTarget = &unmarked;
    // Both links start out null and only the first gets a target, so the second covers the null
    // handle inside an array.
    links->m_links.SetSize(2, cTestLink());
    links->m_links[0].m_pTarget = &marked;

    cVisitLog log;
    // The mark 0x0200 is tested against each target's bits: 0 shares none with it, 0x0200 shares
    // one.
    links->ForEach(0x0200, nullptr, &cVisitLog::Visitor, log.User(), 0);
    // The marked object gets only the visitor, the other its own visit; the null handle nothing.
    const std::vector<cVisitLog::Visit> expected = {{nullptr, links}, {links, &unmarked}, {links, &marked}};
    EXPECT_EQ(log.m_visits, expected);
    // Each target appears once in the log whichever way it was reached, so only these counters
    // show which one was visited through its own ForEach.
    EXPECT_EQ(unmarked.m_nOwnVisits, 1);
    EXPECT_EQ(marked.m_nOwnVisits, 0);

    auto* copy = static_cast<cTestLinks*>(cTestLinks::Type()->New(&m_pool, nullptr));
    copy->CopyFrom(links);
    // Handles name objects without owning them, so the copy points to the same targets, whereas
    // owned parts are cloned.
    EXPECT_EQ(copy->m_link.Get(), &unmarked);
    ASSERT_EQ(copy->m_links.GetSize(), 2);
    EXPECT_EQ(copy->m_links[0].Get(), &marked);
    delete copy;
    delete links;
}

}  // namespace
