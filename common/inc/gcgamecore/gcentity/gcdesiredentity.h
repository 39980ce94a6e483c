#pragma once
// A desired object naming an entity: a script slot, a player's entity, the map's entity or a fixed
// entity (gcDesiredEntityHelper), walked up to two relations, and optionally stepped on to the
// entity it holds under the relationship that the relation entry names. A relationship, when set,
// overrides all of it and the relation entry is neither applied nor described.
//
// Type "gcDesiredEntity", "Desired Entity", id 301, parent gcDesiredObject, made by id. Its record
// is a version-3 block (3 only): the gcDesiredObject record, the helper's, then the relation
// entry's own record.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentityhelper.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

class gcDesiredEntity : public gcDesiredObjectT<gcDesiredEntity, gcDesiredEntityHelper, gcEntity> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredEntity";
    static constexpr const char* DISPLAY_NAME = "Desired Entity";
    static constexpr int TYPE_ID = 301;
    static constexpr uint32_t VERSION = 3;
    // Characters the relation entry's text takes at most.
    static constexpr int RELATION_TEXT = 256;

    // Selects the initiator.
    explicit gcDesiredEntity(cBase* owner = nullptr) : gcDesiredObjectT(owner) {}
    // Selects the kind.
    gcDesiredEntity(cBase* owner, int8_t kind);
    gcDesiredEntity& operator=(const gcDesiredEntity& source);

#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base rule, the fixed entity, then the relation entry.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The relationship (deep), the helper and the relation entry.
    void CopyFrom(const cBase* source) override;

    // The selection; without a relationship stepped on through the relation entry when it names
    // an enumeration, the object held there kept only when it is an entity.
    cBase* Resolve(bool bReport) const override;
    // The selected entity when this machine controls it; null otherwise or when none resolves (the
    // selection's own report only). Entity actions change nothing that another machine controls.
    gcEntity* ResolveLocal(bool report) const;
    // The relationship's text, else the helper's and "[<relation entry>]" when it selects one.
    void Describe(cTextWriter& text) const override;
    // Each resolves the entity with reporting on; false or 0 without one.
    bool HasNode(const gcEnumerationEntryRef& relation, bool bRequireObject) const override;
    bool QueryTemplate(const gcEnumerationEntryRef& category) const override;
    // Objects GetNodeObjects gives at most.
    static constexpr int MAX_NODE_OBJECTS = 32;
    // At most maxCount objects (none for a negative count), at most MAX_NODE_OBJECTS.
    int GetNodeObjects(const gcEnumerationEntryRef& relation, int maxCount, cBase** objects) const override;

    // Owned by value; empty selects nothing.
    gcDesiredEnumerationEntry m_Relation{this};
};
