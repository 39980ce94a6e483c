#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/ctype.h"
#include "support/typetable.h"
#include "support/typetablecheck.h"

namespace {

const char* Or(const char* value, const char* inherited) { return value ? value : inherited; }

// The table itself: ids and names unique, one root, every parent a row, group types named by rule,
// and each effective value the declared one or else the parent's effective one.
TEST(TypeTable, RowsAreConsistent) {
    ASSERT_EQ(TYPE_TABLE_ROWS, 576);
    std::set<int> ids;
    std::set<std::string> names;
    int withoutCreator = 0, ownDirectory = 0, inheritedDirectory = 0;
    std::map<uint32_t, int> effectiveFlags;
    for (const cTypeTableRow& row : TYPE_TABLE) {
        SCOPED_TRACE(row.m_sClass);
        EXPECT_TRUE(row.m_nId >= 1 && row.m_nId < cType::MAX_TYPES);
        EXPECT_TRUE(ids.insert(row.m_nId).second);
        EXPECT_TRUE(names.insert(row.m_sClass).second);
        withoutCreator += !row.m_bCreator;
        ++effectiveFlags[row.m_nEffectiveFlags];
        EXPECT_EQ(row.m_sDirectory == nullptr, row.m_sExtension == nullptr);  // declared together
        ownDirectory += row.m_sDirectory != nullptr;
        inheritedDirectory += !row.m_sDirectory && row.m_sEffectiveDirectory;
        EXPECT_EQ(row.m_sDisplay == nullptr, row.m_nParent == 4);  // the group types
        if (row.m_nParent == 0) {
            EXPECT_EQ(row.m_nId, 1);
            continue;
        }
        const cTypeTableRow* parent = cFindTypeRow(row.m_nParent);
        ASSERT_NE(parent, nullptr);
        EXPECT_STREQ(row.m_sEffectiveDirectory, Or(row.m_sDirectory, parent->m_sEffectiveDirectory));
        EXPECT_STREQ(row.m_sEffectiveExtension, Or(row.m_sExtension, parent->m_sEffectiveExtension));
        EXPECT_EQ(row.m_nEffectiveFlags, row.m_nFlags ? row.m_nFlags : parent->m_nEffectiveFlags);
    }
    EXPECT_EQ(withoutCreator, 66);
    EXPECT_EQ(ownDirectory, 51);
    EXPECT_EQ(inheritedDirectory, 61);
    const std::map<uint32_t, int> flagCounts = {{0x0, 326}, {0x1, 16}, {0x2, 4},  {0x3, 3},
                                                {0x4, 3},   {0x5, 74}, {0x8, 43}, {0x80, 107}};
    EXPECT_EQ(effectiveFlags, flagCounts);
    EXPECT_EQ(cExpectedDisplayName(*cFindTypeRow(139)), "UIDialogGroup");
    EXPECT_STREQ(cFindTypeRow(19)->m_sEffectiveDirectory, "Materials");
    EXPECT_EQ(cFindTypeRow(110)->m_nEffectiveFlags, 0x80u);
}

// Every class registered in this program has the record of its row; every other id outside the
// tests' own is an empty slot, and parents were registered before their children.
TEST(TypeTable, RegisteredRecordsMatchTheirRows) {
    cTypeScan scan = cScanTypes();
    EXPECT_TRUE(scan.m_badEmptySlots.empty()) << "first: " << scan.m_badEmptySlots.front();
    int checked = 0;
    for (const cType* type : scan.m_registered) {
        SCOPED_TRACE(type->GetTypeId());
        EXPECT_TRUE(cIsInParentsRing(type));
        if (const cTypeTableRow* row = cFindTypeRow(type->GetTypeId())) {
            EXPECT_EQ(cCompareTypeRecord(*row, type), "");
            ++checked;
        } else {
            EXPECT_TRUE(cIsTestTypeId(type->GetTypeId())) << "an id the table leaves free";
        }
    }
    EXPECT_GE(checked, 5);
}

// The core registers its classes at start-up: each core row resolves before any test asks for it,
// and the core's list of type accessors holds exactly those classes.
TEST(TypeTable, CoreRowsAreRegisteredByStartup) {
    std::set<int> coreRows, registered;
    for (const cTypeTableRow& row : TYPE_TABLE)
        if (row.m_sClass[0] == 'c') coreRows.insert(row.m_nId);
    for (const cType* type : cScanTypes().m_registered) registered.insert(type->GetTypeId());
    for (int id : coreRows) EXPECT_TRUE(registered.count(id)) << id;

    std::set<int> listed;
    int count = 0;
    const cTypeAccessor* list = cCoreTypeAccessors(count);
    for (int i = 0; i < count; ++i) listed.insert(list[i]()->GetTypeId());
    EXPECT_EQ(listed, coreRows);
    EXPECT_EQ(coreRows, (std::set<int>{1, 2, 3, 4, 5, 239, 391, 650}));
}

}  // namespace
