#pragma once
// What the map and its streamed regions share: a factory of loaded objects that knows the world it
// was put into, puts its rooms, triggers, timers, navigation meshes and static instances into that
// world and takes them out again (its state captured in the map's region state store on the way
// out and played back on the way in), and holds the configurations of the streamed cinematics that
// may play while it is loaded.
//
// Type "gcRegionBase", "Region Base", id 179, parent cFactory, no creator. Its record is a version-6
// block (3 to 6): the cFactory part, the groups, the room set and room set link references, then
// the streamed-cinematic configuration groups (older versions: a bare list, read into one group
// "Main"; version 3 also an obsolete list that is skipped). The room set link names the room
// environment of the set's rooms (fog, sky, weather); the set takes it once read.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cfactory.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"

class cGroup;
class eRoomSet;
class eWorld;
class gcReplication;
class gcStreamedCinematic;
class gcStreamedCinematicConfig;

class gcRegionBase : public cFactory {
public:
    using TypeWithoutCreator = gcRegionBase;
    static constexpr uint32_t VERSION = 6;
    static constexpr uint32_t OLDEST = 3;
    // Region state flags: the content is in the world.
    static constexpr uint32_t RF_ADDEDWORLD = 0x1;
    static constexpr int NUM_REPLICATION_GROUPS = 3;
    // The update delay of the trigger, portal and timer state groups.
    static constexpr int STATE_UPDATE_DELAY = 30;

    static cType* Type();

    explicit gcRegionBase(cBase* owner = nullptr);
    // Asserts "!IsAddedWorld( )"; deletes its streamed cinematics and configuration groups.
    ~gcRegionBase() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The factory and its groups, the configuration groups, the room set and its environment.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Not implemented: asserts "Not implemented" and copies nothing.
    void CopyFrom(const cBase* source) override;
    // Drops the streamed cinematics whose owner lies in the pool, then the cBase behaviour.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;
    // None here: the map and regions have their tables.
    cGroup** GetGroups(int& count) const override;

    // False when the content is in the world already; else puts it in (rooms, entities, static
    // geometry, triggers as they start, auto-start timers from 0, navigation meshes), then the map
    // restores the stored state over it. True.
    virtual bool AddToWorld();
    // False when the content is not in the world; else the map captures its state first, then
    // everything comes out again. True.
    virtual bool RemoveFromWorld();
    // Writes or reads the replicated state: entities (save games only), then the trigger, portal
    // and timer groups.
    virtual void Replicate(gcReplication& replication);
    // Hands this region base to the replication, which runs Replicate.
    virtual void ReplicateLate(gcReplication& replication);

    bool IsAddedWorld() const { return (m_nRegionFlags & RF_ADDEDWORLD) != 0; }
    eWorld* GetWorld() const { return m_pWorld; }
    // Once only: a second call asserts "m_pWorld == NULL" and keeps the first world.
    void SetWorld(eWorld* world);
    eRoomSet* GetRoomSet() const;
    // The group of this factory's own table that holds the class exactly; null when none.
    cGroup* FindOwnGroup(const cType* type) const;

    // Streamed cinematic configurations, searched group by group.
    gcStreamedCinematicConfig* FindStreamedCinematicConfig(const cGUID& guid) const;
    bool FindStreamedCinematicConfigIndex(const cGUID& guid, int* group, int* entry) const;
    // The configuration at the index of the group; null for either index out of range or an
    // empty slot.
    gcStreamedCinematicConfig* GetStreamedCinematicConfig(int group, int index) const;
    // The map when its own configurations hold the GUID, else the region of slot 0, then slot 1.
    static gcRegionBase* FindOwnerOfStreamedCinematic(const cGUID& guid);
    gcStreamedCinematic* CreateStreamedCinematic(const cGUID& guid);
    // The current streamed cinematic when it has the GUID, else one created by its owner and loaded;
    // null (with "Unable to load streamedCinematic: %s") when that fails.
    static gcStreamedCinematic* LoadStreamedCinematic(const cGUID& guid);

    uint32_t m_nRegionFlags = 0;
    cHandleT<eRoomSet> m_hRoomSet;
    cHandle m_hRoomSetLink;
    cBaseArray<gcStreamedCinematicConfigGroup> m_configGroups{this};
    gcReplicationGroup m_aReplicationGroups[NUM_REPLICATION_GROUPS];

protected:
    // The content's own pool: what the entity and timer passes take out.
    cMemPool* GetContentPool() const;
    void ReplicateTriggers(gcReplication& replication);
    void ReplicatePortals(gcReplication& replication);
    void ReplicateTimers(gcReplication& replication);

    eWorld* m_pWorld = nullptr;

private:
    void SetInWorld(bool inWorld);
    bool ReadConfigGroups(cReadBlock& block, cMemPool* pool);
};
