#pragma once
// An old camera value kept readable in data: it only reports that it is deprecated.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValCameraValue : public gcExpressionT<gcValCameraValue, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValCameraValue";
    static constexpr const char* DISPLAY_NAME = "Camera Value (Old)";
    static constexpr int TYPE_ID = 207;
    static constexpr uint32_t VERSION = 3;

    explicit gcValCameraValue(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Reports "Camera Value is deprecated.  Use Camera Variable."; 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "CameraValue(Old)".
    void Describe(cTextWriter& text) const override { text.Append("CameraValue(Old)"); }
#endif

    struct Record;
};

struct gcValCameraValue::Record
    : cRecord<gcValCameraValue, gcValue, gcValCameraValue::VERSION, gcValCameraValue::VERSION> {};
