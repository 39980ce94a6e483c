#pragma once
// The number in a table cell, assignable.

#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValTableEntry : public gcExpressionT<gcValTableEntry, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValTableEntry";
    static constexpr const char* DISPLAY_NAME = "Table Entry";
    static constexpr int TYPE_ID = 536;
    static constexpr uint32_t VERSION = 2;

    explicit gcValTableEntry(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The cell's number; 0.0 when the cell cannot be selected ("ValTableEntry: ...").
    float Execute() override;
    // Sets the cell through its column; nothing without a cell.
    void SetValue(float x) override;
#if !defined(KG_FINAL)
    // The selector's text, then "[row, column]".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredTableTemplate m_Table{this};
    gcValueRef m_pRow{this};
    gcValueRef m_pColumn{this};

    struct Record;

private:
    void ReadTableV1(cReadBlock& block);
    bool Select(struct gcTableCell& cell) const;
};

struct gcValTableEntry::Record
    : cRecord<gcValTableEntry, gcLValue, VERSION, 1, cOnRead<&gcValTableEntry::ReadTableV1, 1, 1>,
              cField<&gcValTableEntry::m_Table, 2>, cField<&gcValTableEntry::m_pRow>,
              cField<&gcValTableEntry::m_pColumn>> {};
