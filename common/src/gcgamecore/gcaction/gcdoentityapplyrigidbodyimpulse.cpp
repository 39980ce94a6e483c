/*
 * Pushes the simulated body of an entity, either at a world point or as a linear and angular pair.
 * Execute finds the body, works out the push and looks up the location kind in s_locations; the
 * row's point function supplies the point, and a row without one sends control to LinearAngular
 * instead. In both branches m_nForce chooses between a force and an immediate change of motion.
 * Describe reads the same table, so the text follows the kind that would run.
 */
#include "gcgamecore/gcaction/gcdoentityapplyrigidbodyimpulse.h"

#include "ccore/ctime.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

cCLASS_STARTUP(gcDoEntityApplyRigidBodyImpulse);

// A location kind: its editor name, whether the text names the node, and the world point of the
// push; no point function for the linear and angular pair.
struct gcDoEntityApplyRigidBodyImpulse::tLocation {
    const char* sName;
    bool bShowsNode;
    bool (*pPoint)(const gcDoEntityApplyRigidBodyImpulse&, const gcEntity&, eDynamicModel&, mVector3&);
};

// Location indexes this table with the kind itself, so the rows must stay in the order of the
// values AT_EVENT_LOCATION, AT_NODE and LINEAR_ANGULAR.
const gcDoEntityApplyRigidBodyImpulse::tLocation gcDoEntityApplyRigidBodyImpulse::s_locations[3] = {
    {"EventLocation", false, &gcDoEntityApplyRigidBodyImpulse::EventPoint},
    {"Helper", true, &gcDoEntityApplyRigidBodyImpulse::NodePoint},
    {"LinearAngular", true, nullptr},
};

// A kind that is neither of the two point kinds falls back to the linear and angular row, so a bad
// stored value cannot index outside the table.
const gcDoEntityApplyRigidBodyImpulse::tLocation& gcDoEntityApplyRigidBodyImpulse::Location(int32_t kind) {
    return s_locations[kind == AT_EVENT_LOCATION || kind == AT_NODE ? kind : LINEAR_ANGULAR];
}

// The heading and pitch set the direction and the magnitude then scales it, so a negative
// magnitude pushes the opposite way.
mVector3 gcDoEntityApplyRigidBodyImpulse::Push(const gcValueRef& heading, const gcValueRef& pitch,
                                               float magnitude) {
    mVector3 push;
    push.SetHeadingPitch(gcEntityAction::Number(heading), gcEntityAction::Number(pitch));
    push.Scale(magnitude);
    return push;
}

// The angular magnitude is scaled by twice the frame step before either use: 30 at a step of 1/60
// s becomes 30 * 2 / 60 = 1. The linear part is taken as given, per axis, without that scaling.
void gcDoEntityApplyRigidBodyImpulse::LinearAngular(const eDynamicModel& model,
                                                    ePhysicsController& body) const {
    const float seconds = cTime::GetFrameStep().GetSeconds();
    const mVector3 angular =
        Push(m_angularHeading, m_angularPitch, gcEntityAction::Number(m_angularMagnitude) * 2.0f * seconds);
    const mVector3 linear(gcEntityAction::Number(m_linearX), gcEntityAction::Number(m_linearY),
                          gcEntityAction::Number(m_linearZ));
    if (m_nForce) {
        body.AddForceAndTorque(0, linear, angular);
        return;
    }
    // Angular velocities are kept in the body's own frame.
    mMatrix4 frame = mMatrix4::Identity();
    // A model without bodies keeps the identity frame, which leaves the angular part as it was.
    if (model.GetNumBodies() > 0) model.GetColliderTransform(0, frame);
    mVector3 turned;
    turned.UnRotate(angular, frame);
    body.AddVelocity(0, linear, turned);
}

// Takes the position of the current event's transform. An event without one is reported, and the
// false result makes Execute return 0 with no push applied.
bool gcDoEntityApplyRigidBodyImpulse::EventPoint(const gcDoEntityApplyRigidBodyImpulse&,
                                                 const gcEntity& entity, eDynamicModel&, mVector3& point) {
    const gcEventParams* params = EventParams();
    if (!params || !params->pTransform) {
        gcEntity::Report("Applying impulse to entity [%s] with invalid event location", entity.GetName());
        return false;
    }
    point = params->pTransform->m_pos;
    return true;
}

bool gcDoEntityApplyRigidBodyImpulse::NodePoint(const gcDoEntityApplyRigidBodyImpulse& action,
                                                const gcEntity&, eDynamicModel& model, mVector3& point) {
    // A node the model lacks, and its first node, push at the model's origin.
    const int node = model.FindSubIndex(action.m_node.c_str(), 0);
    mMatrix4 transform;
    // Index 0 and a failed lookup both land in the else branch; only later nodes have their own
    // transform read.
    if (node >= 1)
        model.GetSubToWorld(node, transform);
    else
        transform = model.GetLocalToWorld();
    point = transform.m_pos;
    return true;
}

float gcDoEntityApplyRigidBodyImpulse::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    // Having no primary controller is a silent 0, while an entity that has one but no physics body
    // is reported below.
    if (!entity || !entity->GetPrimaryController()) return 0.0f;
    eDynamicModel* model = gcEntityAction::Model(*entity);
    ePhysicsController* body = model ? model->GetPhysicsController() : nullptr;
    if (!body) {
        gcEntity::Report("Applying impulse or force to a non simulated entity [%s]", entity->GetName());
        return 0.0f;
    }
    // The push's values run for every kind, as scripts whose values count their runs expect.
    const mVector3 push = Push(m_heading, m_pitch, gcEntityAction::Number(m_magnitude));
    const tLocation& location = Location(m_nLocation);
    // A row without a point function means the pair, which needs no point and always counts as
    // done.
    if (!location.pPoint) {
        LinearAngular(*model, *body);
        return 1.0f;
    }
    mVector3 point;
    if (!location.pPoint(*this, *entity, *model, point)) return 0.0f;
    if (m_nForce)
        body->AddForceAtPoint(0, point, push);
    else
        body->AddImpulseAtPoint(0, point, push);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoEntityApplyRigidBodyImpulse::Describe(cTextWriter& text) const {
    // Going through Location here gives an unknown kind the same fallback name as the branch that
    // Execute takes.
    const tLocation& location = Location(m_nLocation);
    m_entity.Describe(text);
    text.Append(m_nForce ? ".ApplyForceAt" : ".ApplyImpulseAt").Append(location.sName).Append("( ");
    if (location.bShowsNode) text.Append(m_node.c_str());
    text.Append(" )");
}
#endif
