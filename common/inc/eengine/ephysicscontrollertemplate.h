#pragma once
// The data a physics controller is made from, shared by every model of a model template: per
// sub-object configs and the collision categories of its bodies.
// TODO(simulated bodies): the config, constraint and motor arrays, the mesh handle, SetMesh,
// GetControllerType, CreateController, the type record and the version-5 record.

#include <cstdint>

#include "ccore/cbase.h"

class ePhysicsControllerTemplate : public cBase {
public:
    explicit ePhysicsControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}

    uint32_t GetCollisionMask() const { return m_nCollisionMask; }
    void SetCollisionMask(uint32_t mask) { m_nCollisionMask = mask; }

protected:
    uint32_t m_nCollisionMask = 1;
};
