#pragma once
// Starts a view from a node of an entity's model on a game camera; the node flag puts the view the
// camera's near distance behind the node.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcaction/gcdocameramode.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoCameraLookFromEntityNode : public gcExpressionT<gcDoCameraLookFromEntityNode, gcDoCameraMode> {
public:
    static constexpr const char* TYPE_NAME = "gcDoCameraLookFromEntityNode";
    static constexpr const char* DISPLAY_NAME = "Camera Look From Entity Node";
    static constexpr int TYPE_ID = 594;
    static constexpr uint32_t VERSION = 3;

    explicit gcDoCameraLookFromEntityNode(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The camera, the hold condition, then the entity (reported when missing); 0.0 when one fails.
    // The node is the name followed by the truncated index when an index value is present; a node
    // the model lacks gives the state node -1.
    float Execute() override;
#if !defined(KG_FINAL)
    // The camera's text, ".LookFromEntityNode( ", the entity's text, ", '<name><index>'" (the index
    // value's text only when present), " )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    cName m_nodeName;
    gcValueRef m_nodeIndex{this};
    bool m_bNodeFlag = false;

    struct Record;
};

struct gcDoCameraLookFromEntityNode::Record
    : cRecord<gcDoCameraLookFromEntityNode, gcDoCameraMode, gcDoCameraLookFromEntityNode::VERSION, 1,
              cField<&gcDoCameraLookFromEntityNode::m_entity>,
              cField<&gcDoCameraLookFromEntityNode::m_nodeName>,
              cField<&gcDoCameraLookFromEntityNode::m_bNodeFlag, 2>,
              cField<&gcDoCameraLookFromEntityNode::m_nodeIndex, 3>> {};
