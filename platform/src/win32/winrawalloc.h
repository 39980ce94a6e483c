#pragma once
// An allocator straight over malloc, for the stepped clock's bookkeeping (not part of the
// interface). The program's global new and delete go through its pools, whose lookups enter and
// leave critical sections; with the stepped clock those come back to the bookkeeping, so a table
// that allocated through them under its own lock would wait on itself.

#include <cstddef>
#include <cstdlib>

template <typename T>
struct PlatRawAllocator {
    using value_type = T;
    PlatRawAllocator() = default;
    template <typename U>
    PlatRawAllocator(const PlatRawAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (!p) std::abort();  // the bookkeeping cannot go on without its entry
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <typename U>
    bool operator==(const PlatRawAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const PlatRawAllocator<U>&) const noexcept {
        return false;
    }
};
