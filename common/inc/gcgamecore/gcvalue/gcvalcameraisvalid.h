#pragma once
// Whether a camera selection yields a camera.

#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValCameraIsValid : public gcExpressionT<gcValCameraIsValid, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValCameraIsValid";
    static constexpr const char* DISPLAY_NAME = "Camera Is Valid";
    static constexpr int TYPE_ID = 455;
    static constexpr uint32_t VERSION = 1;

    explicit gcValCameraIsValid(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the selection, resolved without a camera report, yields a camera.
    float Execute() override { return m_Camera.Resolve(false) ? 1.0f : 0.0f; }
#if !defined(KG_FINAL)
    // The camera's text, then ".IsValid( )".
    void Describe(cTextWriter& text) const override {
        m_Camera.Describe(text);
        text.Append(".IsValid( )");
    }
#endif

    gcDesiredCamera m_Camera{this};

    struct Record;
};

struct gcValCameraIsValid::Record
    : cRecord<gcValCameraIsValid, gcValue, VERSION, VERSION, cField<&gcValCameraIsValid::m_Camera>> {};
