#pragma once
// How one object refers to an item inside another object: the owner's handle and the item's pair.
// A plain value of two words (owner, item); copies copy both, nothing allocates. It resolves to
// nothing once the owner is gone or the owner no longer holds the item.
//
// The owner class (derived from cObject) answers for its items through three members, each taking
// the item pair by value and an offset; the answer concerns the item offset places after the one
// the pair names:
//     bool HasSubItem(cHandlePair<TItem> item, int offset) const;
//         true when the pair names an item the owner holds (its index is in the list and the item
//         there keeps the same pair value) and the item at index + offset exists;
//     TItem* GetSubItem(cHandlePair<TItem> item, int offset) const;
//         that item, or null;
//     cSubHandle<TOwner, TItem> GetSubHandle(cHandlePair<TItem> item, int offset) const;
//         a sub-handle naming that item, or a null one.
// A 0 pair names no item: the answers are false, null and a null sub-handle, without asserting.
//
// Resolving needs the complete cObject: include "ccore/cobject.h" where the owner is reached.

#include <cstdint>
#include <type_traits>

#include "ccore/chandle.h"
#include "ccore/chandlepair.h"
#include "ccore/cstrutil.h"

template <class TOwner, class TItem>
class cSubHandle {
public:
    // No owner, item 0.
    cSubHandle() = default;
    // The owner's handle (null for no owner) and the item.
    cSubHandle(const TOwner* owner, cHandlePair<TItem> item) : m_owner(owner), m_item(item) {}
    // The same two words, the owner named by a base class of its own (a stale owner stays stale).
    template <class TDerived>
    requires(!std::is_same_v<TDerived, TOwner> && std::is_base_of_v<TOwner, TDerived>)
        cSubHandle(const cSubHandle<TDerived, TItem>& other)
        : m_item(other.GetItemPair()) {
        static_cast<cHandle&>(m_owner) = other.GetOwnerHandle();
    }

    // Both words equal.
    bool operator==(const cSubHandle& other) const {
        return m_owner == other.m_owner && m_item == other.m_item;
    }
    // Either word differs.
    bool operator!=(const cSubHandle& other) const {
        return m_owner != other.m_owner || m_item != other.m_item;
    }
    // No owner, item 0.
    void Clear() {
        m_owner.Clear();
        m_item = cHandlePair<TItem>();
    }

    const cHandleT<TOwner>& GetOwnerHandle() const { return m_owner; }
    cHandlePair<TItem> GetItemPair() const { return m_item; }

    // The live owner, or null when it is gone.
    TOwner* GetOwner() const { return m_owner.Get(); }
    // False when the owner is gone; else whether it holds the item and the one offset after it.
    bool HasItem(int offset = 0) const {
        const TOwner* owner = GetOwner();
        return owner && owner->HasSubItem(m_item, offset);
    }
    // The item's index plus the offset when HasItem holds, else -1.
    int GetIndex(int offset = 0) const { return HasItem(offset) ? m_item.GetIndex() + offset : -1; }
    // The item offset places after the one named, or null (owner gone, item not held).
    TItem* GetItem(int offset = 0) const {
        const TOwner* owner = GetOwner();
        return owner ? owner->GetSubItem(m_item, offset) : nullptr;
    }
    // A sub-handle naming the item offset places after this one; null when the owner is gone.
    cSubHandle GetRelative(int offset) const {
        const TOwner* owner = GetOwner();
        return owner ? owner->GetSubHandle(m_item, offset) : cSubHandle();
    }

    // A readable name into buffer (size characters, always terminated, never written past):
    // "<none>" for a gone owner; else the owner's name, ".", then "<any>" (any set) or "<none>"
    // for item 0, "???" for an item the owner does not hold, the item's name (its name copy,
    // GetName(char*, int)), or "<index>" when the owner has no item object there or the item has no
    // name copy (Final). Returns buffer.
    char* Describe(char* buffer, int size, bool any) const {
        if (!buffer || size <= 0) return buffer;
        cStrCopyN(buffer, m_owner.GetName(), size);
        if (!GetOwner()) return buffer;
        cStrCatN(buffer, ".", size);
        if (m_item.GetValue() == 0) {
            cStrCatN(buffer, any ? "<any>" : "<none>", size);
            return buffer;
        }
        int index = GetIndex(0);
        if (index < 0) {
            cStrCatN(buffer, "???", size);
            return buffer;
        }
        const TItem* item = GetItem(0);
        if (!item || !AppendName(buffer, size, *item)) cStrCatFormatN(buffer, size, "<%i>", index);
        return buffer;
    }

private:
    // Appends the item's name copy behind the text; false when the item class has none.
    static bool AppendName(char* buffer, int size, const TItem& item) {
        if constexpr (requires(char* out, int n) { item.GetName(out, n); }) {
            int length = cStrLength(buffer);
            if (length < size - 1) item.GetName(buffer + length, size - length);
            return true;
        } else {
            return false;
        }
    }

    cHandleT<TOwner> m_owner;
    cHandlePair<TItem> m_item;
};
