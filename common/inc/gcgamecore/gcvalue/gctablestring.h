#pragma once
// The text of a table cell.

#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcTableString : public gcStringValueT<gcTableString, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcTableString";
    static constexpr const char* DISPLAY_NAME = "Table String";
    static constexpr int TYPE_ID = 537;
    static constexpr uint32_t VERSION = 2;

    explicit gcTableString(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The cell's text; nothing is written when the cell cannot be selected ("TableString: ...").
    void GetText(char16_t* out, int size) const override;
    // The cell's string reference; empty when there is none or no cell.
    void GetStringRef(gcStringRef& out) const override;
    // A script write of the text into the cell.
    void SetText(const char16_t* text) override;
    // The source's text (at most ASSIGN_CAPACITY - 1 characters) into the cell.
    void Assign(const gcStringValue& value) override;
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

struct gcTableString::Record
    : cRecord<gcTableString, gcStringLValue, VERSION, 1, cOnRead<&gcTableString::ReadTableV1, 1, 1>,
              cField<&gcTableString::m_Table, 2>, cField<&gcTableString::m_pRow>,
              cField<&gcTableString::m_pColumn>> {};
