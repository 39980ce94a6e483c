#pragma once
// The file system's status against an expected one.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValDriveStatus : public gcExpressionT<gcValDriveStatus, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValDriveStatus";
    static constexpr const char* DISPLAY_NAME = "Drive Status";
    static constexpr int TYPE_ID = 523;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t MAX_STATUS = 5;

    explicit gcValDriveStatus(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the file system's status equals the expected one (0..5); 0.0 otherwise.
    float Execute() override;
#if !defined(KG_FINAL)
    // "DriveStatus( ) == [???]".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nExpected = MAX_STATUS;

    struct Record;
};

struct gcValDriveStatus::Record
    : cRecord<gcValDriveStatus, gcValue, VERSION, VERSION, cField<&gcValDriveStatus::m_nExpected>> {};
