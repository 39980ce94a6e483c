#pragma once
// A controller that runs beside the entity's primary controller, one per partial controller
// template of the entity's template: its own state machine, switched on and off by scripts, and
// its own replicated state. Owned by its entity.
//
// Type "gcPartialEntityController", "Partial Entity Controller", id 261, parent cBase. Record: an
// empty block of version 1 (only 1).

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "gcgamecore/gcscript/gcstateinfo.h"

class gcEntity;
class gcPartialEntityControllerTemplate;
class gcReplication;

class gcPartialEntityController : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // m_nFlags.
    static constexpr uint8_t PCF_INACTIVE = 0x1;
    static constexpr uint8_t PCF_NEVER_ACTIVATED = 0x2;
    // System messages: the first activation, activated, deactivated.
    static constexpr int SM_FIRST_ACTIVATION = 4;
    static constexpr int SM_ACTIVATED = 10;
    static constexpr int SM_DEACTIVATED = 11;

    static cType* Type();

    explicit gcPartialEntityController(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The cBase step when asked; inactive and never activated; the state bound to the template's
    // machine at its initial state.
    void Initialize(cMemPool* pool, bool callBase) override;

    // Keeps one partial controller slot of the entity in step with the template: a null template
    // deletes the slot's controller; an empty slot or one serving another template gets a new
    // controller of the template's type, made in the pool with the entity as owner. The slot's
    // controller then runs Initialize (pool, true).
    static void SyncSlot(cMemPool* pool, gcEntity* entity,
                         gcPartialEntityControllerTemplate* controllerTemplate,
                         gcPartialEntityController*& slot);

    bool IsActive() const { return (m_nFlags & PCF_INACTIVE) == 0; }
    bool IsNeverActivated() const { return (m_nFlags & PCF_NEVER_ACTIVATED) != 0; }
    // Switches the controller, with its hooks and system messages; nothing when it already is so.
    void SetActive(bool active);
    // The state machine's frame on the controlling machine (asserts IsActive).
    virtual void Update(cTime dt);
    // After the entity's final update; nothing in the base.
    virtual void UpdateFinal(cTime dt);
    // The active and never-activated bits, and on full replication the state.
    virtual void Replicate(gcReplication& replication);

    gcEntity* GetEntity() const;
    gcPartialEntityControllerTemplate* GetTemplate() const { return m_pTemplate; }
    void SetTemplate(gcPartialEntityControllerTemplate* controllerTemplate) {
        m_pTemplate = controllerTemplate;
    }
    gcStateInfo& GetStateInfo() { return m_State; }
    uint8_t GetFlags() const { return m_nFlags; }

protected:
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // Sends system message n to the state, only on the controlling machine; its result, else 0.
    float SendSystemMessage(int message);

private:
    struct Record;

    gcPartialEntityControllerTemplate* m_pTemplate = nullptr;
    gcStateInfo m_State;
    uint8_t m_nFlags = PCF_INACTIVE | PCF_NEVER_ACTIVATED;
    gcReplicationGroup m_Replication;
};
