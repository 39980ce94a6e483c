#pragma once
// The base of relationship selectors: an entity or entity template holds objects under
// relationships named by enumeration entries, and a selector picks the holder and the relationship.
// A desired object that carries one resolves to the object held there; relationship actions store
// objects through it. The concrete selectors live with the entities.
//
// Type "gcObjectRelationship", "Object Relationship", id 305, parent cBase, no creator. Its record
// is a version-2 block (2 only): the cBase part, then the relation entry's own record.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"

class gcObjectRelationship : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcObjectRelationship(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase rule on itself, then the relation entry.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The concrete selector copies the cBase part, the relation entry and its own members.
    void CopyFrom(const cBase* source) override = 0;

    // The object held under the relationship when it is of the type; with bReport a wrong type is
    // reported.
    virtual cBase* Resolve(bool bReport, cType* type) const = 0;
    // Stores an object under the relationship.
    virtual void SetObject(cBase* object) = 0;
    // Appends the selector's text.
    virtual void Describe(cTextWriter& text) const = 0;

    // The entry that names the relationship: fixed, no bound, empty after construction.
    gcDesiredEnumerationEntry m_Relation{this};

protected:
    // The part every selector copies: the relation entry.
    void CopyRelation(const gcObjectRelationship& source) { m_Relation.CopyFrom(&source.m_Relation); }

private:
    struct Record;
};
