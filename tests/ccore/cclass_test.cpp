#include <gtest/gtest.h>

#include <string>

#include "ccore/cfile.h"
#include "ccore/cmempool.h"
#include "ccore/cstartup.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "cregisteredthing.h"
#include "support/typetablecheck.h"

extern const cStartupList TEST_MODULE_LIST;

namespace {

// The module's list of sub-lists registers the class and its group from their one-line
// registrations; the records hold what the classes declare.
TEST(ClassHelper, SubListRegistersTheClassAndItsGroup) {
    cStartup::Run(TEST_MODULE_LIST);
    const cTypeTableRow rows[] = {
        {TESTTYPE_CLASSHELPER_FIRST, "cRegisteredThing", "Registered Thing", 2, true, "Things", "thg", 0x1,
         "Things", "thg", 0x1},
        {TESTTYPE_CLASSHELPER_FIRST + 1, "cRegisteredThingGroup", nullptr, 4, true, nullptr, nullptr, 0x8,
         nullptr, nullptr, 0x8},
    };
    for (const cTypeTableRow& row : rows)
        EXPECT_EQ(cCompareTypeRecord(row, cType::Get(row.m_nId)), "") << row.m_sClass;
    EXPECT_EQ(cRegisteredThing::Type(), cType::Get(TESTTYPE_CLASSHELPER_FIRST));
    EXPECT_EQ(cRegisteredThingGroup().GetType(), cType::Get(TESTTYPE_CLASSHELPER_FIRST + 1));
}

// Write, Read and CopyFrom come from the field list: a written object reads back whole, an older
// block keeps the newer field's value, a copy takes every field, and a newer block is refused.
TEST(ClassHelper, FormsComeFromTheFieldList) {
    cScratchDir dir;
    const std::string path = dir / "thing.thg";
    cMemPool* pool = cMemPool::GetGlobal();
    cRegisteredThing source;
    source.SetName("Thing");
    source.m_nCount = -7;
    source.m_fScale = 2.5f;
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        source.Write(file);
    }
    cRegisteredThing back;
    {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(back.Read(file, pool));
    }
    EXPECT_STREQ(back.GetName(), "Thing");
    EXPECT_EQ(back.m_nCount, -7);
    EXPECT_EQ(back.m_fScale, 2.5f);

    cRegisteredThing copy;
    copy.CopyFrom(&source);
    EXPECT_STREQ(copy.GetName(), "Thing");
    EXPECT_EQ(copy.m_nCount, -7);
    EXPECT_EQ(copy.m_fScale, 2.5f);

    for (uint32_t version : {1u, 3u}) {
        SCOPED_TRACE(version);
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            cWriteBlock block(file, version);
            source.cNamed::Write(file);
            block.WriteInt(11);
            block.End();
        }
        cRegisteredThing old;
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_EQ(old.Read(file, pool), version == 1);
        if (version == 1) {
            EXPECT_EQ(old.m_nCount, 11);
            EXPECT_EQ(old.m_fScale, 1.0f);
        } else {
            EXPECT_TRUE(
                log.Contains("Read failed for object of type: [cRegisteredThing]. FileVersion: [3/1]"));
        }
    }
}

}  // namespace
