#pragma once
// Owning pointers: an object owns one child object of another class through a cBasePtr<T>. The
// pointer is one word: while it holds nothing it keeps its owner (the owner's address with bit 0
// set), so that it can make, clone or read a child with the right owner at any time; while it
// holds a child the word is the child, whose own owner field is the owner. The destructor leaves
// 0. The pointer deletes its child when cleared, replaced or destroyed; assigning a pointer
// deep-copies the other's child through its virtual Clone. Children it makes itself come from
// the pool that holds the pointer, with the pointer's owner.
//
// Every cBasePtr<T> shares the untyped body cBasePtr<cBase>; the typed members only convert.

#include <cstdint>

#include "ccore/cassert.h"

class cBase;
class cType;
class cWriteBlock;
class cReadBlock;

template <class T = cBase>
class cBasePtr;

template <>
class cBasePtr<cBase> {
public:
    // A stored record is at least its type id.
    static constexpr uint32_t STREAM_MIN_BYTES = 4;

    // Empty with the owner. A null owner asserts "pOwner != NULL" and leaves a pointer that is
    // empty with no owner.
    explicit cBasePtr(cBase* owner) : m_nWord(reinterpret_cast<uintptr_t>(owner) | 1) {
        cASSERTEXPR(owner != nullptr, "pOwner != NULL", nullptr);
    }
    // Deletes a held child and leaves the word 0; an empty pointer keeps its owner.
    ~cBasePtr();
    // A copy would have no owner of its own: pointers are assigned, not copied.
    cBasePtr(const cBasePtr&) = delete;
    // Assign.
    cBasePtr& operator=(const cBasePtr& source) {
        Assign(source);
        return *this;
    }

    // True while the pointer holds nothing.
    bool IsEmpty() const { return (m_nWord & 1) != 0; }
    // The child; null while empty.
    cBase* Get() const { return IsEmpty() ? nullptr : reinterpret_cast<cBase*>(m_nWord); }
    // The pointer's owner while empty, else the child's owner.
    cBase* GetOwner() const;
    // Takes ownership of child as it is (its owner field unchanged). The held child itself changes
    // nothing; otherwise the held child is deleted first, and null leaves the pointer empty.
    void Set(cBase* child);
    // Deletes the child; the pointer stays empty with the child's owner. Nothing while empty.
    void Clear();
    // Empties the pointer with the child's owner without deleting the child, which the caller
    // takes over. Nothing while empty.
    void Release();
    // Deep copy: the source's child cloned into the pool that holds this pointer, with this
    // pointer's owner; the old child deleted. An empty source, or a child that cannot be cloned,
    // leaves this pointer empty with its owner. Assigning the pointer to itself changes nothing.
    void Assign(const cBasePtr& source);

    // Compares the child with p; an empty pointer equals null.
    bool operator==(const cBase* p) const { return Get() == p; }
    bool operator!=(const cBase* p) const { return Get() != p; }

#if !defined(KG_FINAL)
    // The owned-object record of the child: its type id and its own block; -1 when empty.
    void Write(cWriteBlock& block) const;
#endif
    // Reads such a record: -1 deletes the child and empties the pointer; a record of the child's
    // exact class reads into the same object; any other class (derived from required, when given)
    // replaces it with a new object made in the pool that holds the pointer, with the owner. False
    // when the record was skipped or the object's read failed.
    bool Read(cReadBlock& block, const cType* required = nullptr);

private:
    static uintptr_t Tag(const cBase* owner) { return reinterpret_cast<uintptr_t>(owner) | 1; }

    uintptr_t m_nWord;
};

// The owning pointer to a child of class T (derived from cBase, with its type accessor).
template <class T>
class cBasePtr : public cBasePtr<cBase> {
public:
    // Empty with the owner.
    explicit cBasePtr(cBase* owner) : cBasePtr<cBase>(owner) {}
    // Assign.
    cBasePtr& operator=(const cBasePtr& source) {
        Assign(source);
        return *this;
    }

    // The child; null while empty.
    T* Get() const { return static_cast<T*>(cBasePtr<cBase>::Get()); }
    // Takes ownership of child, as the untyped Set.
    void Set(T* child) { cBasePtr<cBase>::Set(child); }
    // Reads an owned-object record; only classes derived from T are made.
    bool Read(cReadBlock& block) { return cBasePtr<cBase>::Read(block, T::Type()); }
};
