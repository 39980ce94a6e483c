// The global allocation operators: new takes 16-byte aligned memory from the C heap and never
// a pool; delete gives memory back to the pool that holds it, or to the C heap. Objects made in
// pools may thus be deleted with the ordinary delete. Every sized, aligned and nothrow form goes
// the same way. Sanitizer builds keep the C library's operators (the build turns this off).

#if defined(KG_REPLACE_NEW)

#include <cstdio>
#include <cstdlib>
#include <new>

#include "ccore/cmempool.h"

namespace {

void* NewOrNull(size_t size, size_t align) {
    for (;;) {
        if (void* p = cMemNew(size, align)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        handler();
    }
}

void* NewOrDie(size_t size, size_t align) {
    if (void* p = NewOrNull(size, align)) return p;
    // Without exceptions there is nobody to tell: a throwing new may not return null.
    std::fprintf(stderr, "operator new: out of memory (%zu bytes)\n", size);
    std::abort();
}

}  // namespace

void* operator new(size_t size) { return NewOrDie(size, 16); }
void* operator new[](size_t size) { return NewOrDie(size, 16); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, 16); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, 16); }
void* operator new(size_t size, std::align_val_t align) { return NewOrDie(size, static_cast<size_t>(align)); }
void* operator new[](size_t size, std::align_val_t align) {
    return NewOrDie(size, static_cast<size_t>(align));
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NewOrNull(size, static_cast<size_t>(align));
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NewOrNull(size, static_cast<size_t>(align));
}

void operator delete(void* p) noexcept { cMemFree(p); }
void operator delete[](void* p) noexcept { cMemFree(p); }
void operator delete(void* p, size_t) noexcept { cMemFree(p); }
void operator delete[](void* p, size_t) noexcept { cMemFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { cMemFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { cMemFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { cMemFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { cMemFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { cMemFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { cMemFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { cMemFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { cMemFree(p); }

#endif
