#pragma once
// The view of a widget list's subscriber: item count (0), selection (1), first visible row (2), visible rows
// (3), the item of the argument's row (4) and the row of the argument's item (5). Read-only.

#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcvalue/gcvaluit.h"
class gcValUIListInfo : public gcValUIT<gcValUIListInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIListInfo";
    static constexpr const char* DISPLAY_NAME = "UI List Info";
    static constexpr int TYPE_ID = 497;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIListInfo(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;

#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif
    uint32_t m_nKind = 1;
    gcValueRef m_pArgument{this};

    struct Record;

private:
    // Kinds 4 and 5 read the argument.
    bool UsesArgument() const { return m_nKind == 4 || m_nKind == 5; }
};

struct gcValUIListInfo::Record
    : cRecord<gcValUIListInfo, gcValue, gcValUIListInfo::VERSION, gcValUIListInfo::VERSION,
              cField<&gcValUIListInfo::m_Widget>, cField<&gcValUIListInfo::m_nKind>,
              cField<&gcValUIListInfo::m_pArgument>> {};
