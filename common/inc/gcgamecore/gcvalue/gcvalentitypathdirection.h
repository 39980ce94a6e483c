#pragma once
// The heading or pitch towards the entity's path at its parameter, or the roll, heading or pitch of
// the path there.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityPathDirection : public gcExpressionT<gcValEntityPathDirection, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityPathDirection";
    static constexpr const char* DISPLAY_NAME = "Entity Path Direction";
    static constexpr int TYPE_ID = 164;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityPathDirection(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Outputs 0 and 1: the heading and pitch towards the path's point at the parameter (through the
    // nav mesh while the entity navigates towards the path); 2-4: the path's roll, heading and pitch
    // there. 0.0 without an entity, a map, a primary controller and motion record, or a path.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".Path???" then "???" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    uint32_t m_nOutput = 0;
    // m_nParamSource: the follower's current (0) or nearest (1) parameter; 0 otherwise.
    uint32_t m_nParamSource = 0;
    // Stored and copied, never evaluated.
    int32_t m_nUnused = 0;

    struct Record;
};

struct gcValEntityPathDirection::Record
    : cRecord<gcValEntityPathDirection, gcValue, gcValEntityPathDirection::VERSION,
              gcValEntityPathDirection::VERSION, cField<&gcValEntityPathDirection::m_Entity>,
              cField<&gcValEntityPathDirection::m_nOutput>, cField<&gcValEntityPathDirection::m_nUnused>,
              cField<&gcValEntityPathDirection::m_nParamSource>> {};
