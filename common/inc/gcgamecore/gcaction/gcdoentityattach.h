#pragma once
// Attaches an entity to a node of another entity, or detaches it, optionally throwing it off along
// its forward axis. Only an entity this machine controls is changed.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoEntityAttach : public gcExpressionT<gcDoEntityAttach, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityAttach";
    static constexpr const char* DISPLAY_NAME = "Entity Attach";
    static constexpr int TYPE_ID = 342;
    static constexpr uint32_t VERSION = 5;

    enum : int32_t {
        OP_ATTACH = 0,
        OP_DETACH = 1,
    };

    explicit gcDoEntityAttach(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Attaches at the built node name (nothing without a parent) or detaches, the entity's own
    // children staying with it: 1.0. 0.0 when no entity resolves or another machine controls it.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.AttachTo( <parent>[.<node>] )", "<entity>.Detach([ speed=<v>] )"; nothing for other
    // operations.
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_ATTACH;
    gcDesiredEntity m_entity{this};
    gcDesiredEntity m_parent{this, gcDesiredEntityHelper::KIND_NONE};
    cName m_node;
    gcValueRef m_nodeIndex{this};
    gcValueRef m_detachSpeed{this};

    struct Record;
};

struct gcDoEntityAttach::Record
    : cRecord<gcDoEntityAttach, gcAction, gcDoEntityAttach::VERSION, 5,
              cField<&gcDoEntityAttach::m_nOperation>, cField<&gcDoEntityAttach::m_entity>,
              cField<&gcDoEntityAttach::m_parent>, cField<&gcDoEntityAttach::m_node>,
              cField<&gcDoEntityAttach::m_nodeIndex>, cField<&gcDoEntityAttach::m_detachSpeed>> {};
