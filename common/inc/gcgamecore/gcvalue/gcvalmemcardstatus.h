#pragma once
// The save storage's status, readiness, space and device changes.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValMemCardStatus : public gcExpressionT<gcValMemCardStatus, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValMemCardStatus";
    static constexpr const char* DISPLAY_NAME = "Mem Card Status";
    static constexpr int TYPE_ID = 449;
    static constexpr uint32_t VERSION = 2;
    enum eQuery : uint32_t {
        QUERY_STATUS = 0,
        QUERY_READY = 1,
        QUERY_REMOVED = 2,
        QUERY_FREE_SPACE = 3,
        QUERY_BLOCK_SIZE = 4,
        QUERY_CHANGED = 5,
    };

    explicit gcValMemCardStatus(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 0 the last status against the expected one, 1 the save root's presence, 2 and 5 the device's
    // removal and change, 3 the free bytes, 4 the block size; 0.0 for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // "MemCard.Status == [???]" for query 0, "???" for the others.
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = QUERY_STATUS;
    uint32_t m_nExpected = 0;

    struct Record;
};

struct gcValMemCardStatus::Record
    : cRecord<gcValMemCardStatus, gcValue, VERSION, VERSION, cField<&gcValMemCardStatus::m_nQuery>,
              cField<&gcValMemCardStatus::m_nExpected>> {};
