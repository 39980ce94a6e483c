/*
 * Drives a cTaskPool and its worker through ids, dependencies, priorities, a full table and
 * destruction. Task functions receive only the pool, an id and two numbers, so they report through
 * s_pRecord, which the fixture points at its own record for one test. In several tests HoldWorker
 * blocks the worker on the release event, the test adds tasks that only the caller could run
 * meanwhile, then sets the event and lets the pool drain.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>
#include <vector>

#include "ccore/ctaskpool.h"
#include "common/logcapture.h"
#include "win32/windows.h"

namespace {

// What the tasks of one test did: the order they ran in and the threads they ran on.
struct cRecord {
    std::mutex mutex;
    std::vector<uint32_t> order;
    std::vector<uint32_t> threads;
    // Both events are manual-reset and start unset. Once set they stay set, so a second HoldWorker
    // in the same test would return without waiting for its own task.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~cRecord() {
        CloseHandle(release);
        CloseHandle(started);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return order.size();
    }
};
cRecord* s_pRecord = nullptr;

int Note(cTaskPool*, int, uint32_t tag, uint32_t) {
    // The worker and a helping caller can both run tasks. Filling both lists under one lock keeps
    // their indices paired: threads[i] ran order[i].
    std::lock_guard<std::mutex> lock(s_pRecord->mutex);
    s_pRecord->order.push_back(tag);
    s_pRecord->threads.push_back(cThread::GetCurrentThreadId());
    return 0;
}

// Holds its thread until the record's release event is set.
int Hold(cTaskPool* pool, int id, uint32_t tag, uint32_t b) {
    SetEvent(s_pRecord->started);
    WaitForSingleObject(s_pRecord->release, INFINITE);
    return Note(pool, id, tag, b);
}

class TaskPool : public ::testing::Test {
protected:
    void SetUp() override { s_pRecord = &m_record; }
    void TearDown() override { s_pRecord = nullptr; }
    // Waits, without helping, until the pool is empty; false after the time-out.
    static bool Drained(cTaskPool& pool, int seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // Only polls the count and runs nothing itself, so whatever gets done was run by the
        // pool's worker. WaitForAll would not prove that.
        while (pool.GetTaskCount() > 0)
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    }
    // Starts a Hold task and returns once it runs on the worker.
    int HoldWorker(cTaskPool& pool, uint32_t tag) {
        int id = pool.AddTask(Hold, tag, 0, 0, 0);
        WaitForSingleObject(m_record.started, INFINITE);
        return id;
    }
    cRecord m_record;
};

TEST_F(TaskPool, IdsStartAtOneAndWrapThroughTheNegativesSkippingZero) {
    cTaskPool pool;
    EXPECT_EQ(pool.AddTask(Note, 0, 0, 0, 0), 1);
    EXPECT_EQ(pool.AddTask(Note, 0, 0, 0, 0), 2);
    // Moves the counter near its ends: after INT_MAX comes INT_MIN, and after -1 comes 1, because
    // 0 as AddTask's last argument means there is no task to wait for.
    pool.SetNextId(INT_MAX);
    EXPECT_EQ(pool.AddTask(Note, 0, 0, 0, 0), INT_MAX);
    EXPECT_EQ(pool.AddTask(Note, 0, 0, 0, 0), INT_MIN);
    pool.WaitForAll();
    pool.SetNextId(-1);
    EXPECT_EQ(pool.AddTask(Note, 0, 0, 0, 0), -1);
    EXPECT_EQ(pool.AddTask(Note, 0, 0, 0, 0), 1);
    pool.WaitForAll();
    EXPECT_EQ(m_record.Count(), 6u);
}

TEST_F(TaskPool, AWrappedIdStillLiveIsSkipped) {
    cTaskPool pool;
    int held = HoldWorker(pool, 1);
    ASSERT_EQ(held, 1);
    // Past -1 the candidates are 0, which is no id, and 1, which the held task still owns, so the
    // second task below gets 2.
    pool.SetNextId(-1);
    EXPECT_EQ(pool.AddTask(Note, 2, 0, 0, 0), -1);
    EXPECT_EQ(pool.AddTask(Note, 3, 0, 0, held), 2);  // 1 is still running
    SetEvent(m_record.release);
    pool.WaitForAll();
    EXPECT_EQ(m_record.Count(), 3u);
    EXPECT_EQ(pool.GetTaskCount(), 0);
}

TEST_F(TaskPool, TaskWaitingForARunningTaskIsQueuedWhenItFinishes) {
    cTaskPool pool;
    int first = HoldWorker(pool, 1);
    pool.AddTask(Note, 2, 0, 0, first);
    EXPECT_FALSE(pool.RunOneTask(true));  // the waiting task is not ready
    SetEvent(m_record.release);
    ASSERT_TRUE(Drained(pool));  // a worker was woken for it: nobody else helped
    EXPECT_EQ(m_record.order, (std::vector<uint32_t>{1, 2}));
    EXPECT_NE(m_record.threads[1], cThread::GetCurrentThreadId());
}

TEST_F(TaskPool, WaitingForAFinishedOrUnknownIdRunsAtOnce) {
    cTaskPool pool;
    int first = pool.AddTask(Note, 1, 0, 0, 0);
    pool.WaitForAll();
    pool.AddTask(Note, 2, 0, 0, first);
    // An id that names no live task counts as finished. If it were waited for, the task would
    // never leave the table and Drained would time out.
    pool.AddTask(Note, 3, 0, 0, 12345);
    ASSERT_TRUE(Drained(pool));
    EXPECT_EQ(m_record.Count(), 3u);
}

TEST_F(TaskPool, FullTableRunsAQueuedTaskOnTheCaller) {
    cTaskPool pool;
    HoldWorker(pool, 0);
    for (uint32_t i = 1; i < cTaskPool::MAX_TASKS; ++i) pool.AddTask(Note, i, 0, 0, 0);
    EXPECT_EQ(pool.GetTaskCount(), cTaskPool::MAX_TASKS);
    EXPECT_EQ(m_record.Count(), 0u);
    cLogCapture log;
    pool.AddTask(Note, 100, 0, 0, 0);
    ASSERT_EQ(m_record.Count(), 1u);
    EXPECT_EQ(m_record.threads[0], cThread::GetCurrentThreadId());
    EXPECT_EQ(pool.GetTaskCount(), cTaskPool::MAX_TASKS);
    EXPECT_TRUE(log.Assertions().empty());  // the full table is waited out, not reported
    SetEvent(m_record.release);
    pool.WaitForAll();
    // The table's 100 tasks and the extra one. The number is written out, so it must change with
    // MAX_TASKS.
    EXPECT_EQ(m_record.Count(), 101u);
}

TEST_F(TaskPool, HighestPriorityRunsFirst) {
    cTaskPool pool;
    HoldWorker(pool, 0);
    // The tag is priority + 10, so -2 becomes 8. Both fives give 15, which leaves the order
    // between equal priorities unchecked.
    for (int priority : {1, 5, 3, 5, -2})
        pool.AddTask(Note, static_cast<uint32_t>(priority + 10), 0, priority, 0);
    while (pool.RunOneTask(true)) {
    }
    EXPECT_EQ(m_record.order, (std::vector<uint32_t>{15, 15, 13, 11, 8}));
    SetEvent(m_record.release);
    pool.WaitForAll();
}

TEST_F(TaskPool, WaitForAllOnAnEmptyPoolReturns) {
    cTaskPool pool;
    pool.WaitForAll();
    EXPECT_EQ(pool.GetTaskCount(), 0);
    EXPECT_FALSE(pool.RunOneTask(false));
}

TEST_F(TaskPool, DependentChainsRunInOrderWhileTheCallerHelps) {
    cTaskPool pool;
    int previous = 0;
    for (uint32_t i = 0; i < 50; ++i) previous = pool.AddTask(Note, i, 0, 0, previous);
    pool.WaitForAll();
    ASSERT_EQ(m_record.Count(), 50u);
    for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(m_record.order[i], i);
}

TEST_F(TaskPool, TasksAddedAsTheWorkerGoesIdleAreNotStranded) {
    cTaskPool pool;
    for (int i = 0; i < 3000; ++i) {
        pool.AddTask(Note, 0, 0, 0, 0);
        // Draining after each add places the next one close to the moment the worker goes to
        // sleep. A lost wake-up keeps the count above 0 and fails here after 5 seconds.
        ASSERT_TRUE(Drained(pool, 5)) << "task " << i << " stranded";
    }
}

TEST_F(TaskPool, DestroyingWithTasksLeftReportsThem) {
    cLogCapture log;
    // Declared outside the block because the pool's destructor waits for the held task, which ends
    // only when this thread sets the event; the join comes after that.
    std::thread releaser;
    {
        cTaskPool pool;
        int held = HoldWorker(pool, 0);
        pool.AddTask(Note, 1, 0, 0, held);
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            SetEvent(m_record.release);
        });
    }  // the held task finishes; its dependent is left
    releaser.join();
    EXPECT_EQ(m_record.order, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(log.Asserted("m_nAllocations == 0"));
}

}  // namespace
