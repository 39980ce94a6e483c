#pragma once
// The distance from the entity to its path at a parameter, that parameter, or the distance along
// the path there.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValEntityPathDistance : public gcExpressionT<gcValEntityPathDistance, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityPathDistance";
    static constexpr const char* DISPLAY_NAME = "Entity Path Distance";
    static constexpr int TYPE_ID = 227;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityPathDistance(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Output 0: the distance to the path's point at the parameter; 1: the same along the ground;
    // 2: the parameter; 3: the distance along the path. -1.0 without an entity, a map, a primary
    // controller and motion record, a path with points, or for another output.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".Path???To???" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    // m_nParamSource: the follower's current (0) or nearest (1) parameter, the last (2), m_Param
    // clamped onto the path (3); 0 otherwise.
    static constexpr uint32_t PARAM_VALUE = 3;

    gcDesiredEntity m_Entity{this};
    // Stored and copied, never evaluated.
    int32_t m_nUnused = 0;
    uint32_t m_nOutput = 0;
    uint32_t m_nParamSource = 0;
    gcValueRef m_Param{this};

    struct Record;
};

struct gcValEntityPathDistance::Record
    : cRecord<gcValEntityPathDistance, gcValue, gcValEntityPathDistance::VERSION,
              gcValEntityPathDistance::VERSION, cField<&gcValEntityPathDistance::m_Entity>,
              cField<&gcValEntityPathDistance::m_nUnused>, cField<&gcValEntityPathDistance::m_nOutput>,
              cField<&gcValEntityPathDistance::m_nParamSource>, cField<&gcValEntityPathDistance::m_Param>> {};
