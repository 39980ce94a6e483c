#pragma once
// The template an entity is made from: its model, sub-geometries, sound channels, rumbles,
// controllers and partial controllers, its named values (constants, variables, time-since counters,
// relationships and search categories, each keyed by an enumeration) and its network behaviour.
// Templates have files of their own; the game's gcEntityTemplateGroup owns them. A template spawns
// entities into the game's "Dynamic Instances" pool, one memory block each.
//
// Type "gcEntityTemplate", "Entity Template", id 142, parent cObject, in "EntityTemplates" with
// extension "et", flags 5. Its record is a version-21 block (16 to 21): the cObject part, the
// template flags (u8), the geometry template, the sub-geometry configurations, controller
// templates, partial controller templates, constant sets and variable sets (owned-object arrays),
// the time-since enumerations (handle array), the sound and rumble configurations (owned-object
// arrays), the relationship enumerations (handle array), the search categories (entry references),
// the spawn block size (u32), the attach and spawn node names, the default controller (8 bits), the
// network mode (u32), the collision mask, the relationship defaults (per slot a handle array); then
// the active replication rate from version 17, the inactive rate and the first replication switch
// from 18, switches two to five from 19, six from 20 and seven from 21.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"
#include "gcgamecore/gcscript/gcfloatset.h"

class cGUID;
class eGeomTemplate;
class gcEntity;
class gcEntityControllerTemplate;
class gcEntityGeomConfig;
class gcEntityRumbleConfig;
class gcEntitySoundConfig;
class gcEnumeration;
class gcEnumerationEntry;
class gcFloatSet;
class gcPartialEntityControllerTemplate;

class gcEntityTemplate : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "EntityTemplates";
    static constexpr const char* TYPE_EXTENSION = "et";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    static constexpr uint32_t VERSION = 21;
    static constexpr uint32_t OLDEST_VERSION = 16;

    // m_nTemplateFlags.
    static constexpr uint8_t ETF_MODEL_LIGHTING = 0x1;       // the model's dynamic flags 0xC0
    static constexpr uint8_t ETF_NOT_IN_DYNAMIC_LIST = 0x2;  // left out of the map's dynamic entity list
    static constexpr uint8_t ETF_KEEP_DEFAULTS = 0x4;        // keeps default relationship objects
    static constexpr uint8_t ETF_WORLD_BIN = 0x8;            // the model's geom flag 0x10
    // m_nNetworkMode.
    static constexpr uint32_t NET_REPLICATED = 0;
    static constexpr uint32_t NET_SIMULATED = 1;
    static constexpr uint32_t NET_LOCAL_ONLY = 2;
    static constexpr uint32_t NET_SIMULATED_RELIABLE = 3;
    static constexpr int NUM_REPLICATION_SWITCHES = 7;

    using EntryRef = cSubHandle<gcEnumeration, gcEnumerationEntry>;
    using EnumerationRefs = cArray<cHandleT<gcEnumeration>>;
    using HandleArrays = cArray<cArray<cHandle>>;

    // "gcEntityTemplate", "Entity Template", id 142, parent cObject, in "EntityTemplates" with
    // extension "et", flags 5.
    static cType* Type();

    explicit gcEntityTemplate(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // After a good read the template runs Initialize (pool, false).
    bool Read(cFile& file, cMemPool* pool) override;
    // Initialize (pool, true) on the sets and controller templates; then the relationship defaults:
    // emptied without ETF_KEEP_DEFAULTS, else one slot per relationship enumeration, each as long as
    // its enumeration (entries kept, new ones null).
    void Initialize(cMemPool* pool, bool callBase) override;
    // Every field; the owned arrays element by element.
    void CopyFrom(const cBase* source) override;
    // Itself, the geometry template, then what every array owns or names.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // A new entity of this template in the world, not active; null when the active list is full
    // ("Unable to spawn Entity: [%s].  Active list is full."), when no block can be had ("Unable to
    // spawn Entity: [%s].  Out of memory.") or when the entity cannot be registered (a GUID that is
    // already taken). An invalid GUID is replaced by two random words (the game's generator, the
    // machine's own for NET_LOCAL_ONLY); an initial controller of 0 or more replaces the default; a
    // negative control owner takes the local machine's number.
    gcEntity* Spawn(const cGUID& guid, int initialController, int controlOwner);
    // The active list holds its 2048 entries.
    static bool IsActiveListFull();
    // Frees a spawned entity with its memory block.
    static void DeleteSpawned(gcEntity* entity);

    // The slot of the enumeration; -1 when none (the first match in list order).
    int FindConstantSet(const gcEnumeration* enumeration) const;
    int FindVariableSet(const gcEnumeration* enumeration) const;
    int FindTimeSince(const gcEnumeration* enumeration) const;
    int FindRelationshipSlot(const gcEnumeration* enumeration) const;
    // The slot of the entry's enumeration and the entry's index in it (-1 each when not found);
    // with report and no index, "Relationship [%s] not found on Entity Template [%s]".
    void FindRelationship(const EntryRef& entry, bool report, int& slot, int& index) const;
    // The default object at the slot and entry; null outside the lists.
    cObject* GetRelationshipDefault(int slot, int index) const;
    // The defaults of the enumeration's slot, at most maxCount of them into objects; the count.
    int GetRelationshipDefaults(const gcEnumeration* enumeration, int maxCount, cObject** objects) const;
    // False for an empty reference; true when the categories hold an equal entry.
    bool HasSearchCategory(const EntryRef& entry) const;

    uint32_t m_nSpawnBlockSize = 0;
    cHandleT<eGeomTemplate> m_hGeomTemplate;
    cBaseArray<gcEntityGeomConfig> m_GeomConfigs{this};
    cBaseArray<gcEntitySoundConfig> m_SoundConfigs{this};
    cBaseArray<gcEntityRumbleConfig> m_RumbleConfigs{this};
    cBaseArray<gcEntityControllerTemplate> m_ControllerTemplates{this};
    cBaseArray<gcPartialEntityControllerTemplate> m_PartialTemplates{this};
    int8_t m_nDefaultController = 0;
    uint8_t m_nTemplateFlags = 0;
    cBaseArray<gcFloatSet> m_ConstantSets{this};
    cBaseArray<gcFloatSet> m_VariableSets{this};
    EnumerationRefs m_TimeSince;
    EnumerationRefs m_Relationships;
    cArray<EntryRef> m_SearchCategories;
    HandleArrays m_RelationshipDefaults;
    cName m_AttachNode;
    cName m_SpawnNode;
    uint32_t m_nNetworkMode = NET_REPLICATED;
    uint32_t m_nActiveRate = 20;
    uint32_t m_nInactiveRate = 50;
    bool m_abReplication[NUM_REPLICATION_SWITCHES] = {false, true, true, true, true, false, false};
    eCollisionMask m_CollisionMask = 1;

private:
    struct Record;
#if !defined(KG_FINAL)
    void WriteSwitches(cWriteBlock& block) const;
#endif
    void ReadSwitches(cReadBlock& block);
    void InitializeAfterRead();
    // The entity's set-up between its creation and the end of the block allocation.
    void SetUpSpawned(gcEntity& entity, const cGUID& guid, int initialController, int controlOwner);
};

cGROUP_CLASS(gcEntityTemplateGroup, gcEntityTemplate, 143);
