#pragma once
// The arguments of one ForEach call, as a record hands them to the members it visits: what the
// object owns is visited as its child and what it names by handle as a reference, both with the
// object as their parent.

#include <cstdint>

#include "ccore/cbase.h"

class cHandle;

class cRecordVisit {
public:
    // The visit of parent's members with the arguments of parent's ForEach.
    cRecordVisit(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t options)
        : m_nMark(mark),
          m_pParent(parent),
          m_pVisitor(visitor),
          m_nUserValue(userValue),
          m_nOptions(options) {}

    // An owned object: its own ForEach with the parent; null visits nothing.
    void Child(cBase* child) const {
        if (child) child->ForEach(m_nMark, m_pParent, m_pVisitor, m_nUserValue, m_nOptions);
    }
    // The object a handle resolves to: only the visitor (when one is given) for an object that
    // already carries one of the mark's bits, else the object's own ForEach; nothing when the
    // handle resolves to no object. Resolving needs the complete cObject ("ccore/cobject.h"); the
    // handle's class need only be declared (the visit goes through cHandle and virtual ForEach).
    // The object the handle names: a typed handle's through cHandle, any other through its Get.
    template <class Handle>
    static auto* ResolveForVisit(const Handle& handle) {
        if constexpr (requires { Handle::RESOLVES_AS_HANDLE; })
            return handle.cHandle::Get();
        else
            return handle.Get();
    }
    template <class Handle>
    void Reference(const Handle& handle) const {
        auto* object = ResolveForVisit(handle);
        if (!object) return;
        if (!object->HasFlags(m_nMark)) {
            object->ForEach(m_nMark, m_pParent, m_pVisitor, m_nUserValue, m_nOptions);
        } else if (m_pVisitor) {
            m_pVisitor(m_pParent, object, m_nUserValue);
        }
    }

    // A member that visits what it holds itself: its ForEach with the visit's arguments.
    template <class T>
    void Member(T& member) const {
        member.ForEach(m_nMark, m_pParent, m_pVisitor, m_nUserValue, m_nOptions);
    }

private:
    uint32_t m_nMark;
    cBase* m_pParent;
    cVisitFunc m_pVisitor;
    uintptr_t m_nUserValue;
    uint32_t m_nOptions;
};
