#include "win32/winevent.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "win32/winerror.h"
#include "winclock.h"
#include "winobject.h"
#include "winrawalloc.h"

namespace {

constexpr int SPIN_MICROSECONDS = 50;
std::atomic<bool> s_bFailNextWait{false};
std::atomic<bool> s_bFailNextCreateEvent{false};
thread_local bool t_bFailNextWait = false;

class PlatEvent : public PlatObject {
public:
    PlatEvent(bool manualReset, bool initialState) : PlatObject(KIND_EVENT, true, manualReset) {
        m_bSignalled = initialState;
    }
};

std::shared_ptr<PlatEvent> FindEvent(HANDLE handle) {
    std::shared_ptr<PlatEvent> event = PlatFindObject<PlatEvent>(handle, PlatObject::KIND_EVENT);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

// Index of the first signalled object, consuming an auto-reset signal; -1 when none is. Under the lock.
int TakeSignalled(const std::vector<PlatObjectRef>& objects) {
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->m_bSignalled) continue;
        if (!objects[i]->IsManualReset()) objects[i]->m_bSignalled = false;
        return static_cast<int>(i);
    }
    return -1;
}

DWORD Fail(DWORD error) {
    SetLastError(error);
    return WAIT_FAILED;
}

// The waitable objects behind the handles; false (with the error set) when one is not.
bool Collect(DWORD count, const HANDLE* handles, std::vector<PlatObjectRef>* objects) {
    objects->reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        PlatObjectRef object = PlatFindObject(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (!object->IsWaitable()) {
            PlatUnsupported("WaitForMultipleObjects",
                            "waiting for an object other than an event or a thread");
            return false;
        }
        objects->push_back(std::move(object));
    }
    return true;
}

// The object lists of the waits in progress; under the wait lock, with memory straight from malloc
// (winrawalloc.h). Never destroyed: threads still wait while the program's statics go.
using RestingWaitList =
    std::vector<const std::vector<PlatObjectRef>*, PlatRawAllocator<const std::vector<PlatObjectRef>*>>;
RestingWaitList& RestingWaits() {
    static auto* s_waits = new RestingWaitList;
    return *s_waits;
}

// A waiting thread rests, for the stepped clock's pump, until one of its objects is signalled.
class RestingThread {
public:
    explicit RestingThread(const std::vector<PlatObjectRef>& objects)
        : m_objects(objects), m_bCounted(PlatIsClockStepped()) {
        if (!m_bCounted) return;
        {
            std::lock_guard<std::mutex> lock(PlatWaitLock());
            RestingWaits().push_back(&m_objects);
        }
        PlatPauseThreadWork();
    }
    ~RestingThread() {
        if (!m_bCounted || m_bAwake) return;
        std::lock_guard<std::mutex> lock(PlatWaitLock());
        WakeLocked();
    }
    RestingThread(const RestingThread&) = delete;
    RestingThread& operator=(const RestingThread&) = delete;

    // Under the wait lock, as the wait takes its signal or times out: the thread works again before
    // the lock is let go. Taking an auto-reset event's signal clears it, so a pump looking between
    // the take and a later resume would find neither a busy thread nor a signalled wait.
    void WakeLocked() {
        if (!m_bCounted || m_bAwake) return;
        m_bAwake = true;
        PlatResumeThreadWork();
        auto& waits = RestingWaits();
        waits.erase(std::find(waits.begin(), waits.end(), &m_objects));
    }

private:
    const std::vector<PlatObjectRef>& m_objects;
    const bool m_bCounted;  // only the stepped clock counts waits
    bool m_bAwake = false;
};

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (attributes || name) {
        PlatUnsupported("CreateEventA", "security attributes or a name");
        return NULL;
    }
    if (s_bFailNextCreateEvent.exchange(false)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    return PlatRegisterObject(std::make_shared<PlatEvent>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
    std::shared_ptr<PlatEvent> object = FindEvent(event);
    if (!object) return FALSE;
    PlatSetSignalled(*object, true);
    PlatSettleAfterHandOff();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    std::shared_ptr<PlatEvent> object = FindEvent(event);
    if (!object) return FALSE;
    PlatSetSignalled(*object, false);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (t_bFailNextWait || s_bFailNextWait.exchange(false)) {
        t_bFailNextWait = false;
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (waitAll) {
        PlatUnsupported("WaitForMultipleObjects", "waiting for all objects");
        return WAIT_FAILED;
    }
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) return Fail(ERROR_INVALID_PARAMETER);
    std::vector<PlatObjectRef> objects;  // held so a handle closed meanwhile stays valid
    if (!Collect(count, handles, &objects)) return WAIT_FAILED;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    RestingThread resting(objects);
    std::unique_lock<std::mutex> lock(PlatWaitLock());
    bool spun = milliseconds == 0;
    for (;;) {
        int index = TakeSignalled(objects);
        if (index >= 0) {
            resting.WakeLocked();
            return WAIT_OBJECT_0 + static_cast<DWORD>(index);
        }
        if (!spun) {
            // A signal is often a few microseconds away (a read-ahead completing): watching for it
            // costs less than sleeping and being woken.
            uint64_t signals = PlatSignalCount();
            lock.unlock();
            PlatSpinWhile([&] { return PlatSignalCount() == signals; }, SPIN_MICROSECONDS);
            lock.lock();
            spun = true;
            continue;
        }
        if (milliseconds == INFINITE) {
            PlatWaitCondition().wait(lock);
        } else if (PlatWaitCondition().wait_until(lock, deadline) == std::cv_status::timeout) {
            index = TakeSignalled(objects);
            resting.WakeLocked();
            return index >= 0 ? WAIT_OBJECT_0 + static_cast<DWORD>(index) : WAIT_TIMEOUT;
        }
    }
}

bool PlatAnyRestingWaitSignalled() {
    std::lock_guard<std::mutex> lock(PlatWaitLock());
    for (const std::vector<PlatObjectRef>* objects : RestingWaits())
        for (const PlatObjectRef& object : *objects)
            if (object->m_bSignalled) return true;
    return false;
}

void PlatArmWaitFaultForThisThread() { t_bFailNextWait = true; }

void PlatFailNextWait() { s_bFailNextWait.store(true); }

void PlatFailNextCreateEvent() { s_bFailNextCreateEvent.store(true); }
