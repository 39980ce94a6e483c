#pragma once
// A desired object naming an entity template: fixed, a slot of the running script, through a
// relationship, or the template of the entity that an entity selection gives.
//
// Type "gcDesiredEntityTemplate", "Desired EntityTemplate", id 422, parent gcDesiredObject, made by
// id. Its record is a version-2 block (2 only): the gcDesiredObject record, the generic helper's,
// then the entity selection as an owned-object record (-1 when empty).

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"

class gcDesiredEntityTemplate : public gcDesiredObject {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcDesiredEntityTemplate(cBase* owner = nullptr) : gcDesiredObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base rule, the fixed template, then the entity selection.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The relationship and the entity selection deep, the helper as it is.
    void CopyFrom(const cBase* source) override;

    // With an entity selection: the template of the entity it gives, that entity resolved with
    // reporting on; else the relationship's answer; else the helper's.
    cBase* Resolve(bool bReport) const override;
    // "Entity( <selection> ).Template" with an entity selection; else the relationship's text;
    // else the helper's.
    void Describe(cTextWriter& text) const override;
    cType* GetObjectType() const override;
    // Each resolves the template with reporting on; false or 0 without one.
    bool HasNode(const gcEnumerationEntryRef& relation, bool bRequireObject) const override;
    bool QueryTemplate(const gcEnumerationEntryRef& category) const override;
    // Objects GetNodeObjects gives at most.
    static constexpr int MAX_NODE_OBJECTS = 32;
    // At most maxCount objects (none for a negative count), at most MAX_NODE_OBJECTS.
    int GetNodeObjects(const gcEnumerationEntryRef& relation, int maxCount, cBase** objects) const override;

    gcEntityTemplate* ResolveAs(bool bReport) const {
        return static_cast<gcEntityTemplate*>(Resolve(bReport));
    }

    gcDesiredObjectHelperT<gcEntityTemplate> m_Helper;
    // Owned; empty after construction.
    cBasePtr<gcDesiredEntity> m_pEntity{this};

private:
    struct Record;
};
