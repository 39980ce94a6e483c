#pragma once
// A number of an online stats request. This program has no stats-tracking service: the value
// keeps its record, reads 0.0 and ignores assignment.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValStatsTracking : public gcExpressionT<gcValStatsTracking, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValStatsTracking";
    static constexpr const char* DISPLAY_NAME = "StatsTracking Variable";
    static constexpr int TYPE_ID = 232;
    static constexpr uint32_t VERSION = 1;

    explicit gcValStatsTracking(cBase* owner = nullptr) : gcExpressionT(owner) {}

    float Execute() override { return 0.0f; }
    void SetValue(float) override {}
#if !defined(KG_FINAL)
    // "StatsTracking.???", then "[field]" when a field name is set.
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = 0;
    gcValueRef m_pRequestId{this};
    cBasePtr<gcStringValue> m_pField{this};

    struct Record;
};

struct gcValStatsTracking::Record
    : cRecord<gcValStatsTracking, gcLValue, VERSION, 1, cField<&gcValStatsTracking::m_nQuery>,
              cField<&gcValStatsTracking::m_pRequestId>, cField<&gcValStatsTracking::m_pField>> {};
