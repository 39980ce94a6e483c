/*
 * Runs detached pthreads behind handles, with suspended start, exit codes and a recorded priority.
 * _beginthreadex builds a shared object and hands a reference to the new thread, which publishes
 * its id, waits until its suspend count is zero, runs the start function, then stores the exit
 * code and signals the object. Suspend count, id and exit code are guarded by the common wait
 * lock, and changes to them are announced through its one condition. Priorities are stored and
 * read back but not applied to the system's threads.
 */
#include "win32/winthreadapi.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "win32/winerror.h"
#include "win32/winevent.h"
#include "win32/winthread.h"
#include "winclock.h"
#include "winobject.h"

namespace {

// Stands for whichever thread uses it, so it is compared before any lookup of a real handle.
HANDLE const CURRENT_THREAD = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

class PlatThread : public PlatObject {
public:
    PlatThread(UINT (*start)(void*), void* argument, DWORD suspendCount)
        : PlatObject(KIND_THREAD, true, true),
          m_pStart(start),
          m_pArgument(argument),
          m_nSuspendCount(suspendCount) {}

    UINT (*m_pStart)(void*);
    void* m_pArgument;
    DWORD m_nSuspendCount;             // under the wait lock
    DWORD m_nExitCode = STILL_ACTIVE;  // under the wait lock
    DWORD m_nId = 0;                   // under the wait lock
    std::atomic<int> m_nPriority{THREAD_PRIORITY_NORMAL};
    // Set before the thread is launched and not changed afterwards, so the new thread reads it
    // without the lock.
    bool m_bFailFirstWait = false;
};

std::atomic<bool> s_bFailFirstWait{false};
// Stays null in threads not started here; their priority lives in t_nPriority.
thread_local PlatThread* t_pSelf = nullptr;
// The recorded priority of a thread that was not started through _beginthreadex.
thread_local int t_nPriority = THREAD_PRIORITY_NORMAL;

void* ThreadMain(void* parameter) {
    auto* holder = static_cast<std::shared_ptr<PlatThread>*>(parameter);
    // This reference keeps the object alive until the thread ends, even if all others are gone.
    std::shared_ptr<PlatThread> self = std::move(*holder);
    delete holder;
    t_pSelf = self.get();
    {
        std::unique_lock<std::mutex> lock(PlatWaitLock());
        self->m_nId = GetCurrentThreadId();
        // Announced before the suspend wait, because _beginthreadex waits for the id even when the
        // thread starts suspended.
        PlatWaitCondition().notify_all();
        PlatWaitCondition().wait(lock, [&] { return self->m_nSuspendCount == 0; });
    }
    if (self->m_bFailFirstWait) PlatArmWaitFaultForThisThread();
    PlatAdoptThreadWork();
    UINT code = self->m_pStart(self->m_pArgument);
    PlatEndThreadWork();
    {
        std::lock_guard<std::mutex> lock(PlatWaitLock());
        // Stored under the same lock as the signal, so whoever sees the thread signalled under
        // that lock also finds its exit code.
        self->m_nExitCode = code;
        PlatSignalLocked(*self);
    }
    PlatWaitCondition().notify_all();
    t_pSelf = nullptr;
    return nullptr;
}

size_t StackBytes(UINT stackSize) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 gives 8192.
    size_t bytes = (static_cast<size_t>(stackSize) + page - 1) / page * page;
    size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
    return bytes < least ? least : bytes;
}

bool Launch(std::shared_ptr<PlatThread> thread, UINT stackSize) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize) pthread_attr_setstacksize(&attr, StackBytes(stackSize));
    // Read before the pointer is moved away and before the thread exists, so no lock is needed.
    const bool runnable = thread->m_nSuspendCount == 0;
    // pthread_create passes a single raw pointer, and this function may return before the thread
    // reads it, so the reference travels on the heap. ThreadMain frees it on success, this
    // function on failure.
    auto* holder = new std::shared_ptr<PlatThread>(std::move(thread));
    // Counted before the thread can run and taken back if creation fails. A suspended thread is
    // counted by ResumeThread instead.
    if (runnable) PlatCountPendingWork(1);
    pthread_t id;
    int error = pthread_create(&id, &attr, ThreadMain, holder);
    pthread_attr_destroy(&attr);
    if (error == 0) return true;
    if (runnable) PlatCountPendingWork(-1);
    delete holder;
    // pthread_create returns its error without setting errno; it is set last so that the cleanup
    // cannot overwrite it.
    errno = error;
    return false;
}

std::shared_ptr<PlatThread> FindThread(HANDLE handle) {
    std::shared_ptr<PlatThread> thread = PlatFindObject<PlatThread>(handle, PlatObject::KIND_THREAD);
    if (!thread) SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

bool IsKnownPriority(int priority) {
    return priority == THREAD_PRIORITY_BELOW_NORMAL || priority == THREAD_PRIORITY_NORMAL ||
           priority == THREAD_PRIORITY_ABOVE_NORMAL;
}

}  // namespace

uintptr_t _beginthreadex(void* security, UINT stackSize, UINT (*start)(void*), void* argument, UINT initFlags,
                         UINT* threadId) {
    if (security || (initFlags & ~CREATE_SUSPENDED)) {
        PlatUnsupported("_beginthreadex", "security attributes or flags other than CREATE_SUSPENDED");
        errno = EINVAL;
        return 0;
    }
    if (!start) {
        errno = EINVAL;
        return 0;
    }
    auto thread = std::make_shared<PlatThread>(start, argument, (initFlags & CREATE_SUSPENDED) ? 1u : 0u);
    // The exchange makes the request one-shot: a single thread takes it, and it is used up even if
    // the launch fails.
    thread->m_bFailFirstWait = s_bFailFirstWait.exchange(false);
    if (!Launch(thread, stackSize)) return 0;
    if (threadId) {
        std::unique_lock<std::mutex> lock(PlatWaitLock());
        PlatWaitCondition().wait(lock, [&] { return thread->m_nId != 0; });
        *threadId = thread->m_nId;
    }
    return reinterpret_cast<uintptr_t>(PlatRegisterObject(std::move(thread)));
}

DWORD ResumeThread(HANDLE handle) {
    std::shared_ptr<PlatThread> thread = FindThread(handle);
    if (!thread) return 0xFFFFFFFFu;
    DWORD previous;
    {
        std::lock_guard<std::mutex> lock(PlatWaitLock());
        previous = thread->m_nSuspendCount;
        if (previous > 0) --thread->m_nSuspendCount;
    }
    // Only the step from one to zero releases the thread. A count already at zero is left alone
    // and returned as 0.
    if (previous == 1) {
        PlatCountPendingWork(1);
        PlatWaitCondition().notify_all();
        PlatSettleAfterHandOff();
    }
    return previous;
}

void PlatFailFirstWaitOfNextThread() { s_bFailFirstWait.store(true); }

HANDLE GetCurrentThread() { return CURRENT_THREAD; }

BOOL SetThreadPriority(HANDLE handle, int priority) {
    if (!IsKnownPriority(priority)) {
        PlatUnsupported("SetThreadPriority", "priorities other than below normal, normal and above normal");
        return FALSE;
    }
    if (handle == CURRENT_THREAD) {
        if (t_pSelf)
            t_pSelf->m_nPriority.store(priority);
        else
            t_nPriority = priority;
        return TRUE;
    }
    std::shared_ptr<PlatThread> thread = FindThread(handle);
    if (!thread) return FALSE;
    thread->m_nPriority.store(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    if (handle == CURRENT_THREAD) return t_pSelf ? t_pSelf->m_nPriority.load() : t_nPriority;
    std::shared_ptr<PlatThread> thread = FindThread(handle);
    return thread ? thread->m_nPriority.load() : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    std::shared_ptr<PlatThread> thread = FindThread(handle);
    if (!thread || !exitCode) {
        // For a bad handle FindThread has already set the error, so only a null exitCode needs one
        // here.
        if (thread) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread that has not finished yields STILL_ACTIVE, and the call still succeeds.
    std::lock_guard<std::mutex> lock(PlatWaitLock());
    *exitCode = thread->m_nExitCode;
    return TRUE;
}
