#pragma once
// A numbered member of a game camera's current state (or its angles), read and assigned.

#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValCameraVariable : public gcExpressionT<gcValCameraVariable, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValCameraVariable";
    static constexpr const char* DISPLAY_NAME = "Camera Variable";
    static constexpr int TYPE_ID = 595;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t NUM_VARIABLES = 33;

    explicit gcValCameraVariable(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The variable of the selected camera (flags as 1.0 or 0.0); 0.0 without a camera (reported)
    // or for a number outside 0-32.
    float Execute() override;
    // Stores into the current state when the camera's script lock equals the condition; a
    // read-only number or one outside 0-32 reports "Camera.??? is read only and cannot be
    // assigned." and changes nothing.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // The camera's text, then ".???".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredCamera m_Camera{this};
    bool m_bLocked = false;
    uint32_t m_nVariable = 0;

    struct Record;
};

struct gcValCameraVariable::Record
    : cRecord<gcValCameraVariable, gcLValue, VERSION, VERSION, cField<&gcValCameraVariable::m_Camera>,
              cField<&gcValCameraVariable::m_bLocked>, cField<&gcValCameraVariable::m_nVariable>> {};
