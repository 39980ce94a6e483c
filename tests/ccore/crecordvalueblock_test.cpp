// The record kit's value blocks: an owned object inside a version-1 block of its own, laid as
// written, copied deep and visited; a block of another version empties the object and leaves the
// rest of the record readable.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/cbaseptr.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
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

// Writes 2, reads 1 and 2: a value block, a plain int, then a value block from version 2.
class cValueBlockRecord : public cBase {
public:
    // The type registers on the first call, and later calls return the same pointer. GetType and
    // cNewObject users both depend on this one registration.
    static cType* Type() {
        static cType* s_pType =
            cType::Register("cValueBlockRecord", "Value Block Record", TESTTYPE_RECORDS_FIRST + 3,
                            cBase::Type(), &cNewObject<cValueBlockRecord>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cValueBlockRecord(cBase* owner = nullptr) : cBase(owner) {}
    void Write(cFile& file) const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Only declared here, because its field list takes the addresses of members that are declared
    // further down. The definition follows the class.
    struct Record;
    cBasePtr<cNamed> m_pFirst{this};
    int32_t m_nMiddle = 0;
    cBasePtr<cNamed> m_pLast{this};
};

// The order of the list is the order in the file, and Lay repeats it by hand. The last argument of
// the second value block ties m_pLast to version 2: a version 1 record ends after m_nMiddle, a
// version 2 record goes on with one more block.
struct cValueBlockRecord::Record
    : cRecord<cValueBlockRecord, cBase, 2, 1, cValueBlock<&cValueBlockRecord::m_pFirst>,
              cField<&cValueBlockRecord::m_nMiddle>, cValueBlock<&cValueBlockRecord::m_pLast, 2>> {};

// The four overrides stand after Record because they need its full definition. Each one passes the
// object itself and leaves the work to the field list, so a new field needs a change only there.
void cValueBlockRecord::Write(cFile& file) const { Record::Write(*this, file); }
bool cValueBlockRecord::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
void cValueBlockRecord::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
bool cValueBlockRecord::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

constexpr uint32_t TRAILER = 0x7AB1E5;

// The user value carries the address of the caller's vector, which must outlive the visit. Nodes
// are stored in the order of the calls, so a test can compare the sequence as well as the set.
bool Collect(cBase*, cBase* node, uintptr_t user) {
    reinterpret_cast<std::vector<const cBase*>*>(user)->push_back(node);
    return true;
}

class ValueBlock : public ::testing::Test {
protected:
    // Both registrations come before Named and Filled create objects of these types. A failed core
    // registration ends the test here.
    void SetUp() override {
        ASSERT_TRUE(cCoreRegisterTypes());
        cValueBlockRecord::Type();
    }

    cNamed* Named(cBase* owner, const char* name) {
        auto* named = static_cast<cNamed*>(cNewObject<cNamed>(&m_pool, owner));
        named->SetName(name);
        return named;
    }
    // Both names get the record as owner, while the record itself has none. The tests therefore
    // delete the record and leave the names to it.
    cValueBlockRecord* Filled() {
        auto* record = static_cast<cValueBlockRecord*>(cNewObject<cValueBlockRecord>(&m_pool, nullptr));
        record->m_pFirst.Set(Named(record, "First"));
        record->m_nMiddle = 7;
        record->m_pLast.Set(Named(record, "Last"));
        return record;
    }
    // The record laid by hand: the outer block of the version, each value in a block of the given
    // version (its type id and record, -1 when empty), then a trailer block.
    void Lay(const cValueBlockRecord& x, uint32_t version, uint32_t firstBlockVersion) {
        // Every call writes to the one path of the fixture, so earlier contents are lost. Callers
        // that still need them take them with Slurp or Bytes first.
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        auto value = [&file](const cNamed* named, uint32_t blockVersion) {
            cWriteBlock inner(file, blockVersion);
            inner.WriteInt(named ? named->GetType()->GetTypeId() : -1);
            if (named) named->Write(file);
            inner.End();
        };
        cWriteBlock block(file, version);
        value(x.m_pFirst.Get(), firstBlockVersion);
        block.WriteInt(x.m_nMiddle);
        // The last value is laid in a version 1 block whatever firstBlockVersion says. A changed
        // block version thus touches the first value alone, and anything wrong behind it comes
        // from how that block was skipped.
        if (version >= 2) value(x.m_pLast.Get(), 1);
        block.End();
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(TRAILER);
        trailer.End();
    }
    // The inner braces end the cFile before Slurp opens the same path through a stream of its own.
    // The trailer matches the one in Lay, so the two results can be compared byte for byte.
    std::string Bytes(const cBase& object) {
        {
            cFile file;
            EXPECT_TRUE(file.Create(Path().c_str()));
            object.Write(file);
            cWriteBlock trailer(file, 1);
            trailer.WriteU32(TRAILER);
            trailer.End();
        }
        return Slurp();
    }
    std::string Slurp() const {
        std::ifstream in(Path(), std::ios::binary);
        // Stream buffer iterators read unformatted, so zero bytes and whitespace in the binary
        // record are kept.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Reads what Lay or Bytes left into the record; the trailer must read behind it.
    bool ReadBack(cValueBlockRecord& record) {
        cFile file;
        EXPECT_TRUE(file.Open(Path().c_str()));
        const bool ok = record.Read(file, &m_pool);
        // A Read that stopped early or ran too far would leave the file at another place, and
        // TRAILER would not come back. The check runs even when Read returned false.
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        return ok;
    }
    std::string Path() const { return m_dir / "values.obj"; }

    cScratchDir m_dir;
    // Records and names come from this pool, so each test deletes its records before the fixture
    // goes.
    cStaticMemPool m_pool{"ValueBlockTest", 0x10000, 0};
};

TEST_F(ValueBlock, WritesEachValueInABlockOfItsOwnAndReadsItBack) {
    cValueBlockRecord* filled = Filled();
    // Saved before Lay overwrites the file. The comparison then holds the record kit to the layout
    // written by hand.
    const std::string written = Bytes(*filled);
    Lay(*filled, 2, 1);
    EXPECT_EQ(Slurp(), written);
    auto* read = static_cast<cValueBlockRecord*>(cNewObject<cValueBlockRecord>(&m_pool, nullptr));
    ASSERT_TRUE(ReadBack(*read));
    ASSERT_NE(read->m_pFirst.Get(), nullptr);
    EXPECT_STREQ(read->m_pFirst.Get()->GetName(), "First");
    // The owner must be the record that was read into, since no owner is laid in the file.
    EXPECT_EQ(read->m_pFirst.Get()->GetOwner(), read);
    EXPECT_EQ(read->m_nMiddle, 7);
    EXPECT_EQ(Bytes(*read), written);

    // An empty value is -1 inside its block.
    read->m_pLast.Clear();
    // Here the record's own output for a cleared value is held against the hand-laid -1.
    const std::string empty = Bytes(*read);
    Lay(*read, 2, 1);
    EXPECT_EQ(Slurp(), empty);

    // Version 1 has no last value; the one there stays.
    Lay(*filled, 1, 1);
    auto* old = static_cast<cValueBlockRecord*>(cNewObject<cValueBlockRecord>(&m_pool, nullptr));
    ASSERT_TRUE(ReadBack(*old));
    EXPECT_NE(old->m_pFirst.Get(), nullptr);
    EXPECT_EQ(old->m_pLast.Get(), nullptr);
    EXPECT_EQ(old->m_nMiddle, 7);
    delete old;
    delete read;
    delete filled;
}

TEST_F(ValueBlock, ABlockOfAnotherVersionEmptiesItsValueAndTheRestReads) {
    cValueBlockRecord* filled = Filled();
    // 0 and 2 lie on either side of the one block version that is accepted, so both an older and a
    // newer block are tried.
    for (uint32_t blockVersion : {0u, 2u}) {
        SCOPED_TRACE(blockVersion);
        Lay(*filled, 2, blockVersion);
        // The record starts out filled, so a null m_pFirst afterwards proves that the value was
        // emptied and not just left unread.
        cValueBlockRecord* read = Filled();
        cLogCapture log;
        EXPECT_TRUE(ReadBack(*read));
        EXPECT_EQ(read->m_pFirst.Get(), nullptr);
        EXPECT_EQ(read->m_nMiddle, 7);
        ASSERT_NE(read->m_pLast.Get(), nullptr);
        EXPECT_STREQ(read->m_pLast.Get()->GetName(), "Last");
        // A foreign block version counts as a successful read, so it must not be logged as a
        // failure either.
        EXPECT_EQ(log.Count("Read failed"), 0);
        delete read;
    }
    delete filled;
}

TEST_F(ValueBlock, CopiesAreDeepAndVisitsReachTheValues) {
    cValueBlockRecord* filled = Filled();
    auto* copy = static_cast<cValueBlockRecord*>(cNewObject<cValueBlockRecord>(&m_pool, nullptr));
    copy->CopyFrom(filled);
    ASSERT_NE(copy->m_pFirst.Get(), nullptr);
    EXPECT_NE(copy->m_pFirst.Get(), filled->m_pFirst.Get());
    EXPECT_EQ(copy->m_pFirst.Get()->GetOwner(), copy);
    std::vector<const cBase*> visited;
    copy->ForEach(0x200, nullptr, &Collect, reinterpret_cast<uintptr_t>(&visited), 0);
    // The record reports itself first, then its values in field list order. The plain integer adds
    // no visit.
    EXPECT_EQ(visited, (std::vector<const cBase*>{copy, copy->m_pFirst.Get(), copy->m_pLast.Get()}));
    // Taken while the source still lives. Writing the copy after the source is deleted shows that
    // the copy shares none of its objects.
    const std::string source = Bytes(*filled);
    delete filled;
    EXPECT_EQ(Bytes(*copy), source);
    delete copy;
}

}  // namespace
