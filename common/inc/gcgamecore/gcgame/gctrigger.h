#pragma once
// A named trigger of a map or region: one volume of the world and three script events. While the
// trigger is active its volume is in the current map's world and the entity pass tests moving
// entities against it; the events are raised with the entity as initiator and the trigger as
// participant 1. A non-empty category list lets only entities whose template lists one of its
// entries set the trigger off.
//
// Type "gcTrigger", "Trigger", id 155, parent cObject, folder "Triggers", extension "trg", flags 0
// (kept inside its map's or region's file); its group gcTriggerGroup (id 156). The record is a
// version-4 block (3 and 4 read): the cObject part, the start-active flag, the three events, the
// volume, the type (u32), the entity handle, the categories (a u32 count, then the references) and
// from version 4 the reserved value. Main thread only.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/eworld/evolume.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcevent.h"

class eVolumeQuery;
class gcEntity;

class gcTrigger : public cObject {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 3;
    static constexpr const char* TYPE_DIRECTORY = "Triggers";
    static constexpr const char* TYPE_EXTENSION = "trg";

    // m_nType: the volume's mask; an entity test asks with 6 for players and 2 for others.
    static constexpr uint32_t TRIGGERTYPE_OTHER = 1;
    static constexpr uint32_t TRIGGERTYPE_ENTITY = 2;
    static constexpr uint32_t TRIGGERTYPE_PLAYER = 4;

    static cType* Type();

    explicit gcTrigger(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the events, each category's enumeration, the entity, then the volume.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    gcTrigger& operator=(const gcTrigger& other);

    // Switches the trigger on (its volume in the current map's world with the mask of its type; a
    // type-2 trigger reacts only to the entity its handle names now, or to every entity when it
    // names none) or off, then tests the active entities against it. No change, nothing raised.
    void SetActive(bool bActive);
    bool IsActive() const { return (m_Volume.GetVolumeFlags() & eVolume::VF_ACTIVE) != 0; }
    bool IsInitiallyActive() const { return m_bStartActive; }

    // The events of a volume query the entity made: exits, then entries, then insides, of the
    // triggers whose category filter lets the entity pass; entries and insides only while active.
    static void RaiseQueryEvents(gcEntity* entity, const eVolumeQuery& query);
    // True when the list is empty or the entity's template lists one of its entries.
    bool PassesCategories(const gcEntity* entity) const;

    eVolume& GetVolume() { return m_Volume; }
    const eVolume& GetVolume() const { return m_Volume; }

    gcEvent OnEnter{this, "OnEnter"};
    gcEvent OnInside{this, "OnInside"};
    gcEvent OnExit{this, "OnExit"};
    cArray<gcEnumerationEntryRef> m_SearchCategories;
    // Stored, never interpreted.
    int32_t m_nReserved = -1;
    bool m_bStartActive = true;
    uint32_t m_nType = TRIGGERTYPE_PLAYER;
    cHandle m_hEntity;

private:
    // Raises the event with the entity as initiator and this trigger as participant 1.
    void Raise(gcEvent& event, gcEntity* entity);

    eVolume m_Volume{this};
};

cGROUP_CLASS(gcTriggerGroup, gcTrigger, 156);
