#pragma once
// The relationship selectors of entities and entity templates, written once over the selector
// that picks the holder. Traits supplies, for the holder it selects:
//   using Holder = ...;
//   static Holder* Select(const Selector&, bool report);
//   static cObject* Lookup(const Holder&, const gcEnumerationEntryRef&, bool report);
//   static void Store(Holder&, const gcEnumerationEntryRef&, cBase* object);
//
// The record is a version-1 block (1 only): the gcObjectRelationship record, then the selector's.

#include <cstdint>
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/cobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcobjectrelationship.h"

template <class D, class Selector, class Traits>
class gcRelationshipT : public gcObjectRelationship {
public:
    static constexpr uint32_t VERSION = 1;

    explicit gcRelationshipT(cBase* owner = nullptr) : gcObjectRelationship(owner) {}

#if !defined(KG_FINAL)
    void Write(cFile& file) const override {
        cWriteBlock block(file, VERSION);
        gcObjectRelationship::Write(file);
        m_Selector.Write(block);
        block.End();
    }
#endif
    bool Read(cFile& file, cMemPool* pool) override {
        cReadBlock block(file, VERSION, true);
        bool ok = block.GetVersion() == VERSION && gcObjectRelationship::Read(file, pool);
        if (ok) ok = m_Selector.Read(block) && !block.HasFailed();
        if (!ok) block.ReadFailed(D::Type());
        block.End();
        return ok;
    }
    // The base visit, then the selector's fixed object.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override {
        const bool result = gcObjectRelationship::ForEach(mark, parent, visitor, userValue, options);
        cRecordVisit(mark, this, visitor, userValue, options).Reference(m_Selector.m_hObject);
        return result;
    }
    void CopyFrom(const cBase* source) override {
        const D* other = DynamicCast<D>(source);
        if (!other || other == this) return;
        CopyRelation(*other);
        m_Selector = other->m_Selector;
    }

    // The holder's object under the relation entry; one of another class than type is reported
    // and gives null (null passes).
    cBase* Resolve(bool bReport, cType* type) const override {
        const typename Traits::Holder* holder = Traits::Select(m_Selector, bReport);
        if (!holder) return nullptr;
        gcEnumerationEntryRef entry;
        m_Relation.Resolve(entry);
        cObject* object = Traits::Lookup(*holder, entry, bReport);
        if (object && type && !object->IsA(type)) {
            if (bReport) {
                char text[256];
                std::snprintf(text, sizeof(text), "%s does not contain an object of type: [%s]",
                              D::Type()->GetDisplayName(), type->GetDisplayName());
                cREPORT(text);
            }
            return nullptr;
        }
        return object;
    }
    void SetObject(cBase* object) override {
        typename Traits::Holder* holder = Traits::Select(m_Selector, true);
        if (!holder) return;
        gcEnumerationEntryRef entry;
        m_Relation.Resolve(entry);
        Traits::Store(*holder, entry, object);
    }
    // The selector's text, then "[<entry>]".
    void Describe(cTextWriter& text) const override {
        m_Selector.Describe(text);
        text.Append("[");
#if !defined(KG_FINAL)
        m_Relation.Describe(text);
#endif
        text.Append("]");
    }

    Selector m_Selector;
};
