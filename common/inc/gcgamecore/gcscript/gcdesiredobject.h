#pragma once
// The base of desired objects: a script parameter naming one game object of a given class, held by
// actions and values and resolved each time they execute. An optional relationship, when set,
// overrides every other selection.
//
// Type "gcDesiredObject", "Desired Object", id 300, parent cBase, no creator. Its record is a
// version-1 block (1 only): the cBase part, then the relationship as an owned-object record (-1
// when empty).

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbaseptr.h"
#include "ccore/creadblock.h"
#include "ccore/ctextwriter.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcobjectrelationship.h"

class gcDesiredObject : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcDesiredObject(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The function-style text: DescribeAs with the type.
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase rule on itself, then the relationship.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override = 0;

    // The selected object, null when there is none; with bReport a failed selection is reported.
    virtual cBase* Resolve(bool bReport) const = 0;
    // Appends the selection's text.
    virtual void Describe(cTextWriter& text) const = 0;
    // The class of the objects selected.
    virtual cType* GetObjectType() const = 0;
    // Questions about a selected entity's or entity template's relationships and categories; only
    // the entity selections answer them.
    virtual bool HasNode(const gcEnumerationEntryRef& relation, bool bRequireObject) const;
    virtual bool QueryTemplate(const gcEnumerationEntryRef& category) const;
    virtual int GetNodeObjects(const gcEnumerationEntryRef& relation, int maxCount, cBase** objects) const;

    // With bWithType: the object type's display name and "( ", the selection's text, then " )";
    // without: the selection's text only.
    void DescribeAs(cTextWriter& text, bool bWithType) const;

    // Owned; empty after construction.
    cBasePtr<gcObjectRelationship> m_pRelationship{this};

protected:
#if !defined(KG_FINAL)
    // A subclass's record: a block of the version holding the gcDesiredObject record, then what
    // fields(block) writes.
    template <class F>
    void WriteRecord(cFile& file, uint32_t version, F&& fields) const {
        cWriteBlock block(file, version);
        gcDesiredObject::Write(file);
        fields(block);
        block.End();
    }
#endif
    // Reads a subclass's record of exactly the version: the gcDesiredObject record, then
    // fields(block), false when they failed. Otherwise "Read failed for object of type: [%s]..."
    // with the class name and the version, and the block is skipped.
    template <class F>
    bool ReadRecord(cFile& file, cMemPool* pool, const char* typeName, uint32_t version, F&& fields) {
        cReadBlock block(file, version, true);
        bool ok = block.GetVersion() == version && gcDesiredObject::Read(file, pool);
        if (ok) ok = fields(block) && !block.HasFailed();
        if (!ok) block.ReadFailed(typeName, version);
        block.End();
        return ok;
    }

private:
    struct Record;
};
