/*
 * Maps handles to shared objects, and holds the one lock, condition and counter through which
 * objects are signalled. A handle owns one reference, so a caller that has looked an object up
 * keeps it alive even after the handle is closed.
 */
#include "winobject.h"

#include <atomic>
#include <unordered_map>

namespace {

// Handles are counted rather than addresses, so a closed handle never names a later object.
constexpr uintptr_t FIRST_HANDLE = 0x1000;
constexpr uintptr_t HANDLE_STEP = 4;

struct Registry {
    std::mutex mutex;
    std::unordered_map<uintptr_t, PlatObjectRef> objects;
    uintptr_t next = FIRST_HANDLE;
};

// Built at first use and never destroyed: static destructors may still close handles.
Registry& GetRegistry() {
    static Registry* s_pRegistry = new Registry;
    return *s_pRegistry;
}

}  // namespace

HANDLE PlatRegisterObject(PlatObjectRef object) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The first handle is 0x1000, the next 0x1004; a number is not given out again after its
    // handle is closed.
    uintptr_t value = registry.next;
    registry.next += HANDLE_STEP;
    registry.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

PlatObjectRef PlatFindObject(HANDLE handle) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == registry.objects.end() ? nullptr : it->second;
}

bool PlatUnregisterObject(HANDLE handle) {
    PlatObjectRef released;  // destroyed outside the registry lock
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == registry.objects.end()) return false;
    // Moved out first, since erase could otherwise run the object's destructor while the registry
    // is locked.
    released = std::move(it->second);
    registry.objects.erase(it);
    return true;
}

std::mutex& PlatWaitLock() {
    static std::mutex* s_pMutex = new std::mutex;
    return *s_pMutex;
}

std::condition_variable& PlatWaitCondition() {
    static std::condition_variable* s_pCondition = new std::condition_variable;
    return *s_pCondition;
}

namespace {
std::atomic<uint64_t> s_nSignals{0};
}  // namespace

void PlatSignalLocked(PlatObject& object) {
    object.m_bSignalled = true;
    // The release pairs with the acquire in PlatSignalCount: a thread that sees the new count also
    // sees the writes made before it.
    s_nSignals.fetch_add(1, std::memory_order_release);
}

uint64_t PlatSignalCount() { return s_nSignals.load(std::memory_order_acquire); }

void PlatSetSignalled(PlatObject& object, bool signalled) {
    {
        std::lock_guard<std::mutex> lock(PlatWaitLock());
        if (signalled)
            PlatSignalLocked(object);
        else
            object.m_bSignalled = false;
    }
    // One condition serves all objects, so waking a single waiter could reach one that waits for
    // something else.
    if (signalled) PlatWaitCondition().notify_all();
}
