#pragma once
// Spawns an entity from a template and places it at the event's location, at a point, attached to
// an entity or at a node of an entity; a free placement may turn it toward a target within limits,
// lead a moving target, aim along a ballistic arc, scatter its launch and give it a speed. The new
// entity can fade in and be left in a temporary-object slot for the following actions.
//
// The launch spread draws from the clock-seeded generator, which differs between machines: in a
// lock-step game a spawned entity's velocity must not decide shared state.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class mMatrix4;
class mVector3;

class gcDoEntitySpawn : public gcExpressionT<gcDoEntitySpawn, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntitySpawn";
    static constexpr const char* DISPLAY_NAME = "Entity Spawn";
    static constexpr int TYPE_ID = 224;
    static constexpr uint32_t VERSION = 18;

    enum : int32_t {
        PLACE_EVENT_LOCATION = 0,
        PLACE_POINT = 1,
        PLACE_ON_ENTITY = 2,
        PLACE_FROM_NODE = 3,
    };
    enum : int32_t {
        TARGET_NONE = 0,
        TARGET_ENTITY = 1,
        TARGET_POINT = 2,
        TARGET_EVENT_LOCATION = 3,
    };

    explicit gcDoEntitySpawn(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Spawns and places the entity: 1.0. A missing template, a spawn the template refuses or a
    // failed placement: 0.0, with no entity left behind. With the store flag the result slot then
    // holds the entity, or null after a failure.
    float Execute() override;
#if !defined(KG_FINAL)
    // "[??? = ]SpawnEntity( <template>[[Controller slot <v>]] <placement>[ to <target>][, over <v>
    // seconds] )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntityTemplate m_template{this};
    int32_t m_nPlacement = PLACE_FROM_NODE;
    gcDesiredPoint m_sourcePoint{this};
    gcDesiredEntity m_sourceEntity{this};
    cName m_sourceNode;
    gcValueRef m_launchSpeed{this};
    gcDesiredEntity m_targetEntity{this, gcDesiredEntityHelper::KIND_NONE};
    cName m_targetNode;
    gcValueRef m_targetNodeIndex{this};
    gcValueRef m_headingLimit{this};
    gcValueRef m_pitchLimit{this};
    gcValueRef m_sourceNodeIndex{this};
    bool m_bRefuseOutsideLimits = false;
    bool m_bActivate = true;
    bool m_bStoreResult = false;
    bool m_bHighArc = false;
    bool m_bBallisticCorrection = false;
    bool m_bLift = false;
    int32_t m_nResultSlot = 0;
    gcValueRef m_headingSpread{this};
    gcValueRef m_pitchSpread{this};
    int32_t m_nLeadTarget = 0;
    gcValueRef m_gravityScale{this};
    gcValueRef m_headingOffset{this};
    gcValueRef m_pitchOffset{this};
    gcValueRef m_rollOffset{this};
    int32_t m_nTargetMode = TARGET_NONE;
    gcDesiredPoint m_targetPoint{this};
    gcValueRef m_controllerSlot{this};
    gcValueRef m_entityHeading{this};
    gcValueRef m_entityPitch{this};
    gcValueRef m_entityRoll{this};
    gcValueRef m_launchHeading{this};
    gcValueRef m_launchPitch{this};
    gcValueRef m_fadeIn{this};
    gcValueRef m_sideOffset{this};
    gcValueRef m_forwardOffset{this};
    gcValueRef m_upOffset{this};

    struct Record;
    struct VisitOrder;

private:
    // The placement of the mode; false when it fails (reported where a text exists).
    bool PlaceByMode(gcEntity& entity) const;
    bool PlaceFromNode(gcEntity& entity) const;
    // The free placement from the source transform with the reference velocity.
    bool Place(gcEntity& entity, const mMatrix4& source, const mVector3& referenceVelocity) const;
    // The target's position for the target mode; false when it fails.
    bool GetTargetPosition(const gcEntity& entity, const mVector3& start, const mVector3& referenceVelocity,
                           float speed, mVector3& out) const;
    // The slot write of the store flag.
    void StoreResult(gcEntity* entity) const;
};

struct gcDoEntitySpawn::Record
    : cRecord<gcDoEntitySpawn, gcAction, gcDoEntitySpawn::VERSION, 15, cField<&gcDoEntitySpawn::m_template>,
              cField<&gcDoEntitySpawn::m_nPlacement>, cField<&gcDoEntitySpawn::m_sourcePoint>,
              cField<&gcDoEntitySpawn::m_sourceEntity>, cField<&gcDoEntitySpawn::m_sourceNode>,
              cField<&gcDoEntitySpawn::m_sourceNodeIndex>, cField<&gcDoEntitySpawn::m_launchSpeed>,
              cField<&gcDoEntitySpawn::m_targetEntity>, cField<&gcDoEntitySpawn::m_targetNode>,
              cField<&gcDoEntitySpawn::m_targetNodeIndex>, cField<&gcDoEntitySpawn::m_headingLimit>,
              cField<&gcDoEntitySpawn::m_pitchLimit>, cField<&gcDoEntitySpawn::m_bRefuseOutsideLimits>,
              cField<&gcDoEntitySpawn::m_bActivate>, cField<&gcDoEntitySpawn::m_bStoreResult>,
              cField<&gcDoEntitySpawn::m_nResultSlot>, cField<&gcDoEntitySpawn::m_headingSpread>,
              cField<&gcDoEntitySpawn::m_pitchSpread>, cField<&gcDoEntitySpawn::m_nLeadTarget>,
              cField<&gcDoEntitySpawn::m_gravityScale>, cField<&gcDoEntitySpawn::m_headingOffset>,
              cField<&gcDoEntitySpawn::m_pitchOffset>, cField<&gcDoEntitySpawn::m_rollOffset>,
              cField<&gcDoEntitySpawn::m_nTargetMode>, cField<&gcDoEntitySpawn::m_targetPoint>,
              cField<&gcDoEntitySpawn::m_bHighArc>, cField<&gcDoEntitySpawn::m_bBallisticCorrection>,
              cField<&gcDoEntitySpawn::m_controllerSlot>, cField<&gcDoEntitySpawn::m_entityHeading>,
              cField<&gcDoEntitySpawn::m_entityPitch>, cField<&gcDoEntitySpawn::m_entityRoll, 17>,
              cField<&gcDoEntitySpawn::m_launchHeading, 17>, cField<&gcDoEntitySpawn::m_launchPitch, 17>,
              cField<&gcDoEntitySpawn::m_fadeIn>, cField<&gcDoEntitySpawn::m_sideOffset, 18>,
              cField<&gcDoEntitySpawn::m_forwardOffset>, cField<&gcDoEntitySpawn::m_upOffset, 18>,
              cField<&gcDoEntitySpawn::m_bLift, 16>> {};

// The references first (template, points, entities), then every value in declaration order.
struct gcDoEntitySpawn::VisitOrder
    : cVisitOrder<gcDoEntitySpawn::Record, cField<&gcDoEntitySpawn::m_template>,
                  cField<&gcDoEntitySpawn::m_sourcePoint>, cField<&gcDoEntitySpawn::m_targetPoint>,
                  cField<&gcDoEntitySpawn::m_sourceEntity>, cField<&gcDoEntitySpawn::m_targetEntity>,
                  cField<&gcDoEntitySpawn::m_launchSpeed>, cField<&gcDoEntitySpawn::m_targetNodeIndex>,
                  cField<&gcDoEntitySpawn::m_headingLimit>, cField<&gcDoEntitySpawn::m_pitchLimit>,
                  cField<&gcDoEntitySpawn::m_sourceNodeIndex>, cField<&gcDoEntitySpawn::m_headingSpread>,
                  cField<&gcDoEntitySpawn::m_pitchSpread>, cField<&gcDoEntitySpawn::m_gravityScale>,
                  cField<&gcDoEntitySpawn::m_headingOffset>, cField<&gcDoEntitySpawn::m_pitchOffset>,
                  cField<&gcDoEntitySpawn::m_rollOffset>, cField<&gcDoEntitySpawn::m_controllerSlot>,
                  cField<&gcDoEntitySpawn::m_entityHeading>, cField<&gcDoEntitySpawn::m_entityPitch>,
                  cField<&gcDoEntitySpawn::m_entityRoll>, cField<&gcDoEntitySpawn::m_launchHeading>,
                  cField<&gcDoEntitySpawn::m_launchPitch>, cField<&gcDoEntitySpawn::m_fadeIn>,
                  cField<&gcDoEntitySpawn::m_sideOffset>, cField<&gcDoEntitySpawn::m_forwardOffset>,
                  cField<&gcDoEntitySpawn::m_upOffset>> {};
