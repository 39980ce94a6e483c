#pragma once
// The controller of one sub-geometry of an entity, made for the slots whose configuration is
// controllable.

#include "ccore/cbase.h"
#include "ccore/ctime.h"

class eGeom;
class gcEntity;
class gcEntityGeomConfig;

class gcSubGeomController : public cBase {
public:
    explicit gcSubGeomController(cBase* owner = nullptr) : cBase(owner) {}

    // Keeps the slot's controller in step with the configuration and the instance.
    static void SyncSlot(cMemPool* pool, gcEntity* entity, gcEntityGeomConfig* config, eGeom* instance,
                         gcSubGeomController*& slot);
    // One frame of the piece.
    virtual void Update(cTime dt);
};
