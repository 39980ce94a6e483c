// The object-load action on a running map: a batch of entity templates named by table cells, the
// reports of bad cells, old records' group, deletions by group, and no map at all.
#include <gtest/gtest.h>

#include <vector>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdoconsoleop.h"
#include "gcgamecore/gcaction/gcdoobjectload.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctablecolumnguid.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// These tests run object-load records against the current map and read the result from gcMap's
// batch, the map's flags and the log, because Execute() answers 1.0 in success and failure alike.
// Running() makes the map, Table() a small table of GUID cells, and Action() a record that points
// at one cell. The batch and the current map are static, so TearDown must clear both or a later
// test would start with old entries. The last test uses the same helpers for the text line of
// console records.
class ObjectLoadTest : public GameTest {
protected:
    // The records go first, then the batch and the map, and the base fixture's TearDown comes
    // last, since the objects were made while its game was up.
    void TearDown() override {
        for (cBase* object : m_made) delete object;
        gcMap::ClearBatch();
        gcMap::DeleteCurrent();
        GameTest::TearDown();
    }
    gcMap& Running() {
        gcMap* map = Game().CreateMap(cGUID(2, 1), gcConfig::MRP_WITHREGIONS);
        // ASSERT_NE cannot be used here: it returns without a value, and this helper returns a
        // reference.
        EXPECT_NE(map, nullptr);
        return *map;
    }
    // Two rows; column 0 GUIDs, column 1 floats, column 2 an empty slot.
    gcTableTemplate* Table() {
        auto* tables =
            static_cast<gcTableTemplateGroup*>(cNewObject<gcTableTemplateGroup>(&m_gamePool, nullptr));
        // Only the group is listed for deletion; the table and its columns, made below, are not.
        m_made.push_back(tables);
        auto* table = static_cast<gcTableTemplate*>(
            tables->CreateObject(gcTableTemplate::Type(), cGUID(0x7, 9), &m_gamePool, false, false));
        table->SetName("Parts");
        // Three names give the table three column slots. Only 0 and 1 are filled below, so column
        // 2 is in range but empty, while column 3 is out of range.
        table->m_hColumnNames = AddEnumeration(cGUID(0xE, 9), 3, "Columns");
        table->Initialize(&m_gamePool, false);
        auto* guids = static_cast<gcTableColumnGUID*>(cNewObject<gcTableColumnGUID>(&m_gamePool, table));
        table->SetColumn(0, guids);
        table->SetColumn(1, static_cast<gcTableColumn*>(cNewObject<gcTableColumnFloat>(&m_gamePool, table)));
        {
            // Takes up whatever SetNumRows logs, and its scope ends here so that it does not
            // overlap the capture a test opens later.
            cLogCapture quiet;
            table->SetNumRows(2);
        }
        // The cells can be written only after SetNumRows has made the two rows.
        guids->m_Values[0] = cGUID(0x50, 1);
        guids->m_Values[1] = cGUID(0x50, 2);
        return table;
    }
    // Row and column are always set, but m_group stays empty, so a record from here is one without
    // a group until the test sets it.
    gcDoObjectLoad& Action(int32_t operation, gcTableTemplate* table = nullptr, float row = 0.0f,
                           float column = 0.0f) {
        auto* action = static_cast<gcDoObjectLoad*>(cNewObject<gcDoObjectLoad>(&m_gamePool, nullptr));
        m_made.push_back(action);
        action->m_nOperation = operation;
        action->m_table = table;
        Set(action->m_row, row);
        Set(action->m_column, column);
        return *action;
    }
    // Calling it again on the same value replaces the number, as the deletion test does with 5 and
    // then 0.
    void Set(gcValueRef& value, float number) {
        auto* node = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, nullptr));
        node->m_fValue = number;
        value.Set(node);
    }

    std::vector<cBase*> m_made;
};

TEST_F(ObjectLoadTest, ABatchQueuesTheCellsIntoTheGroup) {
    gcMap& map = Running();
    gcTableTemplate* table = Table();
    cLogCapture log;
    EXPECT_EQ(Action(gcDoObjectLoad::OP_BEGIN_LOAD).Execute(), 1.0f);
    EXPECT_TRUE(map.HasMapFlags(gcMap::MF_BATCHQUEUED));
    for (float row : {0.0f, 1.0f}) {
        gcDoObjectLoad& load = Action(gcDoObjectLoad::OP_LOAD, table, row, 0.0f);
        Set(load.m_group, 1.0f);
        EXPECT_EQ(load.Execute(), 1.0f);
    }
    EXPECT_EQ(Action(gcDoObjectLoad::OP_END_LOAD).Execute(), 1.0f);
    // Fatal, because the entries are indexed next.
    ASSERT_EQ(gcMap::GetBatchCount(), 2);
    EXPECT_EQ(gcMap::GetBatchEntry(1).guid, cGUID(0x50, 2));
    // The group number is the shift: group 1 gives MARK_DYNAMIC0 << 1, and group 0 gives
    // MARK_DYNAMIC0 itself.
    EXPECT_EQ(gcMap::GetBatchEntry(1).nFlags, gcMap::MARK_DYNAMIC0 << 1);
    EXPECT_EQ(log.Count("set to load into group [1]."), 2);
    // A record without a group queues into group 0.
    EXPECT_EQ(Action(gcDoObjectLoad::OP_LOAD, table, 0.0f, 0.0f).Execute(), 1.0f);
    EXPECT_EQ(gcMap::GetBatchEntry(2).nFlags, gcMap::MARK_DYNAMIC0);
}

TEST_F(ObjectLoadTest, BadCellsAreReported) {
    // A map must run here, so that the failures come from the cells and not from its absence.
    Running();
    gcTableTemplate* table = Table();
    // Row 2 is one past the two rows and column 3 one past the three slots. Column 2 passes the
    // range check but holds no column, and cell [1, 1] lies in the float column, so it has no
    // GUID.
    const struct {
        gcTableTemplate* table;
        float row, column;
        const char* text;
    } cases[] = {
        {nullptr, 0.0f, 0.0f, "DoObjectLoad: Action selects invalid table template"},
        {table, 2.0f, 0.0f, "DoObjectLoad: Selects invalid row!"},
        {table, -1.0f, 0.0f, "DoObjectLoad: Selects invalid row!"},
        {table, 0.0f, 3.0f, "DoObjectLoad: Selects invalid column!"},
        {table, 0.0f, 2.0f, "DoObjectLoad: Column [2] is invalid"},
        {table, 1.0f, 1.0f, "DoObjectLoad: Table entry [1, 1] does not contain a valid GUID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case: two cases expect the same row message, and the first must
        // not satisfy the second.
        cLogCapture log;
        EXPECT_EQ(Action(gcDoObjectLoad::OP_LOAD, c.table, c.row, c.column).Execute(), 1.0f);
        EXPECT_TRUE(log.Contains(c.text));
    }
    EXPECT_EQ(gcMap::GetBatchCount(), 0);
}

TEST_F(ObjectLoadTest, DeletionsTakeGroupZeroOrOne) {
    gcMap& map = Running();
    cLogCapture log;
    gcDoObjectLoad& remove = Action(gcDoObjectLoad::OP_DELETE);
    Set(remove.m_group, 5.0f);
    EXPECT_EQ(remove.Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("DeleteDynamicLoadedObjects: Invalid group [5]"));
    // A refused group must leave the request flag clear, though the answer is 1.0 here as well.
    EXPECT_FALSE(map.HasMapFlags(gcMap::MF_DELETEREQUESTED));
    Set(remove.m_group, 0.0f);
    EXPECT_EQ(remove.Execute(), 1.0f);
    // The action only raises a request on the map; the test does not wait for the deletion itself.
    EXPECT_TRUE(map.HasMapFlags(gcMap::MF_DELETEREQUESTED));
}

TEST_F(ObjectLoadTest, WithoutAMapNothingLoads) {
    // The table and its cell [0, 0] are valid, so the missing map is the only reason that nothing
    // is queued.
    gcTableTemplate* table = Table();
    for (int32_t op = 0; op <= 4; ++op) EXPECT_EQ(Action(op, table).Execute(), 1.0f) << op;
    EXPECT_EQ(gcMap::GetBatchCount(), 0);
}

// The console's line shows the values and references each operation uses; a reference only when
// it names an entry.
TEST_F(ObjectLoadTest, ConsoleLinesShowTheirArgumentsByForm) {
    gcEnumeration* names = AddEnumeration(cGUID(0xE, 10), 3, "Modes");
    auto* console = static_cast<gcDoConsoleOp*>(cNewObject<gcDoConsoleOp>(&m_gamePool, nullptr));
    m_made.push_back(console);
    Set(console->m_value0, 1.0f);
    Set(console->m_value1, 2.0f);
    Set(console->m_value2, 3.0f);
    console->m_reference0 = names->GetEntry(0);
    console->m_reference1 = names->GetEntry(1);
    // Entry 2 goes into m_reference3 and m_reference2 stays empty, so the line for operation 41
    // passes from [E1] straight to [E2].
    console->m_reference3 = names->GetEntry(2);
    const struct {
        int32_t op, form;
        const char* line;
    } cases[] = {
        {38, 0, "Console.?\?\?( 1.000, 2.000, 3.000 )"},
        {41, 0, "Console.?\?\?( 1.000, 2.000, [E0], [E1], [E2] )"},
        {36, 0, "Console.?\?\?( [E0], [E1] )"},
        {48, 0, "Console.?\?\?( 1.000, 2.000 )"},
        {48, 1, "Console.?\?\?( [E0], [E1] )"},
        {47, 1, "Console.?\?\?( [E0] )"},
        {59, 0, "Console.?\?\?( 1.000 )"},
        {11, 0, "Console.?\?\?( )"},
    };
    for (const auto& c : cases) {
        console->m_nOperation = c.op;
        console->m_nForm = c.form;
        char line[128];
        cTextWriter text(line, sizeof(line));
        console->Describe(text);
        EXPECT_STREQ(line, c.line) << c.op;
    }
}

}  // namespace
