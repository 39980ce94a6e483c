#pragma once
// How the record kit copies and visits a member of type T, by the member's kind:
//
//   OBJECT     a cBase object held by value: copied by its CopyFrom, visited as a child;
//   OWNED      a pointer to a cBase object, which the record's object owns: the copy deletes the
//              target's object and clones the source's into the pool that holds the record's
//              object, with that object as owner; visited as a child;
//   REFERENCE  a handle (a cHandle or a class derived from it): assigned; the object it names is
//              visited as a reference;
//   POINTER    an owning pointer class, one whose Get() gives a cBase pointer (cBasePtr): assigned,
//              which clones the child; the child is visited;
//   ARRAY      a container with GetSize() and operator[](int) (cArray, cBaseArray): copied by its
//              Copy when it has one (the deep copy of owning arrays), else assigned; its items are
//              visited by their own kind;
//   VALUE      anything else: assigned, not visited.
//
// A sub-handle (cSubHandle) is assigned and its owner visited as a reference.
//
// A member type that needs something else specialises cRecordMember with the same members (KIND,
// Visits, Copy, Visit).

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "ccore/cbase.h"
#include "ccore/crecordvisit.h"

class cHandle;
template <class TOwner, class TItem>
class cSubHandle;

enum class cRecordKind { VALUE, OBJECT, OWNED, REFERENCE, POINTER, ARRAY };

// The kind of a member type (see above).
template <class T>
consteval cRecordKind cRecordKindOf() {
    if constexpr (std::is_base_of_v<cBase, T>) {
        return cRecordKind::OBJECT;
    } else if constexpr (std::is_pointer_v<T>) {
        return std::is_base_of_v<cBase, std::remove_cv_t<std::remove_pointer_t<T>>> ? cRecordKind::OWNED
                                                                                    : cRecordKind::VALUE;
    } else if constexpr (std::is_base_of_v<cHandle, T>) {
        return cRecordKind::REFERENCE;
    } else if constexpr (requires(T & t) {
                             { t.Get() } -> std::convertible_to<const cBase*>;
                         }) {
        return cRecordKind::POINTER;
    } else if constexpr (requires(T & t, int i) {
                             t.GetSize();
                             t[i];
                         }) {
        return cRecordKind::ARRAY;
    } else {
        return cRecordKind::VALUE;
    }
}

// A clone of source in the pool that holds owner, with owner as its owner; null when the class
// cannot be made.
cBase* cRecordClone(const cBase* source, cBase* owner);

template <class T>
struct cRecordMember {
    static constexpr cRecordKind KIND = cRecordKindOf<T>();

    // True when Visit can reach an object.
    static constexpr bool Visits() {
        if constexpr (KIND == cRecordKind::ARRAY) {
            return cRecordMember<std::remove_cvref_t<decltype(std::declval<T&>()[0])>>::Visits();
        } else {
            return KIND != cRecordKind::VALUE;
        }
    }

    // Makes to a copy of from; owner is the object whose member to is.
    static void Copy(T& to, const T& from, cBase& owner) {
        if constexpr (KIND == cRecordKind::OBJECT) {
            to.CopyFrom(&from);
        } else if constexpr (KIND == cRecordKind::OWNED) {
            if (to == from) return;
            delete to;
            to = from ? static_cast<T>(cRecordClone(from, &owner)) : nullptr;
        } else if constexpr (KIND == cRecordKind::ARRAY) {
            CopyArray(to, from);
        } else {
            to = from;
        }
    }

    // Visits what the member owns or names.
    static void Visit(T& value, const cRecordVisit& visit) {
        if constexpr (KIND == cRecordKind::OBJECT) {
            visit.Child(&value);
        } else if constexpr (KIND == cRecordKind::OWNED) {
            visit.Child(value);
        } else if constexpr (KIND == cRecordKind::REFERENCE) {
            visit.Reference(value);
        } else if constexpr (KIND == cRecordKind::POINTER) {
            visit.Child(value.Get());
        } else if constexpr (KIND == cRecordKind::ARRAY && Visits()) {
            using Item = std::remove_cvref_t<decltype(value[0])>;
            for (int i = 0, n = int(value.GetSize()); i < n; ++i) cRecordMember<Item>::Visit(value[i], visit);
        }
    }

private:
    static void CopyArray(T& to, const T& from) {
        if constexpr (requires(T & a, const T& b) { a.Copy(b); }) {
            to.Copy(from);
        } else {
            using Item = std::remove_cvref_t<decltype(to[0])>;
            static_assert(cRecordMember<Item>::KIND != cRecordKind::OWNED,
                          "an array of owned pointers needs a Copy that clones them");
            to = from;
        }
    }
};

// A sub-handle: a plain value whose owner is named by handle.
template <class TOwner, class TItem>
struct cRecordMember<cSubHandle<TOwner, TItem>> {
    static constexpr cRecordKind KIND = cRecordKind::REFERENCE;

    static constexpr bool Visits() { return true; }
    static void Copy(cSubHandle<TOwner, TItem>& to, const cSubHandle<TOwner, TItem>& from, cBase&) {
        to = from;
    }
    static void Visit(cSubHandle<TOwner, TItem>& value, const cRecordVisit& visit) {
        visit.Reference(value.GetOwnerHandle());
    }
};
