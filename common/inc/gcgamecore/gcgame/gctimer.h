#pragma once
// A named timer of a map or region: counts game time up to a duration and raises script events when
// it starts, on every frame it runs, when it stops and when it passes its duration. Only timers in
// the one static active list (at most MAX_ACTIVE_TIMERS) are advanced, once per map frame, so idle
// timers cost nothing. Events are raised with the timer as initiator and times in seconds in
// Param1 and Param2.
//
// Type "gcTimer", "Timer", id 221, parent cObject, folder "Timers", extension "tim", flags 4 (kept
// inside its map's or region's file); its group gcTimerGroup (id 222). The record is a version-1
// block (1 only): the cObject part, the flag word (i32), the duration (u32 ticks) and the four
// events' records. The elapsed time is not stored. Main thread only; scripts may start and stop
// any timer while UpdateActive runs.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcscript/gcevent.h"

class cMemPool;

class gcTimer : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Timers";
    static constexpr const char* TYPE_EXTENSION = "tim";
    static constexpr uint32_t TYPE_FLAGS = 4;

    // m_nFlags.
    static constexpr uint32_t TMF_RUNNING = 1;
    static constexpr uint32_t TMF_REPEAT = 2;     // completion restarts at 0 and keeps running
    static constexpr uint32_t TMF_AUTOSTART = 4;  // started with reset when its region enters
    static constexpr uint32_t TMF_IN_ACTIVELIST = 8;
    // The bits that only the timer's own calls set; records and copies never carry them.
    static constexpr uint32_t RUNTIME_FLAGS = TMF_RUNNING | TMF_IN_ACTIVELIST;

    static constexpr int MAX_ACTIVE_TIMERS = 200;

    static cType* Type();

    explicit gcTimer(cBase* owner = nullptr);
    // A timer still listed leaves the list, so no later pass calls through it.
    ~gcTimer() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only. The run-time bits TMF_RUNNING and TMF_IN_ACTIVELIST of a stored flag word are
    // cleared: a timer that was just read is idle and unlisted.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, then the four events.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // From a gcTimer: the cObject part, the events, the flags but the run-time bits, the elapsed
    // time and the duration.
    void CopyFrom(const cBase* source) override;
    gcTimer& operator=(const gcTimer& other);

    // Starts (bReset: from 0) or stops the timer. Starting lists it first; with the list full it
    // warns "Active list full, unable to activate timer [%s]" and stays idle. Starting a running
    // timer raises nothing; stopping an idle one does nothing.
    void Activate(bool bStart, bool bReset);
    // Advances every running listed timer, timers started during the pass included, then compacts.
    static void UpdateActive(cTime dt);
    // Advances this timer: OnUpdated while the elapsed time is at most the duration, else
    // completion (OnStopped unless repeating, then OnCompleted). A zero step does nothing.
    void Update(cTime dt);
    // Drops the entries of timers that are not running.
    static void CompactActiveList();
    // Drops entry index (the last entry takes its place) and clears the timer's list bit.
    static void RemoveFromActiveList(int index);
    // Stops every listed timer whose storage lies in the pool, then compacts.
    static void StopTimersInPool(cMemPool* pool);

    bool IsRunning() const { return (m_nFlags & TMF_RUNNING) != 0; }
    bool IsAutoStart() const { return (m_nFlags & TMF_AUTOSTART) != 0; }
    bool HasFlags(uint32_t mask) const { return (m_nFlags & mask) != 0; }
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    cTime GetElapsed() const { return m_Elapsed; }
    void SetElapsed(cTime elapsed) { m_Elapsed = elapsed; }
    cTime GetDuration() const { return m_Duration; }
    void SetDuration(cTime duration) { m_Duration = duration; }

    static int GetNumActiveTimers() { return s_nNumActiveTimers; }
    static gcTimer* GetActiveTimer(int index) { return s_ActiveTimers[index]; }

private:
    // Ahead of the events: the pass reads them beside "OnUpdated"'s list, not three lines apart.
    uint32_t m_nFlags = 0;
    cTime m_Elapsed;
    cTime m_Duration;

public:
    gcEvent OnUpdated{this, "OnUpdated"};
    gcEvent OnStarted{this, "OnStarted"};
    gcEvent OnStopped{this, "OnStopped"};
    gcEvent OnCompleted{this, "OnCompleted"};

private:
    // Raises the event with the timer as initiator and the two times in seconds.
    void Raise(gcEvent& event, float param1, float param2);
    // Update's body, inline in the pass.
    void Step(cTime dt);
    // Past the duration: back to 0 for a repeating timer, else stopped; then "OnCompleted".
    void Complete();

    static inline gcTimer* s_ActiveTimers[MAX_ACTIVE_TIMERS] = {};
    static inline int s_nNumActiveTimers = 0;
    // Some listed timer stopped since the last compaction.
    static inline bool s_bHasStopped = false;
};

cGROUP_CLASS(gcTimerGroup, gcTimer, 222);
