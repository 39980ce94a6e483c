#pragma once
// Threads of the core. A cThread sleeps until Run tells it to run Execute once, reports the end of
// the run through its finish event, and sleeps again until it is destroyed. The primary thread is
// the one that runs static initialisation and then the program's entry; the pump, file operations
// and the world check that they run on it.

#include <atomic>
#include <cstdint>

#include "ccore/ccriticalsection.h"
#include "win32/wintypes.h"

class cThread {
public:
    // Flag bit set while a run is in progress; the other flag bits are the owner's.
    static constexpr uint32_t THREAD_FLAG_RUNNING = 0x1000;
    // Priorities given to the constructor; other values leave the system's default.
    static constexpr int PRIORITY_BELOW_NORMAL = 0;
    static constexpr int PRIORITY_NORMAL = 1;
    static constexpr int PRIORITY_ABOVE_NORMAL = 2;

    // Starts the thread waiting for its first Run; stack size 0 for the default; unused is not read.
    cThread(int priority, int nStackSize, void* unused, uint32_t flags);
    // Blocks until no run is in progress or asked for, and the last run's OnExit has returned.
    virtual void WaitForFinish();
    // The work of one run, on the thread.
    virtual void Execute() = 0;
    // Called on the thread after each run, once IsRunning is already false; empty here.
    virtual void OnExit();
    // Ends the thread, finishing a run in progress first. A derived class whose run uses its own
    // members calls WaitForFinish in its own destructor, before they go.
    virtual ~cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    // Starts one run; on a running thread asserts "!IsRunning( )" and runs again after this one.
    void Run();
    // True from Run until the run's Execute has returned.
    bool IsRunning() const { return (m_nFlags.load() & THREAD_FLAG_RUNNING) != 0; }
    // The flags given to the constructor, with THREAD_FLAG_RUNNING while running.
    uint32_t GetFlags() const { return m_nFlags.load(); }
    // The system thread handle (waitable; signalled once the thread has ended).
    HANDLE GetThreadHandle() const { return m_hThread; }

    // The thread routine: runs on each start signal until the exit signal; 0, or -1 when a wait failed.
    static UINT Start(void* thread);
    // True on the primary thread: the first thread that asked, which is the one running start-up.
    static bool InPrimary();
    // The id of the thread that ran start-up (kept apart from InPrimary's: the first that asked).
    static uint32_t GetPrimaryThreadId();
    // The calling thread's system id.
    static uint32_t GetCurrentThreadId();
    // Gives up the rest of the time slice at below-normal priority, then restores the priority.
    static void Yield();

private:
    HANDLE m_hThread;
    std::atomic<uint32_t> m_nFlags;
    HANDLE m_hStartEvent;
    HANDLE m_hExitEvent;
    HANDLE m_hFinishEvent;
    // Orders Run against the end of a run, so that the finish event is never left signalled while
    // a run is asked for.
    cCriticalSection m_stateLock;
};
