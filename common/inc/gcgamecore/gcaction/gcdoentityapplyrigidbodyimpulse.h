#pragma once
// Pushes the simulated body of an entity: an impulse or a force at the running event's location
// or at a node of the entity's model, or a linear and angular pair. Only an entity this machine
// controls is pushed.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class eDynamicModel;
class ePhysicsController;
class mVector3;

class gcDoEntityApplyRigidBodyImpulse : public gcExpressionT<gcDoEntityApplyRigidBodyImpulse, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityApplyRigidBodyImpulse";
    static constexpr const char* DISPLAY_NAME = "Entity Apply Impulse";
    static constexpr int TYPE_ID = 450;
    static constexpr uint32_t VERSION = 5;

    enum eLocation : int32_t {
        AT_EVENT_LOCATION = 0,
        AT_NODE = 1,
        // Any other kind.
        LINEAR_ANGULAR = 2,
    };

    explicit gcDoEntityApplyRigidBodyImpulse(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The push (heading and pitch in degrees, times the magnitude) as an impulse or a force at
    // the event's location or the node's position (the model's origin for a node it lacks or its
    // first node); or the linear values and the angular direction times magnitude x 2 x the frame
    // step's seconds, added to the velocities (the angular part turned into the body's frame) or
    // to the force and torque. 1.0 when pushed; 0.0 when the entity does not resolve, another
    // machine controls it, it has no primary controller, or (reported) no physics controller or
    // no event location.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.Apply{Impulse|Force}At{EventLocation|Helper|LinearAngular}( <node> )", no node for
    // the event location.
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nForce = 0;
    int32_t m_nLocation = AT_NODE;
    cName m_node;
    gcDesiredEntity m_entity{this, gcDesiredEntityHelper::KIND_NONE};
    gcValueRef m_heading{this};
    gcValueRef m_pitch{this};
    gcValueRef m_magnitude{this};
    gcValueRef m_angularHeading{this};
    gcValueRef m_angularPitch{this};
    gcValueRef m_angularMagnitude{this};
    gcValueRef m_linearX{this};
    gcValueRef m_linearY{this};
    gcValueRef m_linearZ{this};

    struct Record;
    struct VisitOrder;

private:
    struct tLocation;
    static const tLocation s_locations[3];
    static const tLocation& Location(int32_t kind);

    // The unit direction of the heading and pitch times the magnitude, each a finite number.
    static mVector3 Push(const gcValueRef& heading, const gcValueRef& pitch, float magnitude);
    void LinearAngular(const eDynamicModel& model, ePhysicsController& body) const;
    // The world points of the location kinds; false (reported) when there is none.
    static bool EventPoint(const gcDoEntityApplyRigidBodyImpulse& action, const gcEntity& entity,
                           eDynamicModel& model, mVector3& point);
    static bool NodePoint(const gcDoEntityApplyRigidBodyImpulse& action, const gcEntity& entity,
                          eDynamicModel& model, mVector3& point);
};

// Version 4 ends after the magnitude.
struct gcDoEntityApplyRigidBodyImpulse::Record
    : cRecord<gcDoEntityApplyRigidBodyImpulse, gcAction, gcDoEntityApplyRigidBodyImpulse::VERSION, 4,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_nForce>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_nLocation>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_node>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_entity>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_heading>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_pitch>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_magnitude>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_angularHeading, 5>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_angularPitch, 5>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_angularMagnitude, 5>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_linearX, 5>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_linearY, 5>,
              cField<&gcDoEntityApplyRigidBodyImpulse::m_linearZ, 5>> {};

// The entity and the push's three values; the linear and angular values are not visited.
struct gcDoEntityApplyRigidBodyImpulse::VisitOrder
    : cVisitOrder<gcDoEntityApplyRigidBodyImpulse::Record, cField<&gcDoEntityApplyRigidBodyImpulse::m_entity>,
                  cField<&gcDoEntityApplyRigidBodyImpulse::m_heading>,
                  cField<&gcDoEntityApplyRigidBodyImpulse::m_pitch>,
                  cField<&gcDoEntityApplyRigidBodyImpulse::m_magnitude>> {};
