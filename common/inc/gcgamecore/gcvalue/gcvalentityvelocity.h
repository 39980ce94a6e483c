#pragma once
// A component, angle or length of the entity's velocity.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityVelocity : public gcExpressionT<gcValEntityVelocity, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityVelocity";
    static constexpr const char* DISPLAY_NAME = "Entity Velocity";
    static constexpr int TYPE_ID = 311;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityVelocity(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The output of the velocity (zero without a motion record); 0.0 without an entity (reported) and
    // for another output.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".???" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    // m_nOutput: the x, y, z components (0-2), heading (3) and pitch (4) of the direction, the
    // components along the entity's own x, y and z axes (5-7), the length (8) and the length along
    // the ground (9).
    static constexpr uint32_t OUTPUT_LENGTH = 8;

    uint32_t m_nOutput = OUTPUT_LENGTH;
    gcDesiredEntity m_Entity{this};

    struct Record;
};

struct gcValEntityVelocity::Record
    : cRecord<gcValEntityVelocity, gcValue, gcValEntityVelocity::VERSION, gcValEntityVelocity::VERSION,
              cField<&gcValEntityVelocity::m_Entity>, cField<&gcValEntityVelocity::m_nOutput>> {};
