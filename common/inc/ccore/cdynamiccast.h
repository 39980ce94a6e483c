#pragma once
// The type-tested down-cast: the program asks its own type registry, not the language's run-time
// type information. T needs a static Type() that returns its registered record.

#include <type_traits>

#include "ccore/cbase.h"

// The pointer typed as T when the object is a T or of a class derived from T, else null. A null
// argument gives null without touching T's record. A const argument gives a const result.
template <class T, class U>
inline auto DynamicCast(U* object) -> std::conditional_t<std::is_const_v<U>, const T*, T*> {
    using Result = std::conditional_t<std::is_const_v<U>, const T*, T*>;
    static_assert(std::is_base_of_v<cBase, std::remove_cv_t<U>>, "DynamicCast works on cBase objects");
    if (!object) return nullptr;
    // An up-cast needs no test: every U is a T.
    if constexpr (std::is_base_of_v<std::remove_cv_t<T>, std::remove_cv_t<U>>) {
        return static_cast<Result>(object);
    } else {
        return object->IsA(std::remove_cv_t<T>::Type()) ? static_cast<Result>(object) : nullptr;
    }
}

// The typed copy that CopyFrom overrides run: target gets the source assigned when the source is
// of target's class (or derived from it); null or another class copies nothing. True when it copied.
template <class T>
inline bool TypedCopy(T& target, const cBase* source) {
    const T* typed = DynamicCast<T>(source);
    if (!typed) return false;
    if (typed != &target) target = *typed;
    return true;
}
