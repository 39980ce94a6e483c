#pragma once
// Whether the entity's model, or one of its helper nodes, stands in a fluid of its room.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityIsInFluid : public gcExpressionT<gcValEntityIsInFluid, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityIsInFluid";
    static constexpr const char* DISPLAY_NAME = "Entity Is In Fluid";
    static constexpr int TYPE_ID = 590;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityIsInFluid(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the world holding the model reports the node's position inside a fluid of the
    // model's room; 0.0 otherwise, in no world, and for a helper the model lacks ("gcValEntityIsInFluid:
    // Unable to find helper [%s] on entity [%s]").
    float Execute() override;
#if !defined(KG_FINAL)
    // ".IsInFluid( <helper> )" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    cName m_HelperNode;

    struct Record;
};

struct gcValEntityIsInFluid::Record
    : cRecord<gcValEntityIsInFluid, gcValue, gcValEntityIsInFluid::VERSION, gcValEntityIsInFluid::VERSION,
              cField<&gcValEntityIsInFluid::m_Entity>, cField<&gcValEntityIsInFluid::m_HelperNode>> {};
