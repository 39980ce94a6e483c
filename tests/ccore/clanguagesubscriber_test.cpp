/*
 * Checks the language subscriber as a typed object that can be created by number, written to a
 * record and copied. The fixture registers the core types before each test, because lookups by
 * number depend on that. Record tests write blocks to a file, read them back into a fresh
 * subscriber and compare the log with what the version check should report. The two tests that
 * subscribe construct a configuration object first, so it is destroyed after the subscribers on
 * the stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "ccore/ccoreconfig.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clanguagesubscriber.h"
#include "ccore/cmempool.h"
#include "ccore/cnamed.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "common/scratchdir.h"

namespace {

class SubscriberRecord : public cRecordFileTest {
protected:
    void SetUp() override { ASSERT_TRUE(cCoreRegisterTypes()); }
    // A language subscriber's record with the given outer and inner versions.
    void WriteNested(const char* name, uint32_t outer, uint32_t inner) {
        // The inner block opens second and ends first, so it lies inside the outer one, as the
        // base class's data lies inside the derived class's.
        WriteFile(name, [&](cFile& file) {
            cWriteBlock language(file, outer);
            cWriteBlock list(file, inner);
            list.End();
            language.End();
        });
    }
};

TEST_F(SubscriberRecord, TypeRecords) {
    // Looking up by number and asking the class must give the very same record, so the pointers
    // are compared, not just the names.
    const cType* list = cType::Get(391);
    ASSERT_EQ(list, cListSubscriber::Type());
    EXPECT_STREQ(list->GetTypeName(), "cListSubscriber");
    EXPECT_STREQ(list->GetDisplayName(), "List Subscriber");
    EXPECT_EQ(list->GetParent(), cBase::Type());
    EXPECT_FALSE(list->CanCreate());

    const cType* language = cType::Get(239);
    ASSERT_EQ(language, cLanguageSubscriber::Type());
    EXPECT_STREQ(language->GetTypeName(), "cLanguageSubscriber");
    EXPECT_STREQ(language->GetDisplayName(), "Language Subscriber");
    EXPECT_EQ(language->GetParent(), list);
    EXPECT_TRUE(language->CanCreate());

    cLanguageSubscriber s;
    EXPECT_TRUE(s.IsA(cListSubscriber::Type()));
    EXPECT_TRUE(s.IsType(cLanguageSubscriber::Type()));
#if !defined(KG_FINAL)
    char name[32];
    s.GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Language Subscriber");
    // Five bytes hold four characters and the terminator, so the name is cut to "Lang" instead of
    // running over.
    char small[5];
    s.GetName(small, sizeof(small));
    EXPECT_STREQ(small, "Lang");
#endif
}

TEST_F(SubscriberRecord, MadeByIdInAPoolWithItsOwnerAndFreedToIt) {
    cConfigBase config;
    // Taken before creation, so an equal size after the delete shows that the memory went back to
    // this pool.
    uint32_t before = m_pool.GetAllocator()->GetUsedSize();
    cNamed owner;
    cBase* made = cType::Get(239)->New(&m_pool, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPool(made), &m_pool);
    auto* s = static_cast<cLanguageSubscriber*>(made);
    s->Subscribe();
    EXPECT_EQ(s->GetNumItems(), cLanguage::MAX_LANGUAGES);
    delete made;  // leaves the language ring on its way out
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), before);
    cLanguageSubscriber next;
    next.Subscribe();
    // A lone ring member points to itself; a link to anything else would mean the deleted
    // subscriber was still in the ring.
    EXPECT_EQ(next.pNext, &next);
    next.Unsubscribe();
}

TEST_F(SubscriberRecord, WritesNestedVersionOneBlocksAndReadsThemBack) {
    cLanguageSubscriber written;
    WriteFile("record.obj", [&](cFile& file) { written.Write(file); });
    cLanguageSubscriber read;
    cLogCapture log;
    EXPECT_TRUE(ReadFile("record.obj", read));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
    // A hand-built 1/1 record is accepted as well. As other version pairs are refused below, the
    // record made by Write must carry version one at both levels.
    WriteNested("nested.obj", 1, 1);
    EXPECT_TRUE(ReadFile("nested.obj", read));
}

TEST_F(SubscriberRecord, OtherVersionsAreReportedUnderTheDisplayNameAndSkipped) {
    struct Case {
        uint32_t outer, inner;
        std::vector<std::string> messages;
    } cases[] = {
        {2, 1, {"Read failed for object of type: [Language Subscriber]. FileVersion: [2/1]"}},
        {0, 1, {"Read failed for object of type: [Language Subscriber]. FileVersion: [0/1]"}},
        {1,
         2,
         {"Read failed for object of type: [List Subscriber]. FileVersion: [2/1]",
          "Read failed for object of type: [Language Subscriber]. FileVersion: [1/1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages[0]);
        WriteNested("version.obj", c.outer, c.inner);
        cLanguageSubscriber s;
        cLogCapture log;
        EXPECT_FALSE(ReadFile("version.obj", s));
        for (const std::string& m : c.messages) EXPECT_TRUE(log.Contains(m, LOG_WARNING)) << m;
    }
}

TEST_F(SubscriberRecord, CopyFromTakesTheViewOfALanguageSubscriberOnly) {
    cConfigBase config;
    cLanguageSubscriber source;
    source.Subscribe();
    source.SetNumVisible(4);
    source.SetSelected(9);
    cLanguageSubscriber target;
    target.CopyFrom(&source);
    EXPECT_EQ(target.GetSelected(), 9);
    // Selecting row 9 with four visible rows puts the window on rows 6 to 9, since 9 - 4 + 1 = 6.
    EXPECT_EQ(target.GetFirstVisible(), 6);
    EXPECT_EQ(target.GetNumItems(), 11);
    EXPECT_EQ(target.GetNumVisible(), 4);
    EXPECT_EQ(target.pNext, nullptr);  // not in the ring it was copied from

    cLanguageSubscriber other;
    cNamed named;
    // A source of another type and a null source are both ignored, which leaves the starting
    // values of -1 and 0.
    other.CopyFrom(&named);
    other.CopyFrom(nullptr);
    EXPECT_EQ(other.GetSelected(), -1);
    EXPECT_EQ(other.GetNumItems(), 0);
    source.Unsubscribe();
}

}  // namespace
