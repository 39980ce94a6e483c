#pragma once
// A field of an online stats request or response. This program has no stats-tracking service, so
// the value keeps its record and gives and stores nothing.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcStatsTrackingStrings : public gcStringValueT<gcStatsTrackingStrings, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcStatsTrackingStrings";
    static constexpr const char* DISPLAY_NAME = "StatsTracking String";
    static constexpr int TYPE_ID = 233;
    static constexpr uint32_t VERSION = 1;

    explicit gcStatsTrackingStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Without the service: nothing, silently.
    void GetText(char16_t*, int) const override {}
    void SetText(const char16_t*) override {}
#if !defined(KG_FINAL)
    // "StatsTracking.???", then "[path]" when a path is set.
    void Describe(cTextWriter& text) const override;
#endif

    // 0 the request, 1 the response.
    uint32_t m_nSide = 0;
    gcValueRef m_pRequestId{this};
    cBasePtr<gcStringValue> m_pPath{this};

    struct Record;
};

struct gcStatsTrackingStrings::Record
    : cRecord<gcStatsTrackingStrings, gcStringLValue, VERSION, 1, cField<&gcStatsTrackingStrings::m_nSide>,
              cField<&gcStatsTrackingStrings::m_pRequestId>, cField<&gcStatsTrackingStrings::m_pPath>> {};
