#pragma once
// The kernel objects behind handles (not part of the interface). Every waitable object keeps its
// signalled state under the one wait lock, so a wait on several objects sees them consistently.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "win32/wintypes.h"

class PlatObject {
public:
    enum eKind { KIND_EVENT, KIND_THREAD, KIND_FILE };

    explicit PlatObject(eKind kind, bool waitable = false, bool manualReset = true)
        : m_eKind(kind), m_bWaitable(waitable), m_bManualReset(manualReset) {}
    virtual ~PlatObject() = default;
    PlatObject(const PlatObject&) = delete;
    PlatObject& operator=(const PlatObject&) = delete;

    eKind Kind() const { return m_eKind; }
    bool IsWaitable() const { return m_bWaitable; }
    bool IsManualReset() const { return m_bManualReset; }

    // Signalled state; read and written only under PlatWaitLock().
    bool m_bSignalled = false;

private:
    eKind m_eKind;
    bool m_bWaitable;
    bool m_bManualReset;
};

using PlatObjectRef = std::shared_ptr<PlatObject>;

// A new handle for the object; never 0, INVALID_HANDLE_VALUE or a pseudo handle.
HANDLE PlatRegisterObject(PlatObjectRef object);
// The object behind an open handle, or null.
PlatObjectRef PlatFindObject(HANDLE handle);
// The object when it is open and of the kind, or null.
template <class T>
std::shared_ptr<T> PlatFindObject(HANDLE handle, PlatObject::eKind kind) {
    PlatObjectRef object = PlatFindObject(handle);
    if (!object || object->Kind() != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}
// Drops the handle; false when it was not open.
bool PlatUnregisterObject(HANDLE handle);

// Makes the calling thread's next wait fail (for a thread started while the hook was set).
void PlatArmWaitFaultForThisThread();

// The lock and condition behind every signalled state.
std::mutex& PlatWaitLock();
std::condition_variable& PlatWaitCondition();
// Sets or clears the object's state and wakes the waiters.
void PlatSetSignalled(PlatObject& object, bool signalled);
// Signals the object; the caller holds the wait lock and wakes the waiters after leaving it.
void PlatSignalLocked(PlatObject& object);
// Counts the signals; a waiter spins on it for a moment before it sleeps. Moved under the wait lock.
uint64_t PlatSignalCount();
// Spins for at most the microseconds while the condition holds; true when it stopped holding.
template <class Condition>
bool PlatSpinWhile(Condition&& condition, int microseconds);

#include <chrono>
#include <thread>

template <class Condition>
bool PlatSpinWhile(Condition&& condition, int microseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (int i = 0;; ++i) {
        if (!condition()) return true;
        if ((i & 63) == 63 && std::chrono::steady_clock::now() > deadline) return false;
        __builtin_ia32_pause();
    }
}
