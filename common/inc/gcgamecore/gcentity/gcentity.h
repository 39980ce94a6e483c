#pragma once
// A game entity: an object placed in a map or spawned at run time, made from its template. Until
// the entities exist these are the calls the game core makes on them: no entity is updated or
// categorised; parent, originator, template, control owner and relationships are set by callers.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "mmath/mmatrix4.h"

class eWorld;
class eDynamicGeom;
class eSoundData;
class cMemPool;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class gcEventParams;
class gcPlayer;
class gcReplication;
class gcScriptFrame;
class gcTrigger;

class gcEntity : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Entities";
    static constexpr const char* TYPE_EXTENSION = "ent";
    // Spawned at run time.
    static constexpr uint32_t EF_DYNAMIC = 0x80;

    // An enumeration entry that names a category or a relationship.
    using EntryRef = cSubHandle<gcEnumeration, gcEnumerationEntry>;

    // "gcEntity", "Entity", id 140, parent cObject, in "Entities" with extension "ent".
    static cType* Type();

    explicit gcEntity(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // TODO(entities): the entity record; the cObject part is read and the rest skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // TODO(entities): the passes over the world's entities; each does nothing here.
    static void UpdateAll(cTime dt);
    static void CompactActiveList();
    static void DispatchPostedMessages();
    static void DestroyAllDynamic();
    // Dynamic entities without a template or whose template lies in the pool (none: only those
    // without a template).
    static void DestroyDynamicInPool(cMemPool* pool = nullptr);
    // Dynamic entities made from what carries one of the reference marks (none here).
    static void DestroyDynamicInPool(cMemPool* pool, uint32_t marks);
    // TODO(entities): the entity's placement and replicated state; nothing here.
    void AddToWorld(eWorld* world);
    void Replicate(gcReplication& replication);
    // Takes the pool's entities, and those whose template lies in it, out of the world.
    static void RemoveFromWorldInPool(cMemPool* pool);
    static void TestTriggerForActiveEntities(gcTrigger* trigger, bool active);
    // TODO(entities): every entity held in the pool is destroyed; none exist to destroy here.
    static void DestroyAllInPool(cMemPool* pool);
    // TODO(entities): entity control is resynchronised after a full-screen cinematic; counted here.
    static void ResyncNetworkControl();
    static int GetResyncCount() { return s_nResyncs; }

    // TODO(entities): the entity's sounds; they play nothing and record the last call. PlaySound
    // answers the channel it was given.
    int PlaySound(int channel, const cHandleT<eSoundData>& sound, float volume, float pitch, cTime fade);
    void StopSound(int channel);
    // TODO(entities): taking the entity in and out of the update; recorded only.
    void Activate(bool active);
    bool IsActive() const { return m_bActive; }
    // The recorded calls.
    struct SoundCalls {
        int nPlays = 0;
        int nStops = 0;
        int nChannel = -1;
        int nStoppedChannel = -1;
        cHandleT<eSoundData> hSound;
        int nActivations = 0;
    };
    const SoundCalls& GetSoundCalls() const { return m_soundCalls; }

    // Relationship entries an entity holds until its template's relationship slots exist.
    static constexpr int MAX_RELATIONSHIPS = 8;

    // TODO(entities): attachment and spawn records fill these; until then callers set them.
    // The entity this one is attached to; null for a root entity.
    gcEntity* GetParent() const { return m_pParent; }
    void SetParent(gcEntity* parent) { m_pParent = parent; }
    // The entity recorded as this one's originator; null when none or gone.
    gcEntity* GetOriginator() const { return m_hOriginator.Get(); }
    void SetOriginator(gcEntity* originator) { m_hOriginator = originator; }
    // The player of this entity's index, else of the first parent with an index of 0 or more; null
    // when none.
    gcPlayer* GetPlayer() const;
    const cHandleT<gcEntityTemplate>& GetTemplate() const { return m_hTemplate; }
    void SetTemplate(gcEntityTemplate* entityTemplate);

    // TODO(entities): the template's relationship slots; a table of MAX_RELATIONSHIPS entries
    // stands in. Stores the object under the entry (null clears it); false when the table is full.
    bool SetRelationshipObject(const EntryRef& entry, cObject* object);
    // The object held under the entry; reports "Relationship [%s] not found on Entity [%s/%s]"
    // (entry, entity name, template name) and gives null for an entry the entity does not hold.
    cObject* GetNodeObject(const EntryRef& entry) const;
    // TODO(entities): categories; none here.
    bool HasCategory(const EntryRef& entry) const;
    bool HasRelationship(const EntryRef& entry) const;
    bool HasAnySearchCategory(int count, const EntryRef* entries) const;
    // Objects held under the relationship, at most maxCount of them (none below 0) into objects.
    int GetRelationshipObjects(const EntryRef& entry, int maxCount, cObject** objects) const;
    // Sends the game's system message of that index through the entity's state info; true when a
    // handler took it (false without params, frame or a bound machine).
    bool HandleSystemMessage(int a, int b, int message, gcEventParams* params, gcScriptFrame* frame);
    // TODO(entities): the state info of the entity's controller; one of its own until controllers
    // exist.
    gcStateInfo& GetStateInfo() { return m_stateInfo; }

    // The controlling machine: 0 the server, n the client on connection n - 1.
    // TODO(entities): a network game also tells the new owner's connection.
    void AssignControl(uint8_t owner) { m_nControlOwner = owner; }
    uint8_t GetControlOwner() const { return m_nControlOwner; }
    // True when this machine controls the entity.
    bool IsLocallyControlled() const;

    // TODO(entities): the geometry of the entity's model, which tests set; null here.
    eDynamicGeom* GetGeom() const { return m_pGeom; }
    void SetGeom(eDynamicGeom* geom) { m_pGeom = geom; }
    // The geometry's local-to-world matrix; the identity without geometry.
    void GetLocalToWorld(mMatrix4& out) const;
    // TODO(entities): moves the entity at once (its velocity reset when asked); here its geometry
    // is placed and the viewport camera that follows it snaps.
    void SnapTo(const mMatrix4& transform, bool resetVelocity);

    bool IsDynamic() const { return (m_nEntityFlags & EF_DYNAMIC) != 0; }
    int32_t GetPlayerIndex() const { return m_nPlayerIndex; }
    void SetPlayerIndex(int32_t index) { m_nPlayerIndex = index; }

protected:
    uint32_t m_nEntityFlags = 0;
    // The player record the entity belongs to; -1 for none.
    int32_t m_nPlayerIndex = -1;
    gcStateInfo m_stateInfo;

private:
    // One stand-in relationship slot.
    struct cRelationshipSlot {
        EntryRef m_Entry;
        cHandle m_hObject;
    };
    // The slot holding the entry; null when none.
    const cRelationshipSlot* FindRelationshipSlot(const EntryRef& entry) const;

    gcEntity* m_pParent = nullptr;
    cHandleT<gcEntity> m_hOriginator;
    cHandleT<gcEntityTemplate> m_hTemplate;
    uint8_t m_nControlOwner = 0;
    cRelationshipSlot m_aRelationships[MAX_RELATIONSHIPS];
    int m_nRelationships = 0;
    eDynamicGeom* m_pGeom = nullptr;
    SoundCalls m_soundCalls;
    bool m_bActive = true;

    static inline int s_nResyncs = 0;
};

cGROUP_CLASS(gcEntityGroup, gcEntity, 141);
