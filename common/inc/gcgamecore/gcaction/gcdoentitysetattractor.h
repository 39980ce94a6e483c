#pragma once
// Points an entity's movement at another entity, or at a node of that entity's model, as its
// attractor; or cancels the attractor. Only an entity this machine controls is changed.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoEntitySetAttractor : public gcExpressionT<gcDoEntitySetAttractor, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntitySetAttractor";
    static constexpr const char* DISPLAY_NAME = "Entity Set Attractor";
    static constexpr int TYPE_ID = 507;
    static constexpr uint32_t VERSION = 1;

    enum eOperation : int32_t {
        OP_ATTRACT = 0,
        OP_CANCEL = 1,
    };

    explicit gcDoEntitySetAttractor(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Attract: the attractor and its node (the name, with the index appended when present; a node
    // the model lacks is reported and the attractor itself is used) on the entity's motion record;
    // an attractor that does not resolve changes nothing. Cancel clears it. 1.0, also for a code
    // without an operation; 0.0 when the entity does not resolve, another machine controls it or
    // it has no motion record.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.AttractTo( <attractor>[.<node>] )", "<entity>.CancelAttract( )", or nothing.
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_ATTRACT;
    gcDesiredEntity m_entity{this, gcDesiredEntityHelper::KIND_NONE};
    gcDesiredEntity m_attractor{this, gcDesiredEntityHelper::KIND_NONE};
    cName m_node;
    gcValueRef m_nodeIndex{this};

    struct Record;
};

struct gcDoEntitySetAttractor::Record
    : cRecord<gcDoEntitySetAttractor, gcAction, gcDoEntitySetAttractor::VERSION, 1,
              cField<&gcDoEntitySetAttractor::m_nOperation>, cField<&gcDoEntitySetAttractor::m_entity>,
              cField<&gcDoEntitySetAttractor::m_attractor>, cField<&gcDoEntitySetAttractor::m_node>,
              cField<&gcDoEntitySetAttractor::m_nodeIndex>> {};
