#pragma once
// An angle or a position coordinate of a point or of the running event's location.

#include <cstdint>

#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValPointValue : public gcExpressionT<gcValPointValue, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValPointValue";
    static constexpr const char* DISPLAY_NAME = "Point Value";
    static constexpr int TYPE_ID = 520;
    static constexpr uint32_t VERSION = 1;

    explicit gcValPointValue(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The output of the transform; 0.0 outside an event for the event location, for an unresolved
    // point ("Invalid point specification."), an unknown source ("Unknown PointValue type") and
    // another output.
    float Execute() override;
#if !defined(KG_FINAL)
    // "???", "( <point> )" for the selected point, then ".???".
    void Describe(cTextWriter& text) const override;
#endif

    // m_nSource: the selected point (0) or the running event's location (1).
    static constexpr uint32_t SOURCE_POINT = 0;
    static constexpr uint32_t SOURCE_EVENT_LOCATION = 1;
    // m_nOutput: heading, pitch and roll (0-2), then the position's x, y and z (3-5).

    uint32_t m_nSource = SOURCE_POINT;
    uint32_t m_nOutput = 0;
    gcDesiredPoint m_Point{this};

    struct Record;
};

struct gcValPointValue::Record
    : cRecord<gcValPointValue, gcValue, gcValPointValue::VERSION, gcValPointValue::VERSION,
              cField<&gcValPointValue::m_nSource>, cField<&gcValPointValue::m_nOutput>,
              cField<&gcValPointValue::m_Point>> {};
