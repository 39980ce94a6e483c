/*
 * Runs the part of a partial controller that does not depend on what it controls: its active flag,
 * its state machine and their replication. SyncSlot creates or replaces a controller to match a
 * template and initializes it. SetActive then switches it, sending system messages to the state
 * machine and calling the OnActivate and OnDeactivate hooks. Scripts run just on the machine that
 * controls the entity; others follow through Replicate.
 */
#include "gcgamecore/gcentity/gcpartialentitycontroller.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS_NOCOPY(gcPartialEntityController, "Partial Entity Controller", 261,
              cRecord<gcPartialEntityController, cBase, gcPartialEntityController::VERSION, 1>);

// Takes over the template pointer alone. Flags and state machine are set up by Initialize, and a
// source of another type changes nothing.
void gcPartialEntityController::CopyFrom(const cBase* source) {
    const gcPartialEntityController* from = DynamicCast<gcPartialEntityController>(source);
    if (from) m_pTemplate = from->m_pTemplate;
}

gcEntity* gcPartialEntityController::GetEntity() const { return DynamicCast<gcEntity>(GetOwner()); }

// The slot owns its controller. A null template empties it, a different template replaces the
// controller, and an unchanged one keeps the object but still initializes it again.
void gcPartialEntityController::SyncSlot(cMemPool* pool, gcEntity* entity,
                                         gcPartialEntityControllerTemplate* controllerTemplate,
                                         gcPartialEntityController*& slot) {
    if (!controllerTemplate) {
        delete slot;
        slot = nullptr;
        return;
    }
    if (!slot || slot->m_pTemplate != controllerTemplate) {
        delete slot;
        slot = nullptr;
        const cType* type = controllerTemplate->GetControllerType();
        cBase* made = type ? type->New(pool, entity) : nullptr;
        slot = DynamicCast<gcPartialEntityController>(made);
        // The template's type made something that is not a partial controller; it is deleted
        // through the base pointer and the slot stays null.
        if (!slot) delete made;
        if (slot) slot->m_pTemplate = controllerTemplate;
    }
    if (slot) slot->Initialize(pool, true);
}

void gcPartialEntityController::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, true);
    // Both flags return on each call, so the next activation sends the first-activation message
    // again.
    m_nFlags |= PCF_INACTIVE | PCF_NEVER_ACTIVATED;
    // A machine that is mid-handler cannot be rebound.
    if (m_State.GetNesting() == 0)
        m_State.SetStateMachine(m_pTemplate ? m_pTemplate->m_hStateMachine.Get() : nullptr);
}

float gcPartialEntityController::SendSystemMessage(int message) {
    gcEntity* entity = GetEntity();
    // Other machines get 0 without any script running, so one machine decides what the message
    // causes.
    if (!entity || !entity->IsLocallyControlled()) return 0.0f;
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    gcEventParams params(entity);
    gcScriptFrame frame;
    return m_State.SendMessage(entry, params, frame);
}

void gcPartialEntityController::SetActive(bool active) {
    if (active == IsActive()) return;
    if (active) {
        m_nFlags &= static_cast<uint8_t>(~PCF_INACTIVE);
        // The flag is cleared before the message goes out, so a handler that switches the
        // controller off and on does not trigger it twice.
        if (m_nFlags & PCF_NEVER_ACTIVATED) {
            m_nFlags &= static_cast<uint8_t>(~PCF_NEVER_ACTIVATED);
            SendSystemMessage(SM_FIRST_ACTIVATION);
        }
        SendSystemMessage(SM_ACTIVATED);
        OnActivate();
        return;
    }
    // Deactivation runs in the reverse order: hook, then message, then flag. Both the hook and the
    // handlers still see the controller as active.
    OnDeactivate();
    SendSystemMessage(SM_DEACTIVATED);
    m_nFlags |= PCF_INACTIVE;
}

void gcPartialEntityController::Update(cTime dt) {
    cASSERTEXPR(IsActive(), "IsActive( )", nullptr);
    gcEntity* entity = GetEntity();
    if (!entity || !entity->IsLocallyControlled() || !m_State.GetStateMachine()) return;
    gcEventParams params(entity);
    gcScriptFrame frame;
    m_State.Update(dt, params, frame);
}

void gcPartialEntityController::UpdateFinal(cTime) {}

void gcPartialEntityController::Replicate(gcReplication& replication) {
    const bool full = replication.IsFullReplication();
    if (replication.IsWriteOp()) {
        cBitStreamWriter* writer = replication.BeginWriteGroup(&m_Replication, 1);
        if (!writer) return;
        writer->TransferBool(IsActive());
        // Sent beside the active bit so that the receiver also knows whether the first activation
        // is still to come.
        writer->TransferBool(IsNeverActivated());
        if (full) m_State.Write(*writer);
        replication.EndWriteGroup();
        return;
    }
    cBitStreamReader* reader = replication.BeginReadGroup(&m_Replication);
    if (!reader) return;
    const bool active = reader->ReadBool();
    if (reader->ReadBool())
        m_nFlags |= PCF_NEVER_ACTIVATED;
    else
        m_nFlags &= static_cast<uint8_t>(~PCF_NEVER_ACTIVATED);
    // Comes after the never-activated flag was taken over, because SetActive uses it to choose
    // whether to send the first-activation message.
    SetActive(active);
    // Read after SetActive, so the received state has the last word over whatever activation did
    // to the state machine.
    if (full) m_State.Read(*reader);
    replication.EndReadGroup();
}
