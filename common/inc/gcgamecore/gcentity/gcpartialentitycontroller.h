#pragma once
// A controller that runs beside the entity's primary controller, one per partial controller
// template of the entity's template. Owned by its entity.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"

class gcEntity;
class gcPartialEntityControllerTemplate;

class gcPartialEntityController : public cBase {
public:
    explicit gcPartialEntityController(cBase* owner = nullptr) : cBase(owner) {}

    // Keeps one partial controller slot of the entity in step with the template; a null template
    // deletes the slot's controller.
    static void SyncSlot(cMemPool* pool, gcEntity* entity,
                         gcPartialEntityControllerTemplate* controllerTemplate,
                         gcPartialEntityController*& slot);
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;
    virtual bool IsActive() const;
    // TODO(sub-geometries): switches the controller on or off with its hooks and system message;
    // nothing here.
    void SetActive(bool active);
    virtual void Update(cTime dt);
    virtual void UpdateFinal(cTime dt);
};
