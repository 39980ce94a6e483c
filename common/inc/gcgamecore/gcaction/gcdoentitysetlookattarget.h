#pragma once
// Points the entity's look-at controllers named by an entry at a node of another entity or at a
// point, or aligns them along a node of the entity's own model. Only an entity this machine
// controls is changed.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class ePoint;

class gcDoEntitySetLookAtTarget : public gcExpressionT<gcDoEntitySetLookAtTarget, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntitySetLookAtTarget";
    static constexpr const char* DISPLAY_NAME = "Entity Set LookAt Target";
    static constexpr int TYPE_ID = 283;
    static constexpr uint32_t VERSION = 2;

    enum eMode : int32_t {
        MODE_ENTITY_NODE = 0,
        MODE_POINT = 1,
        MODE_OWN_NODE = 2,
    };

    explicit gcDoEntitySetLookAtTarget(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Each named look-at controller in turn; one whose look-at index is not in its model
    // template's list is reported and ends the walk. 1.0 once the entity resolves, else 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>[<entry>].LookAtEntityNode( <target>.<node> )", ".LookAtPoint( <point> )" or
    // ".AlignToEntityNode( <node> )"; the entity alone for another mode.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    gcDesiredEnumerationEntry m_controller{this};
    // Defaulted so that a new action never runs with an unset mode.
    int32_t m_nMode = MODE_ENTITY_NODE;
    cHandleT<ePoint> m_hPoint;
    gcDesiredEntity m_target{this};
    cName m_node;

    struct Record;
};

struct gcDoEntitySetLookAtTarget::Record
    : cRecord<gcDoEntitySetLookAtTarget, gcAction, gcDoEntitySetLookAtTarget::VERSION, 2,
              cField<&gcDoEntitySetLookAtTarget::m_entity>, cField<&gcDoEntitySetLookAtTarget::m_controller>,
              cField<&gcDoEntitySetLookAtTarget::m_nMode>, cField<&gcDoEntitySetLookAtTarget::m_hPoint>,
              cField<&gcDoEntitySetLookAtTarget::m_target>, cField<&gcDoEntitySetLookAtTarget::m_node>> {};
