/*
 * Plays one cinematic along its time line and can chain into another when it ends. Start links the
 * instance into a global list and its cinematic's list, UpdateAll steps the global list, and
 * Update fires the events that fall due. End unlinks the instance, then either deletes it or gives
 * it the next cinematic as owner and starts it again. Scripts run inside these calls and may end
 * or delete instances, so the static pass cursor and stepping pointer are kept up to date by
 * Unlink and the destructor.
 */
#include "gcgamecore/gcgame/gccinematicinstance.h"

#include <algorithm>
#include <cstdint>

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcuilayer.h"

cCLASS(gcCinematicInstance, "Cinematic Instance", 361,
       cRecord<gcCinematicInstance, cBase, gcCinematicInstance::VERSION, gcCinematicInstance::VERSION>);

gcCinematicInstance::gcCinematicInstance(cBase* owner) : cBase(owner) {
    gcCinematic* cinematic = GetCinematic();
    auto* package = cinematic && cinematic->IsStreamed()
                        ? static_cast<gcStreamedCinematic*>(cinematic->GetOwner())
                        : nullptr;
    // A second instance of the package's cinematic (a movie's, say) leaves the first registered.
    if (package && !package->GetCurrentInstance()) {
        package->SetCurrentInstance(this);
        // Set only in the instance that registered itself, so only that one releases the package
        // later.
        m_pPackage = package;
    }
}

gcCinematicInstance::~gcCinematicInstance() {
    // Tells a step still running further up the stack that its instance is gone.
    if (s_pStepping == this) s_pStepping = nullptr;
    StopVoiceOver();
    CloseSubtitles();
    Unlink();
    if (gcStreamedCinematic* package = m_pPackage) {
        // Cleared before the package is called, so this instance cannot release it a second time.
        m_pPackage = nullptr;
        package->SetCurrentInstance(nullptr);
        package->MarkForDelete();
    }
}

gcCinematic* gcCinematicInstance::CastOwner() const {
    cBase* owner = GetOwner();
    // The owner is stored beside the cast result, so the cached cinematic can be matched to the
    // owner it was cast from.
    m_pCastOwner = owner;
    m_pCinematic = DynamicCast<gcCinematic>(owner);
    return m_pCinematic;
}

gcEntity* gcCinematicInstance::GetSpeaker() const { return gcEntityLayer::ToEntity(m_hSpeaker.Get()); }

gcCinematic* gcCinematicInstance::GetNextCinematic() const {
    return DynamicCast<gcCinematic>(m_hNextCinematic.Get());
}

// -- Lists ----------------------------------------------------------------------------------------

void gcCinematicInstance::LinkAtEnd() {
    // An instance that is started again moves to the end of both lists and is not linked twice.
    Unlink();
    m_pPrev = s_pLast;
    m_pNext = nullptr;
    (s_pLast ? s_pLast->m_pNext : s_pFirst) = this;
    s_pLast = this;
    gcCinematic* cinematic = GetCinematic();
    if (cinematic) {
        gcCinematicInstance* last = cinematic->m_pLastInstance;
        m_pPrevOfCinematic = last;
        (last ? last->m_pNextOfCinematic : cinematic->m_pFirstInstance) = this;
        cinematic->m_pLastInstance = this;
    }
    // Gives the instance a clock later than any running pass. If a pass began at 10 and a script
    // starts an instance during it, that instance gets 11 or more and waits for the next pass.
    m_nLinkClock = ++s_nPassClock;
    m_bLinked = true;
}

void gcCinematicInstance::Unlink() {
    if (!m_bLinked) return;
    // Without this, a pass would continue from an instance that has just left the list.
    if (s_pPassNext == this) s_pPassNext = m_pNext;
    (m_pPrev ? m_pPrev->m_pNext : s_pFirst) = m_pNext;
    (m_pNext ? m_pNext->m_pPrev : s_pLast) = m_pPrev;
    // The owner must still be the cinematic whose list holds this instance, which is why End
    // unlinks before it calls SetOwner.
    if (gcCinematic* cinematic = GetCinematic()) {
        if (m_pPrevOfCinematic)
            m_pPrevOfCinematic->m_pNextOfCinematic = m_pNextOfCinematic;
        else if (cinematic->m_pFirstInstance == this)
            cinematic->m_pFirstInstance = m_pNextOfCinematic;
        if (m_pNextOfCinematic)
            m_pNextOfCinematic->m_pPrevOfCinematic = m_pPrevOfCinematic;
        else if (cinematic->m_pLastInstance == this)
            cinematic->m_pLastInstance = m_pPrevOfCinematic;
    }
    m_pPrev = m_pNext = m_pPrevOfCinematic = m_pNextOfCinematic = nullptr;
    m_bLinked = false;
}

gcCinematicInstance* gcCinematicInstance::Find(cBase* initiator, bool streamed) {
    const cObject* object = cObject::Cast(initiator);
    for (gcCinematicInstance* i = s_pFirst; i; i = i->m_pNext) {
        const gcCinematic* cinematic = i->GetCinematic();
        // The first match in start order wins. A null initiator matches an instance whose
        // initiator handle resolves to null.
        if (i->m_hInitiator.Get() == object && cinematic && cinematic->IsStreamed() == streamed) return i;
    }
    return nullptr;
}

// -- Time line ------------------------------------------------------------------------------------

bool gcCinematicInstance::Start(cBase* initiator, float parameter, bool raise) {
    ++m_nStarts;
    LinkAtEnd();
    m_hInitiator.Set(cObject::Cast(initiator));
    m_fParameter = parameter;
    m_Time = m_EndTime = cTime();
    m_nNextEvent = 0;
    m_bEndingNotified = false;
    // The chain is used up once it starts. If it stayed set, a chained cinematic would chain into
    // itself each time it ended.
    m_hNextCinematic.Clear();
    m_hNextInitiator.Clear();
    ChooseUI();
    const gcCinematic* cinematic = GetCinematic();
    // With no events the instance ends at once and may be deleted, so callers must not touch it
    // after a false result.
    if (!cinematic || cinematic->GetNumEvents() == 0) {
        m_bChained = false;
        return End(raise);
    }
    // m_bChained is still set during this call and is cleared only afterwards, so a handler can
    // tell a chained start from a fresh one.
    if (raise) Notify(NOTIFY_START);
    m_bChained = false;
    return true;
}

void gcCinematicInstance::UpdateAll(cTime step) {
    if (step.GetTicks() == 0) return;
    // Only the instances listed now are stepped, once, by this pass or one that a script runs
    // inside it; one that leaves the list moves the cursor on.
    const uint64_t start = ++s_nPassClock;
    gcCinematicInstance* const outer = s_pPassNext;
    for (gcCinematicInstance* i = s_pFirst; i; i = s_pPassNext) {
        // The cursor moves on before Update, because the instance may no longer exist when Update
        // returns.
        s_pPassNext = i->m_pNext;
        // If a nested pass that began at 11 has stepped an instance, its step clock is at least
        // 11, so the outer pass that began at 10 skips it.
        if (i->m_nLinkClock >= start || i->m_nStepClock >= start) continue;
        i->m_nStepClock = s_nPassClock;
        i->Update(step);
    }
    s_pPassNext = outer;
}

bool gcCinematicInstance::Update(cTime step) {
    const int32_t s = step.GetTicks();
    if (s == 0) return true;
    const gcCinematic* cinematic = GetCinematic();
    const int count = cinematic ? cinematic->GetNumEvents() : 0;
    // Ends only when the events have run out and the current line has finished as well.
    if (m_nNextEvent >= count && m_Time.GetTicks() >= m_EndTime.GetTicks()) return End(true);
    // True in the step that passes the line's end. With time 100 and end 130, a step of 50 clears
    // the text now, while a step of 30 stops exactly at 130 and leaves it to the next step. The
    // sum is 64-bit so it cannot overflow.
    if (m_EndTime.GetTicks() >= m_Time.GetTicks() && m_EndTime.GetTicks() < int64_t{m_Time.GetTicks()} + s) {
        const gcUILayer& ui = gcUILayer::GetGlobal();
        if (m_pSubtitleControl) ui.SetControlText(m_pSubtitleControl, gcStringRef());
        if (m_pSpeakerControl) ui.SetControlText(m_pSpeakerControl, gcStringRef());
        StopVoiceOver();
    }
    m_Time = TicksAfter(m_Time, s);
    // A script may end, chain or delete this instance: after each one the step looks again.
    gcCinematicInstance* const outer = s_pStepping;
    s_pStepping = this;
    const bool alive = FireDueEvents(s);
    // The instance may be deleted by now, so only locals and statics are used from here on.
    s_pStepping = outer;
    return alive;
}

cTime gcCinematicInstance::TicksAfter(cTime time, int64_t ticks) {
    // Added in 64 bits and then clamped, so a time near INT32_MAX stays at the limit and does not
    // wrap to a negative value.
    const int64_t later = time.GetTicks() + ticks;
    return cTime(static_cast<int32_t>(std::clamp<int64_t>(later, INT32_MIN, INT32_MAX)));
}

bool gcCinematicInstance::End(bool raise) {
    // A script that calls End again from the ended notification gets false here, and the outer
    // call finishes the work.
    if (m_bEnding) return false;
    m_bEnding = true;
    Unlink();
    StopVoiceOver();
    CloseSubtitles();
    m_EndTime = cTime();
    if (raise) Notify(NOTIFY_ENDED);
    // Looked up after the notification, so a handler can still choose the next cinematic with
    // SetNext.
    gcCinematic* next = GetNextCinematic();
    if (!next) {
        delete this;
        return false;
    }
    ReleasePackageOnChain();
    SetOwner(next);
    // Reset before Start, which calls End itself when the next cinematic has no events.
    m_bEnding = false;
    m_bChained = true;
    Start(m_hNextInitiator.Get(), m_fNextParameter, true);
    return true;
}

// A package's current instance that chains into another cinematic no longer plays the package.
void gcCinematicInstance::ReleasePackageOnChain() {
    gcStreamedCinematic* package = m_pPackage;
    if (!package) return;
    // Once this is null, the destructor will not release the package again.
    m_pPackage = nullptr;
    package->SetCurrentInstance(nullptr);
    package->MarkForDelete();
}

// Only stores the choice; the chain happens in End. It has to be called after Start, which clears
// these handles.
void gcCinematicInstance::SetNext(gcCinematic* cinematic, cBase* initiator, float parameter) {
    m_hNextCinematic.Set(cinematic);
    m_hNextInitiator.Set(cObject::Cast(initiator));
    m_fNextParameter = parameter;
}

// -- Network state --------------------------------------------------------------------------------

bool gcCinematicInstance::WriteNetState(cBitStreamWriter& out) const {
    bool ok = m_hInitiator.Transfer(out);
    ok = out.TransferFloat(m_fParameter, true) && ok;
    ok = out.TransferS(m_Time.GetTicks(), 32) && ok;
    ok = out.TransferS(m_EndTime.GetTicks(), 32) && ok;
    ok = out.TransferS(m_nNextEvent, 32, true) && ok;
    ok = m_hNextCinematic.Transfer(out) && ok;
    ok = m_hNextInitiator.Transfer(out) && ok;
    // Written without the flag that m_fParameter uses, and ReadNetState reads the two floats the
    // same way; the pairs must stay matched.
    return out.TransferFloat(m_fNextParameter) && ok;
}

bool gcCinematicInstance::ReadNetState(cBitStreamReader& in) {
    cHandle initiator, next, nextInitiator;
    initiator.ReadBits(in);
    const float parameter = in.ReadFloat(true);
    const int32_t time = in.ReadS(32);
    const int32_t endTime = in.ReadS(32);
    const int32_t nextEvent = in.ReadS(32, true);
    next.ReadBits(in);
    nextInitiator.ReadBits(in);
    const float nextParameter = in.ReadFloat();
    const gcCinematic* cinematic = GetCinematic();
    const int count = cinematic ? cinematic->GetNumEvents() : 0;
    // Only a cinematic may be chained into, and only an event of the time line may come next.
    if (in.IsUnderrun() || nextEvent < 0 || nextEvent > count) return false;
    if (next.Get() && !DynamicCast<gcCinematic>(next.Get())) return false;
    m_hInitiator = initiator;
    m_fParameter = parameter;
    m_Time = cTime(time);
    m_EndTime = cTime(endTime);
    m_nNextEvent = nextEvent;
    m_hNextCinematic = next;
    m_hNextInitiator = nextInitiator;
    m_fNextParameter = nextParameter;
    // The current line comes back; before the first event there is none.
    if (nextEvent > 0) StartEvent(nextEvent - 1);
    return true;
}
