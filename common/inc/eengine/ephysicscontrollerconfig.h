#pragma once
// The settings of one physical sub-object of a controller template.
// TODO(simulated bodies): the collider name, GetName, the type record and the version-1 record.

#include "ccore/cbase.h"

class ePhysicsControllerConfig : public cBase {
public:
    explicit ePhysicsControllerConfig(cBase* owner = nullptr) : cBase(owner) {}
};
