/*
 * Registers the rigid body controller's template, whose record adds no fields to those of its base
 * class.
 */
#include "gcgamecore/gcentity/gcrigidbodycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcrigidbodycontroller.h"

cCLASS(gcRigidBodyControllerTemplate, "Rigid Body Controller Template", 322,
       cRecord<gcRigidBodyControllerTemplate, gcEntityControllerTemplate,
               gcRigidBodyControllerTemplate::VERSION, 1>);
