#pragma once
// Feeds an online statistics service. This system has none: the record keeps the operation, its
// values and its texts for one.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoStatsTrackingOp : public gcExpressionT<gcDoStatsTrackingOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoStatsTrackingOp";
    static constexpr const char* DISPLAY_NAME = "StatsTracking Operation";
    static constexpr int TYPE_ID = 231;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    explicit gcDoStatsTrackingOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Asks the network module for its statistics service, which this platform lacks: 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "StatsTracking.???( ", value 0 for operations 7 to 10, " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 1;
    gcValueRef m_value0{this};
    gcValueRef m_value1{this};
    cBasePtr<gcStringValue> m_pText0{this};
    cBasePtr<gcStringValue> m_pText1{this};

    struct Record;
};

struct gcDoStatsTrackingOp::Record
    : cRecord<gcDoStatsTrackingOp, gcAction, gcDoStatsTrackingOp::VERSION, 1,
              cField<&gcDoStatsTrackingOp::m_nOperation>, cField<&gcDoStatsTrackingOp::m_value0>,
              cField<&gcDoStatsTrackingOp::m_value1>, cField<&gcDoStatsTrackingOp::m_pText0>,
              cField<&gcDoStatsTrackingOp::m_pText1>> {};
