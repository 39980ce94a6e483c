#pragma once
// A game entity: an object placed in a map or spawned at run time, made from its template. Until
// the entities exist these are the calls the game core makes on them, with neutral answers: no
// entity is updated, parented, related or categorised, and every entity is controlled here.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcstateinfo.h"
#include "mmath/mmatrix4.h"

class eDynamicGeom;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class gcEventParams;
class gcPlayer;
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
    // Takes the pool's entities, and those whose template lies in it, out of the world.
    static void RemoveFromWorldInPool(cMemPool* pool);
    static void TestTriggerForActiveEntities(gcTrigger* trigger, bool active);

    // TODO(entities): attachment, spawn records, players and relationships; null, empty, false
    // and 0 here.
    gcEntity* GetParent() const { return nullptr; }
    gcEntity* GetOriginator() const { return nullptr; }
    gcPlayer* GetPlayer() const { return nullptr; }
    cObject* GetNodeObject(const EntryRef& entry) const;
    cHandleT<gcEntityTemplate> GetTemplate() const { return {}; }
    bool HasCategory(const EntryRef& entry) const;
    bool HasRelationship(const EntryRef& entry) const;
    bool HasAnySearchCategory(int count, const EntryRef* entries) const;
    // Objects held under the relationship, at most maxCount of them into objects.
    int GetRelationshipObjects(const EntryRef& entry, int maxCount, cObject** objects) const;
    // Sends the game's system message of that index through the entity's state info; true when a
    // handler took it (false without params, frame or a bound machine).
    bool HandleSystemMessage(int a, int b, int message, gcEventParams* params, gcScriptFrame* frame);
    // TODO(entities): the state info of the entity's controller; one of its own until controllers
    // exist.
    gcStateInfo& GetStateInfo() { return m_stateInfo; }

    // TODO(entities): control ownership; this machine controls every entity (owner 0, the server).
    bool IsLocallyControlled() const { return true; }
    uint8_t GetControlOwner() const { return 0; }

    // TODO(entities): the geometry of the entity's model, which tests set; null here.
    eDynamicGeom* GetGeom() const { return m_pGeom; }
    void SetGeom(eDynamicGeom* geom) { m_pGeom = geom; }
    // The geometry's local-to-world matrix; the identity without geometry.
    void GetLocalToWorld(mMatrix4& out) const;
    // TODO(entities): moves the entity at once (its velocity reset when asked); here only its
    // geometry is placed.
    void SnapTo(const mMatrix4& transform, bool resetVelocity);

    bool IsDynamic() const { return (m_nEntityFlags & EF_DYNAMIC) != 0; }
    int32_t GetPlayerIndex() const { return m_nPlayerIndex; }
    void SetPlayerIndex(int32_t index) { m_nPlayerIndex = index; }

protected:
    uint32_t m_nEntityFlags = 0;
    // The player record the entity belongs to; -1 for none.
    int32_t m_nPlayerIndex = -1;
    gcStateInfo m_stateInfo;
    eDynamicGeom* m_pGeom = nullptr;
};

cGROUP_CLASS(gcEntityGroup, gcEntity, 141);
