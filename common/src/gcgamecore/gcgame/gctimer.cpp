#include "gcgamecore/gcgame/gctimer.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_TYPE(gcTimer, "Timer", 221, cObject);
cCLASS_STARTUP(gcTimerGroup);

gcTimer::gcTimer(cBase* owner) : cObject(owner) {}

gcTimer::~gcTimer() {
    if (!(m_nFlags & TMF_IN_ACTIVELIST)) return;
    for (int i = 0; i < s_nNumActiveTimers; ++i) {
        if (s_ActiveTimers[i] != this) continue;
        RemoveFromActiveList(i);
        break;
    }
}

#if !defined(KG_FINAL)
void gcTimer::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block << static_cast<int32_t>(m_nFlags) << static_cast<uint32_t>(m_Duration.GetTicks());
    block << OnStarted << OnUpdated << OnStopped << OnCompleted;
    block.End();
}
#endif

bool gcTimer::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool);
    if (ok) {
        int32_t flags = 0;
        uint32_t duration = 0;
        block >> flags >> duration;
        // The run-time bits say whether this object runs and has a list entry: a stored word
        // does not decide them (a freshly read timer is idle and unlisted).
        m_nFlags = (static_cast<uint32_t>(flags) & ~RUNTIME_FLAGS) | (m_nFlags & RUNTIME_FLAGS);
        m_Duration = cTime(static_cast<int32_t>(duration));
        block >> OnStarted >> OnUpdated >> OnStopped >> OnCompleted;
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

bool gcTimer::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                      uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Child(&OnStarted);
    visit.Child(&OnUpdated);
    visit.Child(&OnStopped);
    visit.Child(&OnCompleted);
    return result;
}

void gcTimer::CopyFrom(const cBase* source) {
    const gcTimer* timer = DynamicCast<gcTimer>(source);
    if (timer && timer != this) *this = *timer;
}

gcTimer& gcTimer::operator=(const gcTimer& other) {
    cObject::operator=(other);
    OnStarted.CopyFrom(&other.OnStarted);
    OnUpdated.CopyFrom(&other.OnUpdated);
    OnStopped.CopyFrom(&other.OnStopped);
    OnCompleted.CopyFrom(&other.OnCompleted);
    // The run-time bits stay this object's own: they describe its list entry, not the source's.
    m_nFlags = (other.m_nFlags & ~RUNTIME_FLAGS) | (m_nFlags & RUNTIME_FLAGS);
    m_Elapsed = other.m_Elapsed;
    m_Duration = other.m_Duration;
    return *this;
}

void gcTimer::Raise(gcEvent& event, float param1, float param2) {
    // Every running timer raises at each step: most have no script, so skip building the frame.
    if (event.IsEmpty()) return;
    gcEventParams params(this);
    gcScriptFrame frame(param1, param2);
    event.Raise(params, frame);
}

void gcTimer::Activate(bool bStart, bool bReset) {
    if (!bStart) {
        if (!(m_nFlags & TMF_RUNNING)) return;
        Raise(OnStopped, 0.0f, 0.0f);
        // The entry stays until the pass's compaction.
        m_nFlags &= ~TMF_RUNNING;
        if (m_nFlags & TMF_IN_ACTIVELIST) s_bHasStopped = true;
        return;
    }
    if (bReset) m_Elapsed = cTime(0);
    if (!(m_nFlags & TMF_IN_ACTIVELIST)) {
        if (s_nNumActiveTimers >= MAX_ACTIVE_TIMERS) {
            cLogWarning("Active list full, unable to activate timer [%s]", GetName());
            return;
        }
        s_ActiveTimers[s_nNumActiveTimers++] = this;
        m_nFlags |= TMF_IN_ACTIVELIST;
    }
    if (m_nFlags & TMF_RUNNING) return;
    // Set before the script runs, which may stop the timer again.
    m_nFlags |= TMF_RUNNING;
    Raise(OnStarted, m_Elapsed.GetSeconds(), m_Duration.GetSeconds());
}

// The pass's own step, which the loop takes inline: most steps only advance the time, and raising
// or completing is out of line.
inline void gcTimer::Step(cTime dt) {
    if (dt.GetTicks() == 0) return;
    m_Elapsed += dt.GetTicks();
    if (m_Elapsed.GetTicks() > m_Duration.GetTicks())
        Complete();
    else if (!OnUpdated.IsEmpty())
        Raise(OnUpdated, m_Elapsed.GetSeconds(), m_Duration.GetSeconds());
}

void gcTimer::UpdateActive(cTime dt) {
    // The count is read at every step: timers that scripts start during the pass run in it.
    for (int i = 0; i < s_nNumActiveTimers; ++i) {
        gcTimer* timer = s_ActiveTimers[i];
        if (timer->m_nFlags & TMF_RUNNING) timer->Step(dt);
        // A flag word set by hand may have stopped it too.
        if (!(timer->m_nFlags & TMF_RUNNING)) s_bHasStopped = true;
    }
    // Most passes stop nothing: the compaction's second walk is only needed when one did.
    if (s_bHasStopped) CompactActiveList();
}

void gcTimer::Update(cTime dt) { Step(dt); }

void gcTimer::Complete() {
    if (m_nFlags & TMF_REPEAT)
        m_Elapsed = cTime(0);
    else
        Activate(false, false);
    Raise(OnCompleted, 0.0f, m_Duration.GetSeconds());
}

void gcTimer::CompactActiveList() {
    for (int i = 0; i < s_nNumActiveTimers;) {
        if (s_ActiveTimers[i]->m_nFlags & TMF_RUNNING)
            ++i;
        else
            RemoveFromActiveList(i);
    }
    s_bHasStopped = false;
}

void gcTimer::RemoveFromActiveList(int index) {
    if (index < 0 || index >= s_nNumActiveTimers) return;
    gcTimer* removed = s_ActiveTimers[index];
    --s_nNumActiveTimers;
    if (index < s_nNumActiveTimers) s_ActiveTimers[index] = s_ActiveTimers[s_nNumActiveTimers];
    s_ActiveTimers[s_nNumActiveTimers] = nullptr;
    removed->m_nFlags &= ~TMF_IN_ACTIVELIST;
}

void gcTimer::StopTimersInPool(cMemPool* pool) {
    if (!pool || !pool->GetAllocator()) return;
    cMemAllocator* allocator = pool->GetAllocator();
    for (int i = 0; i < s_nNumActiveTimers; ++i)
        if (allocator->Contains(s_ActiveTimers[i])) s_ActiveTimers[i]->Activate(false, false);
    CompactActiveList();
}
