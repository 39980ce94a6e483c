#pragma once
// The class pattern of typed desired objects: D the class, H its helper (a selection of the
// generic shape), T the class of object it selects. A class declares only its constants:
//
//     class gcDesiredPoint : public gcDesiredObjectT<gcDesiredPoint, gcDesiredPointHelper, ePoint> {
//     public:
//         static constexpr const char* TYPE_NAME = "gcDesiredPoint";
//         static constexpr const char* DISPLAY_NAME = "Desired Point";
//         static constexpr int TYPE_ID = 333;
//         static constexpr uint32_t VERSION = 1;
//         using gcDesiredObjectT::gcDesiredObjectT;
//     };
//
// and in its .cpp `cCLASS_STARTUP(gcDesiredPoint);`. The template gives the type record (parent
// gcDesiredObject, made by id, no folder), the record (a block of exactly VERSION: the
// gcDesiredObject record, then the helper's), copying, visiting (the base's, then the fixed object)
// and the selection: the relationship's answer when one is set, else the helper's.

#include <cstdint>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"

template <class D, class H, class T>
class gcDesiredObjectT : public gcDesiredObject {
public:
    explicit gcDesiredObjectT(cBase* owner = nullptr) : gcDesiredObject(owner) {}

    // The class's record, registered on first call.
    static cType* Type() {
        static cType* s_pType = cRegisterClass<D, gcDesiredObject>(D::TYPE_NAME, D::DISPLAY_NAME, D::TYPE_ID);
        return s_pType;
    }

    cType* GetType() const override { return Type(); }
#if !defined(KG_FINAL)
    void Write(cFile& file) const override {
        WriteRecord(file, D::VERSION, [this](cWriteBlock& block) { m_Helper.Write(block); });
    }
#endif
    // Exactly the class's version; a failed gcDesiredObject record fails the read too, reported with
    // this class's name.
    bool Read(cFile& file, cMemPool* pool) override {
        return ReadRecord(file, pool, D::TYPE_NAME, D::VERSION,
                          [this](cReadBlock& block) { return m_Helper.Read(block); });
    }
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override {
        const bool result = gcDesiredObject::ForEach(mark, parent, visitor, userValue, options);
        const cRecordVisit visit(mark, this, visitor, userValue, options);
        visit.Reference(m_Helper.m_hObject);
        return result;
    }
    // From the same class: a deep copy of the relationship and the helper's kind and handle.
    void CopyFrom(const cBase* source) override {
        const D* other = DynamicCast<D>(source);
        if (!other || other == this) return;
        m_pRelationship.Assign(other->m_pRelationship);
        m_Helper = other->m_Helper;
    }

    cBase* Resolve(bool bReport) const override {
        if (const gcObjectRelationship* relationship = m_pRelationship.Get())
            return relationship->Resolve(bReport, T::Type());
        return m_Helper.Resolve(bReport);
    }
    void Describe(cTextWriter& text) const override {
        if (const gcObjectRelationship* relationship = m_pRelationship.Get())
            relationship->Describe(text);
        else
            m_Helper.Describe(text);
    }
    cType* GetObjectType() const override { return T::Type(); }

    // The selected object as a T; null when there is none.
    T* ResolveAs(bool bReport) const { return static_cast<T*>(Resolve(bReport)); }

    H m_Helper;
};
