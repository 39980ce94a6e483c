/*
 * Keeps one worker thread that sleeps between runs. Run sets the running flag, resets the finish
 * event and sets the start event; the loop in Start then wakes, calls Execute, clears the flag,
 * calls OnExit and signals the finish event that WaitForFinish waits on. The destructor sets the
 * exit event, joins the thread and only then closes the handles.
 */
#include "ccore/cthread.h"

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cscopedlock.h"
#include "win32/winevent.h"
#include "win32/winthread.h"
#include "win32/winthreadapi.h"
#include "win32/wintime.h"

namespace {

// The system priority for a constructor priority; false for "leave the default".
bool SystemPriority(int priority, int* system) {
    switch (priority) {
        case cThread::PRIORITY_BELOW_NORMAL:
            *system = THREAD_PRIORITY_BELOW_NORMAL;
            return true;
        case cThread::PRIORITY_NORMAL:
            *system = THREAD_PRIORITY_NORMAL;
            return true;
        case cThread::PRIORITY_ABOVE_NORMAL:
            *system = THREAD_PRIORITY_ABOVE_NORMAL;
            return true;
        default:
            return false;
    }
}

}  // namespace

cThread::cThread(int priority, int nStackSize, void*, uint32_t flags) : m_nFlags(flags) {
    cASSERT(nStackSize >= 0);
    UINT stack = nStackSize > 0 ? static_cast<UINT>(nStackSize) : 0;
    // Suspended until the events exist, because Start waits on them first; the priority is also
    // set before the worker runs.
    m_hThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, stack, &cThread::Start, this, CREATE_SUSPENDED, nullptr));
    if (!m_hThread) cLogError("cThread: the thread could not be created");
    int system;
    if (m_hThread && SystemPriority(priority, &system)) SetThreadPriority(m_hThread, system);
    m_hStartEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_hExitEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Manual reset and set from the start: it releases all waiters together, and WaitForFinish
    // returns at once before the first Run.
    m_hFinishEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    cASSERT(m_hStartEvent != NULL);
    cASSERT(m_hExitEvent != NULL);
    cASSERT(m_hFinishEvent != NULL);
    if (m_hThread) ResumeThread(m_hThread);
}

cThread::~cThread() {
    if (m_hExitEvent) SetEvent(m_hExitEvent);
    if (m_hThread) {
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
    }
    for (HANDLE event : {m_hStartEvent, m_hExitEvent, m_hFinishEvent})
        if (event) CloseHandle(event);
}

void cThread::WaitForFinish() {
    if (m_hFinishEvent) WaitForSingleObject(m_hFinishEvent, INFINITE);
}

void cThread::OnExit() {}

void cThread::Run() {
    // clang-format off
    cASSERT(!IsRunning( ));
    // clang-format on
    cScopedLock lock(&m_stateLock);
    m_nFlags.fetch_or(THREAD_FLAG_RUNNING);
    if (m_hFinishEvent) ResetEvent(m_hFinishEvent);
    if (m_hStartEvent) SetEvent(m_hStartEvent);
}

UINT cThread::Start(void* parameter) {
    cThread* thread = static_cast<cThread*>(parameter);
    for (;;) {
        HANDLE events[2] = {thread->m_hStartEvent, thread->m_hExitEvent};
        DWORD result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0) {
            thread->Execute();
            thread->m_nFlags.fetch_and(~THREAD_FLAG_RUNNING);
            thread->OnExit();
            cScopedLock lock(&thread->m_stateLock);
            // With the flag cleared before OnExit, a Run made since then may have set it again and
            // reset the event. Checking under the lock keeps this run from releasing those who
            // wait for the next.
            if (!thread->IsRunning()) SetEvent(thread->m_hFinishEvent);  // else another run was asked for
        } else if (result == WAIT_OBJECT_0 + 1) {
            return 0;
        } else {
            cASSERTFALSE("cThread::Start WaitForMultipleObjects( ) failed. ");
            return static_cast<UINT>(-1);
        }
    }
}

// The first call fixes the id, so it must come from the primary thread; GetPrimaryThreadId keeps
// its own copy under the same rule.
bool cThread::InPrimary() {
    static const uint32_t s_nPrimary = ::GetCurrentThreadId();
    return ::GetCurrentThreadId() == s_nPrimary;
}

uint32_t cThread::GetPrimaryThreadId() {
    static const uint32_t s_nPrimaryThreadId = ::GetCurrentThreadId();
    return s_nPrimaryThreadId;
}

uint32_t cThread::GetCurrentThreadId() { return ::GetCurrentThreadId(); }

void cThread::Yield() {
    HANDLE self = GetCurrentThread();
    int priority = GetThreadPriority(self);
    // Lowered only around Sleep(0), so that ready threads of normal priority can run as well; the
    // old priority is restored afterwards.
    SetThreadPriority(self, THREAD_PRIORITY_BELOW_NORMAL);
    Sleep(0);
    SetThreadPriority(self, priority);
}
