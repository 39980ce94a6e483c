#pragma once
// The base of the controllers that move an entity: one per controller template of the entity's
// template, of which one at a time is the entity's primary controller. Owned by its entity.
//
// Type "gcEntityController", "Entity Controller", id 153, parent cNamed; abstract, registered
// without a creator (each concrete controller has an id of its own).

#include <cstdint>

#include "ccore/cnamed.h"
#include "gcgamecore/gcscript/gcstateinfo.h"

class gcEntity;
class gcEntityControllerTemplate;

class gcEntityController : public cNamed {
public:
    using TypeWithoutCreator = gcEntityController;
    // m_nControllerFlags: the entity is moved by a physics controller of its model.
    static constexpr uint8_t CF_PHYSICS_DRIVEN = 0x1;
    // The low-level and the high-level state machine's run state.
    static constexpr int STATE_LOW = 0;
    static constexpr int STATE_HIGH = 1;

    static cType* Type();

    explicit gcEntityController(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;

    // The entity that owns the controller; null when the owner is no entity.
    gcEntity* GetEntity() const;
    gcEntityControllerTemplate* GetTemplate() const { return m_pTemplate; }
    void SetTemplate(gcEntityControllerTemplate* controllerTemplate) { m_pTemplate = controllerTemplate; }
    gcStateInfo& GetStateInfo(int level) { return m_aStateInfo[level == STATE_HIGH ? 1 : 0]; }
    const gcStateInfo& GetStateInfo(int level) const { return m_aStateInfo[level == STATE_HIGH ? 1 : 0]; }
    // True while either state machine's run state is inside a handler.
    bool IsInStateHandler() const;

    // The entity's hooks; each does nothing here.
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnBecomePrimary() {}
    virtual void OnNoLongerPrimary() {}
    void OnPoolReset(cMemPool*, uint32_t) override {}

protected:
    gcEntityControllerTemplate* m_pTemplate = nullptr;
    uint8_t m_nControllerFlags = 0;
    gcStateInfo m_aStateInfo[2];
};
