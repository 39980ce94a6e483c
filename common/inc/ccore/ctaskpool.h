#pragma once
// A pool of worker threads that runs queued tasks by priority, a task possibly waiting for another.
// Task records, the id map and the ready queue are fixed tables of 100: nothing is allocated.
// Lock order: the task lock before the idle-list lock; task functions run with no lock held.

#include <atomic>
#include <cstdint>

#include "ccore/ccriticalsection.h"
#include "ccore/cembeddedfixedsizeallocator.h"
#include "ccore/cpriorityqueue.h"
#include "ccore/csortedset.h"
#include "ccore/cthread.h"

class cTaskPool {
public:
    static constexpr int MAX_TASKS = 100;
    static constexpr int NUM_WORKERS = 1;

    // A task's work: the pool, the task's id and the two arguments; the result is not used.
    using cTaskFunc = int (*)(cTaskPool* pool, int id, uint32_t argument1, uint32_t argument2);

    // Empty tables, next id 1, every worker started and idle.
    cTaskPool();
    // Ends the workers (each after its current task), then reports tasks left ("m_nAllocations == 0").
    ~cTaskPool();
    cTaskPool(const cTaskPool&) = delete;
    cTaskPool& operator=(const cTaskPool&) = delete;

    // The program's pool, with its one worker: made on the first request (start-up makes it) and
    // destroyed at exit. No subsystem queues tasks on it.
    static cTaskPool* GetGlobal();

    // Queues a task and returns its id (never 0). With waitFor the id of a task still queued,
    // waiting or running, the new task is queued only when that one has run. When all records are
    // in use, tasks run on the caller until one is free: it never fails.
    int AddTask(cTaskFunc function, uint32_t argument1, uint32_t argument2, int priority, int waitFor);
    // Runs one ready task on the calling thread: the highest priority, or any when highestFirst is
    // false. False when none was ready.
    bool RunOneTask(bool highestFirst);
    // Runs tasks on the calling thread and waits until no task is left.
    void WaitForAll();

    // Tasks queued, waiting or running.
    int GetTaskCount();
    // Test hook: the id the next task gets (0 is skipped as always).
    void SetNextId(int id);

private:
    struct cTask {
        int m_nId;
        cTaskFunc m_pFunction;
        uint32_t m_nArgument1;
        uint32_t m_nArgument2;
        int m_nPriority;
        cTask* m_pFirstDependent;
        cTask* m_pNextDependent;
    };
    // Ready-queue entry: ordered by priority, highest on top.
    struct cReadyTask {
        cTask* m_pTask = nullptr;
        bool operator<(const cReadyTask& other) const {
            return m_pTask->m_nPriority < other.m_pTask->m_nPriority;
        }
    };
    // Id-map entry: ordered by id.
    struct cIdEntry {
        int m_nId;
        cTask* m_pTask;
        bool operator<(const cIdEntry& other) const { return m_nId < other.m_nId; }
    };
    using cIdMap = cSortedSet<cIdEntry, cEmbeddedFixedSizeAllocator<cSortedSetNode<cIdEntry>, MAX_TASKS>>;

    class cTaskThread : public cThread {
    public:
        cTaskThread(cTaskPool* pool);
        ~cTaskThread() override;
        void Execute() override;
        void OnExit() override;

        cTaskPool* m_pPool;
        cTaskThread* m_pNextIdle;
    };

    void WakeWorker();
    void Ready(cTask* task);
    void PutIdle(cTaskThread* worker);
    cTaskThread* Worker(int index);

    // The locks are made first and go last, after the workers whose OnExit takes the idle-list lock.
    cCriticalSection m_idleLock;
    cCriticalSection m_taskLock;
    cEmbeddedFixedSizeAllocator<cTask, MAX_TASKS> m_taskAllocator;
    cIdMap m_idMap;
    cPriorityQueue<cReadyTask, MAX_TASKS> m_readyQueue;
    int m_nNextId;
    alignas(cTaskThread) unsigned char m_aWorkers[NUM_WORKERS * sizeof(cTaskThread)];
    cTaskThread* m_pIdleList;
    // Set by the destructor under the idle-list lock: no worker is woken, and a running worker
    // stops after its current task, leaving the rest queued.
    std::atomic<bool> m_bStopping;
};
