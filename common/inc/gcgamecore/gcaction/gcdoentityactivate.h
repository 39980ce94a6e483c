#pragma once
// Activates, deactivates, destroys, revives, wakes or puts to sleep one entity, or every entity of
// the map and its loaded regions whose collision mask shares a bit with the action's. Only entities
// this machine controls are changed.

#include <cstdint>

#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoEntityActivate : public gcExpressionT<gcDoEntityActivate, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityActivate";
    static constexpr const char* DISPLAY_NAME = "Entity Activate";
    static constexpr int TYPE_ID = 195;
    static constexpr uint32_t VERSION = 3;

    enum : int32_t {
        OP_ACTIVATE = 0,  // then a fade-in over the time
        OP_DEACTIVATE,    // at once below one tick, else after a fade-out over the time
        OP_DESTROY,       // fading out over the time
        OP_REVIVE,
        OP_WAKE,  // the simulated bodies of the entity's model
        OP_SLEEP,
    };
    // The target kind that walks the map's entities by mask; any other selects m_entity.
    static constexpr int32_t TARGET_MAP_BY_MASK = 1;

    explicit gcDoEntityActivate(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The operation on the selected entity (1.0; 0.0 when none resolves or another machine controls
    // it), or on each matching entity of the map (1.0; 0.0 with no map). An unknown operation does
    // nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Entity???( <mask> " or "<entity>.???(", then ", over <time> seconds" for a timed operation
    // (the "," only with a mask), then " )".
    void Describe(cTextWriter& text) const override;
#endif
    // The operation on the entity when this machine controls it.
    void Apply(gcEntity& entity) const;

    gcDesiredEntity m_entity{this};
    eCollisionMask m_mask;
    int32_t m_nTargetKind = TARGET_MAP_BY_MASK;
    int32_t m_nOperation = OP_ACTIVATE;
    gcValueRef m_time{this};

    struct Record;
};

struct gcDoEntityActivate::Record
    : cRecord<gcDoEntityActivate, gcAction, gcDoEntityActivate::VERSION, 3,
              cField<&gcDoEntityActivate::m_entity>, cField<&gcDoEntityActivate::m_mask>,
              cField<&gcDoEntityActivate::m_nOperation>, cField<&gcDoEntityActivate::m_time>,
              cField<&gcDoEntityActivate::m_nTargetKind>> {};
