#include "win32/winmem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "win32/winerror.h"

namespace {

// The size of every live region, so that VirtualFree can unmap it. A fixed table: the engine
// keeps few regions (one per pool, a few read buffers), and the table never allocates.
constexpr int MAX_REGIONS = 4096;
struct Region {
    void* p;
    size_t size;
};
Region s_regions[MAX_REGIONS];
std::mutex s_regionLock;
std::atomic<bool> s_bFailNext{false};
std::atomic<int64_t> s_nFailCountdown{-1};  // calls to let through before one fails; -1: off

// True when the countdown hook says this call fails.
bool CountdownFails() {
    int64_t n = s_nFailCountdown.load();
    while (n >= 0 && !s_nFailCountdown.compare_exchange_weak(n, n - 1)) {
    }
    return n == 0;
}

bool Remember(void* p, size_t size) {
    std::lock_guard<std::mutex> lock(s_regionLock);
    for (Region& r : s_regions) {
        if (!r.p) {
            r = {p, size};
            return true;
        }
    }
    return false;
}

// The size of the region that starts at p, forgotten; 0 when there is none.
size_t Forget(void* p) {
    std::lock_guard<std::mutex> lock(s_regionLock);
    for (Region& r : s_regions) {
        if (r.p == p) {
            size_t size = r.size;
            r = {nullptr, 0};
            return size;
        }
    }
    return 0;
}

}  // namespace

void PlatFailNextVirtualAlloc() { s_bFailNext = true; }

void PlatFailVirtualAllocAfter(DWORD count) { s_nFailCountdown.store(count); }

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    if (address) return PlatUnsupported("VirtualAlloc", "a given address"), nullptr;
    if ((allocationType & ~(MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN)) || !(allocationType & MEM_COMMIT))
        return PlatUnsupported("VirtualAlloc", "allocation types other than MEM_COMMIT"), nullptr;
    if (protect != PAGE_READWRITE)
        return PlatUnsupported("VirtualAlloc", "protections other than PAGE_READWRITE"), nullptr;
    if (size == 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    if (s_bFailNext.exchange(false) || CountdownFails())
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    // MEM_TOP_DOWN only asks for a placement, which nothing can observe: accepted.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    if (!Remember(p, size)) {
        munmap(p, size);
        return PlatUnsupported("VirtualAlloc", "more than 4096 live regions"), nullptr;
    }
    return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    if (freeType != MEM_RELEASE)
        return PlatUnsupported("VirtualFree", "free types other than MEM_RELEASE"), FALSE;
    if (size != 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    size_t regionSize = address ? Forget(address) : 0;
    if (regionSize == 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    munmap(address, regionSize);
    return TRUE;
}

void* _aligned_malloc(size_t size, size_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1))) {
        errno = EINVAL;
        return nullptr;
    }
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    // aligned_alloc wants a whole number of alignments, and 0 bytes may give no pointer.
    size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded < size) {
        errno = ENOMEM;
        return nullptr;
    }
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

void _aligned_free(void* memory) { std::free(memory); }
