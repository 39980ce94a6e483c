#pragma once
// An old camera variable kept readable in data: it only reports that it is deprecated.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValCameraFollowEntity3rdVariable
    : public gcExpressionT<gcValCameraFollowEntity3rdVariable, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValCameraFollowEntity3rdVariable";
    static constexpr const char* DISPLAY_NAME = "Camera FollowEntity3rd Variable (Old)";
    static constexpr int TYPE_ID = 202;
    static constexpr uint32_t VERSION = 2;

    explicit gcValCameraFollowEntity3rdVariable(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Both report "This value has been deprecated.  Please remove all usage of it."; 0.0, nothing
    // assigned.
    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // "FollowEntity3rd(Old)".
    void Describe(cTextWriter& text) const override { text.Append("FollowEntity3rd(Old)"); }
#endif

    struct Record;
};

struct gcValCameraFollowEntity3rdVariable::Record
    : cRecord<gcValCameraFollowEntity3rdVariable, gcLValue, gcValCameraFollowEntity3rdVariable::VERSION,
              gcValCameraFollowEntity3rdVariable::VERSION> {};
