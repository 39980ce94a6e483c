#pragma once
// The index of an enumeration entry that a selector names (moved on by its optional offset value).

#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEnumerationEntry : public gcExpressionT<gcValEnumerationEntry, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEnumerationEntry";
    static constexpr const char* DISPLAY_NAME = "Enumeration Entry";
    static constexpr int TYPE_ID = 341;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEnumerationEntry(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The selected entry's index; -1 when nothing is selected.
    float Execute() override;
#if !defined(KG_FINAL)
    // The selector's text.
    void Describe(cTextWriter& text) const override { m_Entry.Describe(text); }
#endif

    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValEnumerationEntry::Record
    : cRecord<gcValEnumerationEntry, gcValue, VERSION, 1, cField<&gcValEnumerationEntry::m_Entry>> {};
