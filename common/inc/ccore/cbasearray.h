#pragma once
// Arrays of owned cBase objects: the members through which objects keep polymorphic sub-objects
// (the actions of a script, the layers of an effect). The array owns its items: an item that is
// replaced, removed or cut off is destroyed through its virtual destructor (which returns it to
// its pool), and the array's destructor destroys them all. Items stored through SetAt, Add, Copy
// or Read get the array's owner as their owner. Positions may be null.
//
// The storage comes from the memory pool that contains the array object, so an array is only
// ever a member of an object that lives in a pool. One block holds the u32 count, in the word just
// before item 0, and the item pointers, aligned for pointers (the block's header is one pointer
// wide). An empty array has no block; every change of size allocates exactly the new size, copies
// the pointers and releases the old block.
//
// cBaseArray<cBase> is the untyped core: one body for every element type. cBaseArray<T> is a thin
// layer over it for an element class T derived from cBase, casting pointers and adding typed
// element access. Slot references alias the stored pointers, so T's cBase part must lie at its
// start (T derives from cBase by single inheritance).
//
// Record: u32 count, then each item as an owned-object record (i32 type id or -1, then its data).
// In the Final configuration arrays are only read: Write is absent.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ccore/cassert.h"
#include "ccore/cscratchitem.h"

class cBase;
class cMemPool;
class cReadBlock;
class cType;
class cWriteBlock;

template <class T>
class cBaseArray;

template <>
class cBaseArray<cBase> {
public:
    // Stored counts above this are refused by Read.
    static constexpr uint32_t MAX_SIZE = 0x3FFFFFFF;

    // Empty; owner becomes the owner of every item stored through the array.
    explicit cBaseArray(cBase* owner) : m_pData(nullptr), m_pOwner(owner) {}
    // Destroys every item (RemoveAll).
    ~cBaseArray() { RemoveAll(); }
    cBaseArray(const cBaseArray&) = delete;
    // Deep copy (Copy); the owner stays.
    cBaseArray& operator=(const cBaseArray& other) {
        Copy(other);
        return *this;
    }

    // The count; 0 without storage.
    int GetSize() const {
        return m_pData ? static_cast<int>(reinterpret_cast<const uint32_t*>(m_pData)[-1]) : 0;
    }
    // Exactly n positions: the first items kept, new positions null, items at n and above
    // destroyed; n of 0 or less empties. Without storage to be had the array stays as it was.
    void SetSize(int n);
    // Puts item at nIndex (a negative index counts as 0), the items from there on moving up; an
    // index above the size asserts and does nothing. The item's owner is not changed.
    void InsertAt(int nIndex, cBase* item);
    // Destroys the item at nIndex and closes the gap; the only item going leaves no storage.
    void RemoveAt(int nIndex);
    // Stores item at nIndex, destroying the item there, and gives it the array's owner; the item
    // already there changes nothing.
    void SetAt(int nIndex, cBase* item);
    // Appends item (SetSize, then SetAt at the new last position). Here and in InsertAt an item
    // for which no storage can be had is not taken: it stays the caller's.
    void Add(cBase* item);
    // The first position holding item; -1 for null or when it is not held.
    int Find(const cBase* item) const;
    // Destroys every item and frees the storage.
    void RemoveAll();
    // Frees the storage only: the items are not destroyed.
    void Free();
    // Replaces the items by clones of other's, made in this array's pool with this array's owner;
    // null stays null.
    void Copy(const cBaseArray& other);
    // Initialize (pool, true) on every item that is not null.
    void Initialize(cMemPool* pool);
#if !defined(KG_FINAL)
    // u32 count, then each item with cWriteBlock::WriteObjectRef.
    void Write(cWriteBlock& block) const;
#endif
    // Reads the count and resizes, then each position with cReadBlock::ReadObject (this array's
    // pool and owner): an item of the stored class is kept and read into, any other replaced by a
    // new one; -1 or a class that cannot be made leaves the position null. A count above MAX_SIZE
    // or above what the block's bytes left can hold (4 bytes per record at least) is logged and
    // refused: false, nothing allocated, the array as it was, the rest of the block failed. Storage the
    // pool cannot give: false, the records skipped. Otherwise false when a position failed to
    // read; the others are read all the same.
    bool Read(cReadBlock& block) { return ReadItems(block, nullptr); }

    // The item at nIndex; null (asserted) outside 0 .. size - 1.
    cBase* GetAt(int nIndex) const {
        cASSERTEXPR(nIndex >= 0 && nIndex < GetSize(), "( nIndex >= 0 ) && ( nIndex < GetSize( ) )", nullptr);
        return nIndex >= 0 && nIndex < GetSize() ? m_pData[nIndex] : nullptr;
    }
    // The slot at nIndex: storing through it does no ownership bookkeeping. Outside 0 .. size - 1
    // an assertion and a scratch slot holding null.
    cBase*& operator[](int nIndex) {
        cASSERTEXPR(nIndex >= 0 && nIndex < GetSize(), "( nIndex >= 0 ) && ( nIndex < GetSize( ) )", nullptr);
        return nIndex >= 0 && nIndex < GetSize() ? m_pData[nIndex] : Scratch();
    }
    cBase* const& operator[](int nIndex) const {
        cASSERTEXPR(nIndex >= 0 && nIndex < GetSize(), "( nIndex >= 0 ) && ( nIndex < GetSize( ) )", nullptr);
        return nIndex >= 0 && nIndex < GetSize() ? m_pData[nIndex] : Scratch();
    }
    // The same with the index compared as a signed number: only the upper bound is asserted.
    cBase*& operator[](unsigned nIndex) {
        cASSERTEXPR(static_cast<int>(nIndex) < GetSize(), "( int ) nIndex < GetSize( )", nullptr);
        return InRange(nIndex) ? m_pData[nIndex] : Scratch();
    }
    cBase* const& operator[](unsigned nIndex) const {
        cASSERTEXPR(static_cast<int>(nIndex) < GetSize(), "( int ) nIndex < GetSize( )", nullptr);
        return InRange(nIndex) ? m_pData[nIndex] : Scratch();
    }

protected:
    // New storage for n pointers with the count stored and the pointers unset; null for n < 1,
    // for an array outside every pool (asserted) and when the pool has no room.
    cBase** Alloc(int n);
    // Read, accepting only classes derived from required when it is given.
    bool ReadItems(cReadBlock& block, const cType* required);

private:
    // Bytes in front of item 0: the count's word, widened so that the pointers stay aligned.
    static constexpr size_t HEADER_SIZE = alignof(cBase*) > 4 ? alignof(cBase*) : 4;

    bool InRange(unsigned nIndex) const { return nIndex < static_cast<unsigned>(GetSize()); }
    static cBase*& Scratch() {
        cBase*& slot = cScratchItem<cBase*>();
        slot = nullptr;
        return slot;
    }
    // Returns a block that Alloc made to its pool.
    static void Release(cBase** data);
    // True when count is a size the rest of the block can hold; logs the refusal otherwise.
    static bool CountFits(cReadBlock& block, uint32_t count);

    cBase** m_pData;
    cBase* m_pOwner;
};

// The typed array of owned T objects. Every operation forwards to the untyped core.
template <class T>
class cBaseArray : protected cBaseArray<cBase> {
    using Base = cBaseArray<cBase>;

public:
    // Empty; owner becomes the owner of every element stored through the array.
    explicit cBaseArray(cBase* owner) : Base(owner) {
        static_assert(std::is_base_of_v<cBase, T>, "elements are cBase objects");
    }
    // Deep copy (Copy); the owner stays.
    cBaseArray& operator=(const cBaseArray& other) {
        Base::Copy(other);
        return *this;
    }

    using Base::Free;
    using Base::GetSize;
    using Base::Initialize;
    using Base::MAX_SIZE;
    using Base::RemoveAll;
    using Base::RemoveAt;
    using Base::SetSize;
#if !defined(KG_FINAL)
    using Base::Write;
#endif

    // As the untyped operations, for elements of T.
    void InsertAt(int nIndex, T* item) { Base::InsertAt(nIndex, item); }
    void SetAt(int nIndex, T* item) { Base::SetAt(nIndex, item); }
    // The new last element is item, owned by the array and given its owner.
    void Add(T* item) { Base::Add(item); }
    int Find(const T* item) const { return Base::Find(item); }
    void Copy(const cBaseArray& other) { Base::Copy(other); }
    // As the untyped Read; a stored class not derived from T leaves its position null.
    bool Read(cReadBlock& block) { return Base::ReadItems(block, T::Type()); }

    // The element at nIndex; null (asserted) outside 0 .. size - 1.
    T* GetAt(int nIndex) const { return Typed(Base::operator[](nIndex)); }
    // The slot at nIndex, with the untyped slot's assertions and no ownership bookkeeping.
    T*& operator[](int nIndex) { return Typed(Base::operator[](nIndex)); }
    T* const& operator[](int nIndex) const { return Typed(Base::operator[](nIndex)); }
    T*& operator[](unsigned nIndex) { return Typed(Base::operator[](nIndex)); }
    T* const& operator[](unsigned nIndex) const { return Typed(Base::operator[](nIndex)); }

private:
    static T*& Typed(cBase*& slot) { return reinterpret_cast<T*&>(slot); }
    static T* const& Typed(cBase* const& slot) { return reinterpret_cast<T* const&>(slot); }
};
