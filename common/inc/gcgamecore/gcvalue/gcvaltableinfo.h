#pragma once
// Facts of a table: its row count and the rows its last query selected.

#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValTableInfo : public gcExpressionT<gcValTableInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValTableInfo";
    static constexpr const char* DISPLAY_NAME = "Table Info";
    static constexpr int TYPE_ID = 584;
    static constexpr uint32_t VERSION = 2;
    enum eQuery : uint32_t { QUERY_ROWS = 0, QUERY_RESULTS = 1, QUERY_RESULT_ROW = 2 };

    explicit gcValTableInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The query's answer; 0.0 without a table or for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // The selector's text, ".???", then "[ index ]" for query 2.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredTableTemplate m_Table{this};
    uint32_t m_nQuery = QUERY_RESULT_ROW;
    gcValueRef m_pIndex{this};

    struct Record;

private:
    void ReadTableV1(cReadBlock& block);
};

struct gcValTableInfo::Record
    : cRecord<gcValTableInfo, gcValue, VERSION, 1, cOnRead<&gcValTableInfo::ReadTableV1, 1, 1>,
              cField<&gcValTableInfo::m_Table, 2>, cField<&gcValTableInfo::m_nQuery>,
              cField<&gcValTableInfo::m_pIndex>> {};
