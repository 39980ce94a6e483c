// The start-up sub-list of physics and collision.
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/emeshshape.h"

// The type records and globals, in the order of their files.
constexpr cStartupFunc ePHYSICS_ROUTINES[] = {
    &eCollision::InitContactTable,
    cSTARTUP_CLASS(eShape),
    cSTARTUP_CLASS(eSphereShape),
    cSTARTUP_CLASS(eMultiSphereShape),
    cSTARTUP_CLASS(eBoxShape),
    cSTARTUP_CLASS(eCapsuleShape),
    cSTARTUP_CLASS(eCylinderShape),
    cSTARTUP_CLASS(eTriangleShape),
    cSTARTUP_CLASS(eConvexHullShape),
    cSTARTUP_CLASS(eCompoundShape),
    cSTARTUP_CLASS(eMeshShape),
    cSTARTUP_CLASS(eHeightmapShape),
    cSTARTUP_CLASS(eKeyframedController),
    cSTARTUP_CLASS(eKeyframedControllerConfig),
    cSTARTUP_CLASS(eKeyframedControllerTemplate),
    cSTARTUP_CLASS(ePhysicsController),
    cSTARTUP_CLASS(ePhysicsControllerTemplate),
    cSTARTUP_CLASS(ePhysicsControllerConfig),
    cSTARTUP_CLASS(ePhysicsConstraintConfig),
    cSTARTUP_CLASS(ePhysicsMotorConfig),
    cSTARTUP_CLASS(eSimulatedController),
    cSTARTUP_CLASS(eSimulatedControllerConfig),
    cSTARTUP_CLASS(eSimulatedControllerTemplate),
    cSTARTUP_CLASS(eRigidBodyController),
    cSTARTUP_CLASS(eRigidBodyControllerConfig),
    cSTARTUP_CLASS(eRigidBodyControllerTemplate),
    cSTARTUP_CLASS(eBipedController),
    cSTARTUP_CLASS(eBipedControllerTemplate),
    cSTARTUP_CLASS(eBipedControllerConfig),
    cSTARTUP_CLASS(eBodyWorldConstraintConfig),
    cSTARTUP_CLASS(eSimulatedConstraint),
    cSTARTUP_CLASS(eBodyWorldConstraint),
    cSTARTUP_CLASS(eSimulatedMotor),
    cSTARTUP_CLASS(eSimpleMotor),
    cSTARTUP_CLASS(eSimpleMotorConfig),
    cSTARTUP_CLASS(eSurface),
    cSTARTUP_CLASS(eSurfaceGroup),
    cSTARTUP_CLASS(eSurfaceProperty),
    cSTARTUP_CLASS(eSurfacePropertyTable),
    cSTARTUP_CLASS(eSurfacePropertyTableGroup),
    cSTARTUP_CLASS(eSurfaceSet),
    cSTARTUP_CLASS(eSurfaceSetGroup),
};

// Being constinit, the list is built at compile time, so it can be used whatever order the
// program's static objects are constructed in; the build fails if the table stops being a constant
// expression. The array keeps the contact table's initialization ahead of the class entries, and
// places eShape before the concrete shapes and eSimulatedController before eRigidBodyController,
// which derives from it. A physics class that needs its type set up at start-up has to have an
// entry in ePHYSICS_ROUTINES, since this list is made from that array alone.
constinit const cStartupList eStartup::PHYSICS = cMakeStartupList("physics", ePHYSICS_ROUTINES);
