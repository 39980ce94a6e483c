/*
 * Turns the results of volume queries into script events. SetActive prepares the trigger's volume
 * with its world, mask and entity filter and then tells the entity layer. RaiseQueryEvents later
 * takes a query's exited, entered and inside volumes, finds the trigger that owns each, applies
 * the category filter and raises the matching event. The remaining methods save, load, visit and
 * copy the trigger's settings.
 */
#include "gcgamecore/gcgame/gctrigger.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/evolumequery.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_TYPE(gcTrigger, "Trigger", 155, cObject);
cCLASS_STARTUP(gcTriggerGroup);

#if !defined(KG_FINAL)
// The order of the fields is the file layout, and Read has to follow it.
void gcTrigger::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block << m_bStartActive << OnEnter << OnInside << OnExit << m_Volume << m_nType << m_hEntity;
    block << m_SearchCategories << m_nReserved;
    block.End();
}
#endif

bool gcTrigger::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cObject::Read(file, pool);
    if (ok) {
        block >> m_bStartActive >> OnEnter >> OnInside >> OnExit >> m_Volume >> m_nType >> m_hEntity;
        block >> m_SearchCategories;
        // Records before version 4 end at the search categories, so m_nReserved keeps its value
        // for them.
        if (block.GetVersion() >= 4) block >> m_nReserved;
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    return ok;
}

bool gcTrigger::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                        uint32_t options) {
    // The events and the volume are visited as children, being parts of this object; the
    // categories and the entity are held by handle and reported as references.
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Child(&OnEnter);
    visit.Child(&OnInside);
    visit.Child(&OnExit);
    for (int i = 0; i < m_SearchCategories.GetSize(); ++i)
        visit.Reference(m_SearchCategories[i].GetOwnerHandle());
    visit.Reference(m_hEntity);
    visit.Child(&m_Volume);
    return result;
}

void gcTrigger::CopyFrom(const cBase* source) {
    const gcTrigger* other = DynamicCast<gcTrigger>(source);
    // A source that is not a gcTrigger, or is this object, changes nothing.
    if (other && other != this) *this = *other;
}

// Copies settings only: SetActive is not called, so the entity layer is not told of the change.
gcTrigger& gcTrigger::operator=(const gcTrigger& other) {
    cObject::operator=(other);
    OnEnter.CopyFrom(&other.OnEnter);
    OnInside.CopyFrom(&other.OnInside);
    OnExit.CopyFrom(&other.OnExit);
    m_SearchCategories = other.m_SearchCategories;
    m_nReserved = other.m_nReserved;
    m_bStartActive = other.m_bStartActive;
    m_nType = other.m_nType;
    m_hEntity = other.m_hEntity;
    m_Volume.CopyFrom(&other.m_Volume);
    return *this;
}

// Asking for the state the trigger already has does nothing, so the entity layer is told only of
// real changes.
void gcTrigger::SetActive(bool bActive) {
    if (bActive == IsActive()) return;
    if (bActive) {
        // The world is set at activation; with no map the volume keeps the one it had.
        if (gcMap* map = gcMap::Get()) m_Volume.SetWorld(map->GetWorld());
        // The first argument names the flags to set and the second those to clear; the
        // deactivating branch swaps them.
        m_Volume.SetVolumeFlags(eVolume::VF_ACTIVE, 0);
        switch (m_nType) {
            case TRIGGERTYPE_OTHER:
            case TRIGGERTYPE_PLAYER:
                // The type value itself serves as the volume's mask. Filter 0 also removes an
                // entity filter left from an earlier activation.
                m_Volume.SetVolumeMask(m_nType);
                m_Volume.SetFilterId(0);
                break;
            case TRIGGERTYPE_ENTITY:
                m_Volume.SetVolumeMask(m_nType);
                // Resolved now: an entity that does not exist yet leaves the trigger to every entity.
                m_Volume.SetFilterId(m_hEntity.Get() ? m_hEntity.GetValue() : 0);
                break;
            default:
                cASSERTFALSE("Invalid type");
                break;
        }
    } else {
        m_Volume.SetVolumeFlags(0, eVolume::VF_ACTIVE);
    }
    // Runs last, so that the layer sees the volume in its new state. The entity layer has to exist
    // by now.
    gcEntityLayer::Get()->TestTrigger(this, bActive);
}

// An empty list lets everything pass, even a null entity. Otherwise one matching category is
// enough. The early return also keeps element 0 of an empty array from being addressed.
bool gcTrigger::PassesCategories(const gcEntity* entity) const {
    const int count = m_SearchCategories.GetSize();
    if (count == 0) return true;
    return entity && gcEntityLayer::Get()->HasAnySearchCategory(entity, count, &m_SearchCategories[0]);
}

void gcTrigger::Raise(gcEvent& event, gcEntity* entity) {
    gcEventParams params(gcEntityLayer::ToObject(entity), this);
    gcScriptFrame frame;
    event.Raise(params, frame);
}

namespace {

// Gives null for a volume whose owner is something other than a trigger, which the callers then
// skip.
gcTrigger* OwnerTrigger(eVolume* volume) {
    return volume ? DynamicCast<gcTrigger>(volume->GetOwner()) : nullptr;
}

}  // namespace

// Raises exits first, then entries, then insides. Each check is made just before its event, so a
// script can affect what follows: if OnEnter deactivates its trigger, a later OnInside of that
// trigger in the same call is not raised.
void gcTrigger::RaiseQueryEvents(gcEntity* entity, const eVolumeQuery& query) {
    for (int i = 0; i < query.GetNumExited(); ++i) {
        gcTrigger* trigger = OwnerTrigger(query.GetExited(i));
        // There is no IsActive check here, unlike below: a trigger that has been switched off
        // still reports the exit.
        if (trigger && trigger->PassesCategories(entity)) trigger->Raise(trigger->OnExit, entity);
    }
    for (int i = 0; i < query.GetNumEntered(); ++i) {
        gcTrigger* trigger = OwnerTrigger(query.GetEntered(i));
        if (trigger && trigger->IsActive() && trigger->PassesCategories(entity))
            trigger->Raise(trigger->OnEnter, entity);
    }
    for (int i = 0; i < query.GetNumInside(); ++i) {
        gcTrigger* trigger = OwnerTrigger(query.GetInside(i));
        if (trigger && trigger->IsActive() && trigger->PassesCategories(entity))
            trigger->Raise(trigger->OnInside, entity);
    }
}
