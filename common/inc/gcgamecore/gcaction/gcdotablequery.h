#pragma once
// Filters and sorts the rows of a table with script events; the selected rows stay in the table
// for the table values until its next query.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class cReadBlock;

class gcDoTableQuery : public gcExpressionT<gcDoTableQuery, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoTableQuery";
    static constexpr const char* DISPLAY_NAME = "Table Query";
    static constexpr int TYPE_ID = 538;
    static constexpr uint32_t VERSION = 3;

    explicit gcDoTableQuery(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Runs gcTableTemplate::Query on the selected table with the sort keys and the three events;
    // a selection that finds nothing is reported by the resolver. 1.0 either way.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_OPEN | DF_CLOSE | DF_FUNCTION; }
    // "TableQuery( ", the selection's text, then ", Sort=" and each key's column and direction
    // texts ("<none>" for an empty slot) as "column(direction)", then " )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredTableTemplate m_table{this};
    // One column number and one direction per sort key; evened to the shorter after reading.
    cBaseArray<gcValue> m_sortColumns{this};
    cBaseArray<gcValue> m_sortDirections{this};
    gcEvent m_filterEvent{this};
    gcEvent m_postFilterEvent{this};
    gcEvent m_compareEvent{this};

    struct Record;

private:
    // Versions 1 and 2 store the table as a plain handle: the selection's fixed table.
    void ReadOldTable(cReadBlock& block);
    // Cuts both key arrays to the shorter and to the query's key limit, deleting the rest.
    void EvenKeys();
};

struct gcDoTableQuery::Record
    : cRecord<gcDoTableQuery, gcAction, gcDoTableQuery::VERSION, 1, cField<&gcDoTableQuery::m_table, 3>,
              cOnRead<&gcDoTableQuery::ReadOldTable, 1, 2>, cField<&gcDoTableQuery::m_sortColumns>,
              cField<&gcDoTableQuery::m_sortDirections>, cField<&gcDoTableQuery::m_filterEvent>,
              cField<&gcDoTableQuery::m_postFilterEvent>, cField<&gcDoTableQuery::m_compareEvent, 2>,
              cOnRead<&gcDoTableQuery::EvenKeys>> {};
