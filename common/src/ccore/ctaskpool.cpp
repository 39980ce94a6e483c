/*
 * Runs queued functions on a fixed set of worker threads, with a task held back, if asked, until
 * another has finished. AddTask files a record under its id and either queues it or hangs it on
 * the task it waits for; RunOneTask takes a queued record, calls its function, then queues its
 * dependents and frees it. A worker stops once the queue is empty, and WakeWorker starts an idle
 * one again. m_taskLock guards records, id map and queue, m_idleLock the idle list; where both are
 * held, m_taskLock is taken first.
 */
#include "ccore/ctaskpool.h"

#include <new>

#include "ccore/cexittrace.h"
#include "ccore/cscopedlock.h"

namespace {
// The id after id: the unsigned successor (so 0x7FFFFFFF is followed by the negative ids), skipping 0.
int NextTaskId(int id) {
    // Unsigned arithmetic wraps where int overflow would be undefined: id -1 is 0xFFFFFFFF, whose
    // successor 0 becomes 1.
    uint32_t next = static_cast<uint32_t>(id) + 1u;
    return static_cast<int>(next == 0 ? 1u : next);
}
struct cGlobalTaskPool {
    ~cGlobalTaskPool() { cExitTraceNote("task pool"); }
    cTaskPool m_pool;
};

}  // namespace

cTaskPool* cTaskPool::GetGlobal() {
    static cGlobalTaskPool s_global;
    return &s_global.m_pool;
}

cTaskPool::cTaskThread::cTaskThread(cTaskPool* pool)
    : cThread(PRIORITY_NORMAL, 0, nullptr, 0), m_pPool(pool), m_pNextIdle(nullptr) {}

cTaskPool::cTaskThread::~cTaskThread() { WaitForFinish(); }

void cTaskPool::cTaskThread::Execute() {
    while (!m_pPool->m_bStopping.load() && m_pPool->RunOneTask(true)) {
    }
}

void cTaskPool::cTaskThread::OnExit() {
    m_pPool->PutIdle(this);
    // A task added after the queue was found empty and before this worker was idle found no
    // worker to wake: look once more.
    bool waiting;
    {
        cScopedLock lock(&m_pPool->m_taskLock);
        waiting = !m_pPool->m_readyQueue.IsEmpty();
    }
    if (waiting) m_pPool->WakeWorker();
}

cTaskPool::cTaskPool() : m_nNextId(1), m_pIdleList(nullptr), m_bStopping(false) {
    for (int i = 0; i < NUM_WORKERS; ++i) new (Worker(i)) cTaskThread(this);
    for (int i = NUM_WORKERS - 1; i >= 0; --i) PutIdle(Worker(i));
}

cTaskPool::~cTaskPool() {
    {
        cScopedLock lock(&m_idleLock);
        // Set under m_idleLock, so WakeWorker has either started its worker already or sees the
        // flag and starts none. No new run can begin once the destructors below wait.
        m_bStopping.store(true);
    }
    for (int i = 0; i < NUM_WORKERS; ++i) Worker(i)->~cTaskThread();
    m_idMap.Clear();
    // Records still in use are reported by the task allocator as it goes.
}

cTaskPool::cTaskThread* cTaskPool::Worker(int index) {
    return std::launder(reinterpret_cast<cTaskThread*>(m_aWorkers)) + index;
}

void cTaskPool::PutIdle(cTaskThread* worker) {
    cScopedLock lock(&m_idleLock);
    worker->m_pNextIdle = m_pIdleList;
    m_pIdleList = worker;
}

void cTaskPool::WakeWorker() {
    cScopedLock lock(&m_idleLock);
    cTaskThread* worker = m_pIdleList;
    if (!worker || m_bStopping.load()) return;
    m_pIdleList = worker->m_pNextIdle;
    worker->Run();
}

void cTaskPool::Ready(cTask* task) {
    m_readyQueue.Push({task});
    WakeWorker();
}

int cTaskPool::AddTask(cTaskFunc function, uint32_t argument1, uint32_t argument2, int priority,
                       int waitFor) {
    m_taskLock.Enter();
    // With the allocator full the caller runs queued tasks itself to free a record, so AddTask may
    // call other tasks' functions before it returns. The lock is dropped first because RunOneTask
    // takes it.
    while (m_taskAllocator.GetNumAllocations() == m_taskAllocator.GetMaxItems()) {
        m_taskLock.Leave();
        if (!RunOneTask(false)) cThread::Yield();  // every record is running or waiting
        m_taskLock.Enter();
    }
    // After a wrap an id may still name a live task: it is skipped, so an id names one task.
    int id = m_nNextId;
    while (m_idMap.Find(cIdEntry{id, nullptr}).IsValid()) id = NextTaskId(id);
    m_nNextId = NextTaskId(id);
    cTask* task =
        new (m_taskAllocator.Alloc()) cTask{id, function, argument1, argument2, priority, nullptr, nullptr};
    m_idMap.Insert(cIdEntry{id, task});
    // Waiting on an id that has left the map counts as already met: the task goes straight to the
    // queue.
    cIdMap::cIterator waited =
        waitFor != 0 && waitFor != id ? m_idMap.Find(cIdEntry{waitFor, nullptr}) : cIdMap::cIterator();
    if (waited.IsValid()) {
        task->m_pNextDependent = waited->m_pTask->m_pFirstDependent;
        waited->m_pTask->m_pFirstDependent = task;
        m_taskLock.Leave();
        return id;
    }
    m_readyQueue.Push({task});
    m_taskLock.Leave();
    WakeWorker();
    return id;
}

bool cTaskPool::RunOneTask(bool highestFirst) {
    cTask* task;
    {
        cScopedLock lock(&m_taskLock);
        if (m_readyQueue.IsEmpty()) return false;
        cReadyTask top;
        if (highestFirst)
            m_readyQueue.Pop(top);
        else
            top = m_readyQueue.PopLast();
        task = top.m_pTask;
    }
    // Called without the lock, so the function may add tasks. Its own id stays in the map
    // meanwhile, and a task added to wait on it is hung on this record and released below.
    task->m_pFunction(this, task->m_nId, task->m_nArgument1, task->m_nArgument2);
    cScopedLock lock(&m_taskLock);
    // Holding m_taskLock through the walk keeps a released dependent from being run and freed
    // before its m_pNextDependent is read.
    for (cTask* dependent = task->m_pFirstDependent; dependent; dependent = dependent->m_pNextDependent)
        Ready(dependent);
    m_idMap.Erase(cIdEntry{task->m_nId, task});
    task->~cTask();
    m_taskAllocator.Free(task);
    return true;
}

void cTaskPool::WaitForAll() {
    while (GetTaskCount() > 0) {
        while (RunOneTask(true)) {
        }
        cThread::Yield();
    }
}

int cTaskPool::GetTaskCount() {
    cScopedLock lock(&m_taskLock);
    return m_idMap.GetSize();
}

void cTaskPool::SetNextId(int id) {
    cScopedLock lock(&m_taskLock);
    m_nNextId = id == 0 ? 1 : id;
}
