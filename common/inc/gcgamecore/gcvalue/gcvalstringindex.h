#pragma once
// The index of a string within its string table.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValStringIndex : public gcExpressionT<gcValStringIndex, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValStringIndex";
    static constexpr const char* DISPLAY_NAME = "String Index";
    static constexpr int TYPE_ID = 527;
    static constexpr uint32_t VERSION = 1;

    explicit gcValStringIndex(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The entry's index; a table that is gone gives "ValStringIndex: Selects invalid string!" and
    // 0.0, an unset entry the entry's assertion and 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "[table.string]".
    void Describe(cTextWriter& text) const override;
#endif

    gcStringRef m_String;

    struct Record;
};

struct gcValStringIndex::Record
    : cRecord<gcValStringIndex, gcValue, VERSION, 1, cField<&gcValStringIndex::m_String>> {};
