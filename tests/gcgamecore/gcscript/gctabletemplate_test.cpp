/*
 * Checks script tables from single cells up to whole queries: columns convert numbers and text,
 * and a table sorts and filters its rows, repairs itself on loading and passes its cells through a
 * bit stream. A table takes its column slots from an enumeration, so that is assigned before
 * Initialize, the columns are set next, and the rows are sized last. Query keys are value nodes in
 * two parallel arrays, while filter and pass events read the row from the script frame and answer
 * through it. Test nodes and a debug hook write down these runs so that their order can be
 * compared.
 */
#include <string>
#include <vector>

#include "ccore/cbasearray.h"
#include "ccore/cbitstream.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gamedatafixture.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gctablecolumnbyte.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctablecolumnguid.h"
#include "gcgamecore/gcscript/gctablecolumnshort.h"
#include "gcgamecore/gcscript/gctablecolumnstringbuffer.h"
#include "gcgamecore/gcscript/gctablecolumnstringtable.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvalue.h"

namespace {

// A value that answers its number.
class tValNumber : public gcExpressionT<tValNumber, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "tValNumber";
    static constexpr const char* DISPLAY_NAME = "Number";
    // Counted from the first number for these tests. The other test node takes the next one, so
    // the two do not share an id.
    static constexpr int TYPE_ID = TESTTYPE_GAMEDATA_FIRST + 1;

    explicit tValNumber(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override { return m_fValue; }

    float m_fValue = 0.0f;
    struct Record;
};
// Declared inside the class and defined here, where tValNumber is complete.
struct tValNumber::Record : cRecord<tValNumber, gcValue, 1, 1, cField<&tValNumber::m_fValue>> {};

// A query's filter or pass: keeps the row (Param1) whose byte key lies below m_fBelow and, with
// m_bEven, that is even. Each run appends the row to m_sRuns, marked '!' unless its frame and
// params are fresh (no temp set, the table as participant 1, handled) and one script context is
// open; it then sets a temp and clears handled. At row m_nHookAt it adds m_pHook, at m_nResizeAt it
// resizes the table.
class tDoKeepRow : public gcExpressionT<tDoKeepRow, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoKeepRow";
    static constexpr const char* DISPLAY_NAME = "Keep Row";
    static constexpr int TYPE_ID = TESTTYPE_GAMEDATA_FIRST + 2;

    explicit tDoKeepRow(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        gcScriptFrame* frame = gcScriptContext::GetFrame();
        gcEventParams* params = gcScriptContext::GetEventParams();
        // Params are floats, so the row number arrives as one. Whole numbers up to 16777216 are
        // exact in a float.
        const int row = static_cast<int>(frame->fParams[0]);
        // Has to be worked out before the writes below, which spoil the frame and params on
        // purpose. If the next run shared them, it would find the temp at 1 and bHandled false,
        // and its row would be marked.
        const bool fresh = frame->fTemps[0] == 0.0f && params->pParticipants[1] == m_pTable &&
                           params->bHandled && gcScriptContext::GetDepth() == 1;
        m_sRuns += std::to_string(row) + (fresh ? " " : "! ");
        frame->fTemps[0] = 1.0f;
        params->bHandled = false;
        if (row == m_nHookAt) gcScriptDebugHooks::Add(m_pHook);
        if (row == m_nResizeAt) m_pTable->SetNumRows(2);
        const bool keep = m_pTable->GetColumn(0)->GetFloat(row) < m_fBelow && (!m_bEven || row % 2 == 0);
        // The answer leaves through the frame: the value goes into fReturn, and the RETURN flag
        // marks that there is one.
        frame->fReturn = keep ? 1.0f : 0.0f;
        frame->nFlags |= gcScriptFrame::RETURN;
        return frame->fReturn;
    }

    gcTableTemplate* m_pTable = nullptr;
    // Lies above the largest byte value, 255, so by default the threshold rejects no row.
    float m_fBelow = 256.0f;
    bool m_bEven = false;
    // No row has the number -1, so by default the node neither adds a hook nor, with the next
    // field, resizes the table.
    int m_nHookAt = -1;
    int m_nResizeAt = -1;
    gcScriptDebugHook* m_pHook = nullptr;
    std::string m_sRuns;
    struct Record;
};
// Lists no fields, so the table, the limits and the log of runs are not part of the node's record.
struct tDoKeepRow::Record : cRecord<tDoKeepRow, gcAction, 1, 1> {};

// Hears node runs ('n') and the ends of the filter ('f') and of other events ('p').
class tQueryHook : public gcScriptDebugHook {
public:
    void OnNodeRun(gcEvent*, gcExpression*) override { m_sKinds += 'n'; }
    void OnScriptFinished(gcEvent* event) override { m_sKinds += event == m_pFilter ? 'f' : 'p'; }
    const gcEvent* m_pFilter = nullptr;
    std::string m_sKinds;
};

// The size includes the terminator, so a size of 5 leaves room for 4 characters. The buffer is
// filled with '#' rather than zeros, so the end of the text has to come from GetText itself.
std::u16string CellText(const gcTableColumn& column, int row, int size = 64) {
    std::vector<char16_t> buffer(size + 1, u'#');
    column.GetText(row, buffer.data(), size);
    return buffer.data();
}

class TableTest : public GameDataTest {
protected:
    // A table of rows rows with columns byte, float, empty slot and string table (no table).
    gcTableTemplate* MakeTable4(int rows) {
        gcTableTemplate* table = Make<gcTableTemplate>();
        table->SetName("Scores");
        // The counter gives each table's enumeration a number of its own, so several tables can
        // exist in one test.
        table->m_hColumnNames = MakeEnumeration(4, 77 + m_nTables++);
        table->Initialize(&m_pool, false);
        table->SetColumn(0, Make<gcTableColumnByte>(table));
        table->SetColumn(1, Make<gcTableColumnFloat>(table));
        table->SetColumn(3, Make<gcTableColumnStringTable>(table));
        // Sizing the rows also reaches the string table column, which has no table and logs a
        // warning. The capture keeps it out of the output, and tests start their own capture after
        // this call.
        cLogCapture quiet;
        table->SetNumRows(rows);
        return table;
    }
    // The key arrays of a query.
    void Keys(std::vector<std::pair<float, float>> keys) {
        // A pair becomes two nodes at the same index of the two arrays, because Query matches a
        // column with its direction by position.
        for (auto [column, direction] : keys) {
            tValNumber* c = Make<tValNumber>(&m_owner);
            c->m_fValue = column;
            tValNumber* d = Make<tValNumber>(&m_owner);
            d->m_fValue = direction;
            m_columns.Add(c);
            m_directions.Add(d);
        }
    }
    static std::vector<int> Results(const gcTableTemplate& table) {
        std::vector<int> rows;
        for (int k = 0; k < table.GetNumResults(); ++k) rows.push_back(table.GetResultRow(k));
        return rows;
    }

    void TearDown() override {
        // The arrays were constructed in memory from the pool's allocator, so they are destroyed
        // and freed by hand. This comes before the fixture's own teardown, while the pool is still
        // in use.
        for (cBaseArray<gcValue>* keys : {&m_columns, &m_directions}) {
            keys->~cBaseArray();
            m_pool.GetAllocator()->Free(keys);
        }
        GameDataTest::TearDown();
    }

    int m_nTables = 0;
    // Stands before the two arrays because members are initialized in order and both are given its
    // address.
    tValNumber m_owner;
    // A reference, since the array itself lives in the pool's allocator. It is not destroyed with
    // the test object, which is why TearDown ends it.
    cBaseArray<gcValue>& m_columns =
        *new (m_pool.GetAllocator()->Alloc(sizeof(cBaseArray<gcValue>), 8, cSOURCE_FILE, __LINE__))
            cBaseArray<gcValue>(&m_owner);
    cBaseArray<gcValue>& m_directions =
        *new (m_pool.GetAllocator()->Alloc(sizeof(cBaseArray<gcValue>), 8, cSOURCE_FILE, __LINE__))
            cBaseArray<gcValue>(&m_owner);
    // An event without nodes, passed where a query is to have no filter or pass; such a query
    // keeps all rows.
    gcEvent m_none;
};

TEST_F(TableTest, CellConversions) {
    cLogCapture log;
    gcTableColumnByte* bytes = Make<gcTableColumnByte>();
    gcTableColumnShort* shorts = Make<gcTableColumnShort>();
    gcTableColumnFloat* floats = Make<gcTableColumnFloat>();
    gcTableColumnGUID* guids = Make<gcTableColumnGUID>();
    gcTableColumnStringBuffer* buffers = Make<gcTableColumnStringBuffer>();
    // The length counts the terminator, so 4 leaves room for three characters, and "Abcdef" is cut
    // to "Abc" below.
    buffers->m_nMaxLength = 4;
    for (gcTableColumn* column : {static_cast<gcTableColumn*>(bytes), static_cast<gcTableColumn*>(shorts),
                                  static_cast<gcTableColumn*>(floats), static_cast<gcTableColumn*>(guids),
                                  static_cast<gcTableColumn*>(buffers)})
        column->SetNumRows(2);

    // The fraction is dropped and the rest wraps to a byte: 300.7 becomes 300, and 300 - 256 = 44.
    // In the same way -1 becomes 255.
    bytes->SetFloat(0, 300.7f);
    EXPECT_EQ(bytes->GetFloat(0), 44.0f);
    bytes->SetFloat(1, -1.0f);
    EXPECT_EQ(bytes->GetFloat(1), 255.0f);
    // Text wraps like a number: 256 - 5 = 251.
    bytes->SetText(0, u"-5", true);
    EXPECT_EQ(CellText(*bytes, 0), u"251");
    // Text that is not a number from start to end gives 0 rather than the digits before the stray
    // character. Row 0 then holds 0 against 255 in row 1, so the comparison is positive.
    bytes->SetText(0, u"1x", true);
    EXPECT_EQ(bytes->GetFloat(0), 0.0f);
    EXPECT_GT(bytes->Compare(1, 0), 0);
    // Shorts are signed and wrap as well: 40000 - 65536 = -25536. That also sorts it below the 0
    // in row 1.
    shorts->SetFloat(0, 40000.0f);
    EXPECT_EQ(shorts->GetFloat(0), -25536.0f);
    EXPECT_EQ(CellText(*shorts, 0), u"-25536");
    EXPECT_LT(shorts->Compare(0, 1), 0);
    floats->SetFloat(0, 1.5f);
    EXPECT_EQ(CellText(*floats, 0), u"1.50");
    floats->SetText(1, u"2.25", false);
    EXPECT_EQ(floats->GetFloat(1), 2.25f);

    guids->SetText(0, u"0000000A0000000B", false);
    EXPECT_EQ(CellText(*guids, 0), u"0000000A0000000B");
    // As a number a GUID cell tells just whether it is set: 1 for the one written above, 0 for the
    // untouched one.
    EXPECT_EQ(guids->GetFloat(0), 1.0f);
    EXPECT_EQ(guids->GetFloat(1), 0.0f);
    EXPECT_EQ(CellText(*guids, 0, 5), u"0000");  // bounded by the given size
    EXPECT_GT(guids->Compare(0, 1), 0);

    buffers->SetText(0, u"Abcdef", true);
    EXPECT_EQ(CellText(*buffers, 0), u"Abc");
    EXPECT_EQ(CellText(*buffers, 0, 2), u"A");
    buffers->SetText(1, u"abd", true);
    EXPECT_LT(buffers->Compare(0, 1), 0);

    // None of the conversions above may log, not even those that wrap or cut. The calls that
    // follow are refused and do log, so this check has to stand before them.
    EXPECT_EQ(log.Lines().size(), 0u);
    guids->SetFloat(0, 1.0f);
    buffers->SetFloat(0, 1.0f);
    EXPECT_EQ(CellText(*buffers, 0), u"Abc");
    gcTableColumnStringTable* texts = Make<gcTableColumnStringTable>();
    // Without a string table the column can be neither written nor sized. It stays unusable, and
    // reading a cell gives empty text.
    texts->SetFloat(0, 1.0f);
    texts->SetNumRows(3);
    EXPECT_FALSE(texts->IsUsable());
    EXPECT_EQ(CellText(*texts, 0), u"");
    for (const char* warning :
         {"Cannot set GUID table entries from floats", "Cannot set string buffer entries from floats",
          "Cannot set string table entries from floats",
          "Cannot size table column without a string table assigned"})
        EXPECT_TRUE(log.Contains(warning)) << warning;

    gcStringTable* strings = MakeTable(5);
    texts->m_hStringTable = strings;
    texts->SetNumRows(2);
    // The last argument decides here: with false the text is written to the string table, with
    // true the write is refused with a warning and string 1 stays null.
    texts->SetText(0, u"beta", false);
    texts->SetText(1, u"Alpha", true);
    EXPECT_TRUE(log.Contains("String table entries cannot be modified. Use a StringBuffer instead."));
    EXPECT_EQ(strings->GetString(1), nullptr);
    EXPECT_EQ(CellText(*texts, 0), u"beta");
    EXPECT_GT(texts->Compare(0, 1), 0);  // a missing string sorts first
    gcStringRef ref;
    // Gives a reference to the string in the table itself, not to a copy of its text.
    texts->GetStringRef(0, ref);
    EXPECT_EQ(ref.GetItem(), strings->GetString(0));
    char name[64];
    texts->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "TableColumnStringTable");
    for (gcTableColumn* column : {static_cast<gcTableColumn*>(bytes), static_cast<gcTableColumn*>(shorts),
                                  static_cast<gcTableColumn*>(floats), static_cast<gcTableColumn*>(guids),
                                  static_cast<gcTableColumn*>(buffers), static_cast<gcTableColumn*>(texts)})
        delete column;
}

TEST_F(TableTest, QueriesSortBySkippableKeys) {
    gcTableTemplate* table = MakeTable4(6);
    // Read with the floats below, the rows are (3, 0.5), (1, 2), (3, 1), (2, 4), (1, 1.25) and (3,
    // 3).
    const int bytes[] = {3, 1, 3, 2, 1, 3};
    const float floats[] = {0.5f, 2.0f, 1.0f, 4.0f, 1.25f, 3.0f};
    for (int r = 0; r < 6; ++r) {
        table->GetColumn(0)->SetFloat(r, static_cast<float>(bytes[r]));
        table->GetColumn(1)->SetFloat(r, floats[r]);
    }
    // Without keys and with empty events the query keeps all rows in their own order.
    table->Query(m_columns, m_directions, m_none, m_none, m_none);
    EXPECT_EQ(Results(*table), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // The first case sorts bytes upward and equal bytes by floats downward: rows 1 and 4 hold 1,
    // row 3 holds 2, and rows 5, 2 and 0 hold 3. A direction of 2 counts as 1. In the last case
    // direction 0.5, empty slot 2, column 3 without a string table and columns 9 and -1 are
    // skipped, which leaves the floats downward.
    const struct {
        std::vector<std::pair<float, float>> keys;
        std::vector<int> rows;
    } cases[] = {
        {{{0, 1}, {1, -1}}, {1, 4, 3, 5, 2, 0}},
        {{{0, 2}, {1, -1}}, {1, 4, 3, 5, 2, 0}},
        {{{1, 1}}, {0, 2, 4, 1, 5, 3}},
        {{{0, 0.5f}, {2, 1}, {3, 1}, {9, 1}, {-1, 1}, {1, -1}}, {3, 5, 1, 4, 2, 0}},
    };
    for (const auto& c : cases) {
        // The arrays keep their keys between queries, so they are emptied before the next case
        // adds its own.
        m_columns.RemoveAll();
        m_directions.RemoveAll();
        Keys(c.keys);
        table->Query(m_columns, m_directions, m_none, m_none, m_none);
        EXPECT_EQ(Results(*table), c.rows);
    }

    // Mismatched arrays: the keys of the shorter one, with the report.
    cLogCapture log;
    // Now there are seven columns for six directions. The last column has no partner and is
    // dropped, so the order is that of the last case.
    tValNumber* extra = Make<tValNumber>(&m_owner);
    m_columns.Add(extra);
    table->Query(m_columns, m_directions, m_none, m_none, m_none);
    EXPECT_TRUE(log.Asserted("sortColumns.GetSize( ) == sortDirections.GetSize( )"));
    EXPECT_EQ(Results(*table), (std::vector<int>{3, 5, 1, 4, 2, 0}));

    // A table without rows keeps its results.
    gcTableTemplate* empty = MakeTable4(0);
    empty->Query(m_columns, m_directions, m_none, m_none, m_none);
    EXPECT_EQ(empty->GetNumResults(), 0);
    EXPECT_EQ(empty->GetNumRows(), 0);
    delete table;
    delete empty;
}

// The filter runs for every row and the pass for every row it kept, in row order, each on a fresh
// frame and copy of the params; a debug hook that a filter adds hears that script's end and every
// later run; a filter that resizes the table ends the query with the report and no results.
TEST_F(TableTest, QueriesSelectByFilterAndPassEvents) {
    gcTableTemplate* table = MakeTable4(8);
    // Values below 6 stand in rows 0, 1, 3, 5 and 6, which the filter keeps. The pass then runs
    // for these five and keeps the even ones, 0 and 6.
    const int bytes[] = {5, 1, 7, 2, 9, 0, 3, 8};
    for (int r = 0; r < 8; ++r) table->GetColumn(0)->SetFloat(r, static_cast<float>(bytes[r]));
    gcEvent filter, pass;
    tDoKeepRow* below = Make<tDoKeepRow>(&filter);
    below->m_pTable = table;
    below->m_fBelow = 6.0f;
    filter.GetList().Append(below);
    tDoKeepRow* even = Make<tDoKeepRow>(&pass);
    even->m_pTable = table;
    even->m_bEven = true;
    pass.GetList().Append(even);

    table->Query(m_columns, m_directions, filter, pass, m_none);
    EXPECT_EQ(Results(*table), (std::vector<int>{0, 6}));
    EXPECT_EQ(below->m_sRuns, "0 1 2 3 4 5 6 7 ");
    EXPECT_EQ(even->m_sRuns, "0 1 3 5 6 ");

    tQueryHook hook;
    hook.m_pFilter = &filter;
    below->m_pHook = &hook;
    // The hook is added from inside the filter's run at row 3, so it joins while that script is
    // still going.
    below->m_nHookAt = 3;
    below->m_sRuns.clear();
    even->m_sRuns.clear();
    table->Query(m_columns, m_directions, filter, pass, m_none);
    // The hook is a local object, so it must be taken off the list before the test returns.
    gcScriptDebugHooks::Remove(&hook);
    EXPECT_EQ(Results(*table), (std::vector<int>{0, 6}));
    EXPECT_EQ(below->m_sRuns, "0 1 2 3 4 5 6 7 ");
    EXPECT_EQ(even->m_sRuns, "0 1 3 5 6 ");
    // The hook joins while the node of row 3 is running, so it misses that node and hears just the
    // script's end, the lone f. Rows 4 to 7 give nf four times, and the five pass runs give np
    // five times.
    EXPECT_EQ(hook.m_sKinds,
              "f"
              "nfnfnfnf"
              "npnpnpnpnp");

    // Turned off again, so that this query does not bring the removed hook back.
    below->m_nHookAt = -1;
    below->m_nResizeAt = 2;
    below->m_sRuns.clear();
    cLogCapture log;
    table->Query(m_columns, m_directions, filter, pass, m_none);
    EXPECT_TRUE(log.Contains("Table [Scores] changed during a query"));
    // The table shrinks from 8 rows to 2 during the run for row 2. The query ends there, so rows 3
    // to 7 are not filtered, and the results are empty while the new row count stays.
    EXPECT_EQ(below->m_sRuns, "0 1 2 ");
    EXPECT_EQ(table->GetNumResults(), 0);
    EXPECT_EQ(table->GetNumRows(), 2);
    delete table;
}

// A loaded table's columns follow its enumeration and are brought to its row count; a row order
// that is no permutation is reset.
TEST_F(TableTest, LoadingRepairsColumnsAndRowOrder) {
    gcTableTemplate* table = MakeTable4(3);
    table->GetColumn(0)->SetFloat(2, 9.0f);
    char name[32];
    table->GetColumnName(1, name, sizeof(name));
    EXPECT_STREQ(name, "E1");

    // The second case stores a column with 1 row for a table of 3: the column is brought to size
    // and the valid order kept. A repeated 0 or a row 5 in a table of 3 makes the order no
    // permutation, so it becomes 0, 1, 2.
    const struct {
        std::vector<int32_t> order;
        int byteRows;
        bool repaired;
        std::vector<int> results;
    } cases[] = {
        {{2, 0, 1}, 3, false, {2, 0, 1}},
        {{2, 0, 1}, 1, true, {2, 0, 1}},
        {{0, 0, 1}, 3, true, {0, 1, 2}},
        {{0, 5, 1}, 3, true, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, 1);
            table->cObject::Write(file);
            block << table->m_hColumnNames;
            // Two slots are written although the enumeration has four entries. The loaded table
            // still has four, and filling up the missing ones is not reported as a repair, as the
            // first case shows.
            block.WriteU32(2);
            gcTableColumnByte* column = Make<gcTableColumnByte>();
            column->SetNumRows(c.byteRows);
            block.WriteObjectRef(column);
            // Stands for a slot without a column, which loads as null.
            block.WriteInt(-1);
            // The column can go at this point, since its contents are already in the file.
            delete column;
            // The length of the row order gives the table's row count, to which the columns are
            // then fitted.
            block.WriteU32(static_cast<uint32_t>(c.order.size()));
            for (int32_t v : c.order) block.WriteInt(v);
            block.End();
        });
        cLogCapture log;
        gcTableTemplate* loaded = Make<gcTableTemplate>();
        ASSERT_TRUE(Load(*loaded, path));
        EXPECT_EQ(log.Contains("Table [Scores] repaired after loading"), c.repaired);
        ASSERT_EQ(loaded->GetNumColumns(), 4);
        EXPECT_EQ(loaded->GetColumn(0)->GetRowCount(), 3);
        EXPECT_EQ(loaded->GetColumn(1), nullptr);
        EXPECT_EQ(loaded->GetColumn(4), nullptr);
        EXPECT_EQ(Results(*loaded), c.results);
        delete loaded;
    }

    // Without an enumeration there is no entry to name the column, so the name is made from its
    // index.
    gcTableTemplate* loose = Make<gcTableTemplate>();
    loose->GetColumnName(7, name, sizeof(name));
    EXPECT_STREQ(name, "Column7");
    delete loose;
    delete table;
}

TEST_F(TableTest, StringBufferRowsAreFittedOnReading) {
    // With a length of 4 the rows get size 4 whatever was stored, and "abcdef" keeps three
    // characters and the terminator. With a length of 0 the row keeps its stored size of 2 and
    // reads as empty text.
    const struct {
        uint32_t maxLength;
        std::vector<std::string> rows;
        std::vector<std::u16string> texts;
        std::vector<int> sizes;
    } cases[] = {
        {4, {"ab", "abcdef", ""}, {u"ab", u"abc", u""}, {4, 4, 4}},
        {0, {"ab"}, {u""}, {2}},
    };
    for (const auto& c : cases) {
        std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, 2);
            // An empty inner block stands where the part of the base class goes, ahead of the
            // column's own fields.
            cWriteBlock(file, 1).End();
            block.WriteU32(c.maxLength);
            block.WriteU32(static_cast<uint32_t>(c.rows.size()));
            for (const std::string& row : c.rows) {
                block.WriteU32(static_cast<uint32_t>(row.size()));
                block.WriteRaw(static_cast<int>(row.size()), row.data());
            }
            block.End();
        });
        gcTableColumnStringBuffer* column = Make<gcTableColumnStringBuffer>();
        ASSERT_TRUE(Load(*column, path));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(column->m_Rows[static_cast<int>(i)].GetSize(), c.sizes[i]);
            EXPECT_EQ(CellText(*column, static_cast<int>(i)), c.texts[i]);
        }
        delete column;
    }
}

TEST_F(TableTest, BitStreamForm) {
    gcTableTemplate* table = MakeTable4(3);
    gcTableColumnStringBuffer* buffers = Make<gcTableColumnStringBuffer>(table);
    // Set before the rows are sized, because sizing gives them their length.
    buffers->m_nMaxLength = 8;
    buffers->SetNumRows(3);
    buffers->SetText(1, u"Name", true);
    table->SetColumn(2, buffers);
    table->GetColumn(0)->SetFloat(1, 200.0f);
    table->GetColumn(1)->SetFloat(2, -2.5f);
    uint8_t buffer[256] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    table->WriteBits(writer);
    ASSERT_FALSE(writer.IsOverflow());

    // The copy supplies the same slots and row count, which ReadBits expects to find in place; a
    // table of another shape is refused below.
    gcTableTemplate* copy = Make<gcTableTemplate>();
    copy->CopyFrom(table);
    // Clears the copied bytes, so that the 200 expected in row 1 has to come from the stream.
    for (int r = 0; r < 3; ++r) copy->GetColumn(0)->SetFloat(r, 0.0f);
    cBitStreamReader reader(buffer, writer.GetNumBytes());
    ASSERT_TRUE(copy->ReadBits(reader));
    EXPECT_EQ(copy->GetColumn(0)->GetFloat(1), 200.0f);
    EXPECT_EQ(copy->GetColumn(1)->GetFloat(2), -2.5f);
    EXPECT_EQ(CellText(*copy->GetColumn(2), 1), u"Name");

    // A shorter buffer drops the bytes beyond its room.
    static_cast<gcTableColumnStringBuffer*>(copy->GetColumn(2))->m_nMaxLength = 3;
    // The number of rows stays at 3. The call is needed to bring the existing rows to the new
    // length.
    copy->GetColumn(2)->SetNumRows(3);
    // Reading moves a reader forward, so each attempt starts a new one at the beginning of the
    // same bytes.
    cBitStreamReader shorter(buffer, writer.GetNumBytes());
    ASSERT_TRUE(copy->ReadBits(shorter));
    EXPECT_EQ(CellText(*copy->GetColumn(2), 1), u"Na");

    // Another row count, another slot count or another presence fails.
    gcTableTemplate* other = MakeTable4(4);
    cBitStreamReader rows(buffer, writer.GetNumBytes());
    EXPECT_FALSE(other->ReadBits(rows));
    EXPECT_EQ(other->GetColumn(0)->GetRowCount(), 4);
    // Has the right number of rows and slots, but its slot 2 is empty where the written table has
    // a string buffer.
    gcTableTemplate* absent = MakeTable4(3);
    cBitStreamReader presence(buffer, writer.GetNumBytes());
    EXPECT_FALSE(absent->ReadBits(presence));
    // Was given no enumeration and no columns, so its slot count cannot match the four written.
    gcTableTemplate* loose = Make<gcTableTemplate>();
    cBitStreamReader slots(buffer, writer.GetNumBytes());
    EXPECT_FALSE(loose->ReadBits(slots));
    for (gcTableTemplate* t : {table, copy, other, absent, loose}) delete t;
}

}  // namespace
