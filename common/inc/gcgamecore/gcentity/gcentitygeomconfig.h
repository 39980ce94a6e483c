#pragma once
// One sub-geometry slot of an entity template: a piece instanced from its geometry template onto a
// node of the entity's model, started by the entity's age.

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/ctime.h"

class eGeomTemplate;

class gcEntityGeomConfig : public cBase {
public:
    explicit gcEntityGeomConfig(cBase* owner = nullptr) : cBase(owner) {}

    // The type record of the controller class that the piece gets; null for none.
    virtual const cType* GetControllerType() const;

    cHandleT<eGeomTemplate> m_hTemplate;
    cName m_NodeName;
    cTime m_tStartDelay;
    float m_aOffset[3] = {0.0f, 0.0f, 0.0f};
    // Heading, pitch and roll relative to the node, in degrees.
    float m_aRotation[3] = {0.0f, 0.0f, 0.0f};
    // The piece gets a controller on each entity.
    bool m_bControllable = false;
};
