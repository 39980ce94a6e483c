#include "ccore/cdynamicmemtag.h"

#include <atomic>
#include <cstddef>

namespace {

// Source-file texts by id. A tag keeps a 32-bit id instead of a pointer, so that the hdr
// stays 16 bytes on a 64-bit host. The texts are the sites' file constants: a few thousand at most.
constexpr uint32_t FILE_SLOTS = 8192;
std::atomic<const char*> s_files[FILE_SLOTS];

uint32_t Hash(const char* file) {
    uint64_t h = reinterpret_cast<uintptr_t>(file) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 40) & (FILE_SLOTS - 1);
}

}  // namespace

uint32_t cDynamicMemTag::GetFileId(const char* file) {
    if (!file) return 0;
    uint32_t slot = Hash(file);
    for (uint32_t probe = 0; probe < FILE_SLOTS; ++probe, slot = (slot + 1) & (FILE_SLOTS - 1)) {
        const char* seen = s_files[slot].load(std::memory_order_acquire);
        if (seen == file) return slot + 1;
        if (!seen) {
            if (s_files[slot].compare_exchange_strong(seen, file, std::memory_order_acq_rel)) return slot + 1;
            if (seen == file) return slot + 1;
        }
    }
    return 0;
}

const char* cDynamicMemTag::GetFileName(uint32_t id) {
    if (id == 0 || id > FILE_SLOTS) return nullptr;
    return s_files[id - 1].load(std::memory_order_acquire);
}
