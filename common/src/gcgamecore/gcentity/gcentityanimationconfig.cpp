/*
 * Registers the animation config's class and record, and supplies its timing, event raising,
 * object visiting and, outside final builds, text for display. Timing is worked out in whole ticks
 * from the animation's length and the config's blend-out. RaiseTimedEvents is handed the animation
 * resource by its caller, while GetCompletionTime looks it up through m_hAnimation.
 */
#include "gcgamecore/gcentity/gcentityanimationconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstrutil.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/emodels/eanimation.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

// The events are read, copied and visited as an owned object; an object whose four scripts are
// all empty is written as none, so that files carry no events object that raises nothing.
struct gcEntityAnimationConfig::EventsField : cField<&gcEntityAnimationConfig::m_Events> {
#if !defined(KG_FINAL)
    static void Write(const gcEntityAnimationConfig& config, cWriteBlock& block) {
        const gcAnimationEvents* events = config.m_Events.Get();
        // An empty object in memory is left as it is; only the written reference becomes null.
        block.WriteObjectRef(events && !events->IsEmpty() ? events : nullptr);
    }
#endif
};

cCLASS(
    gcEntityAnimationConfig, "Entity Animation Config", 176,
    cRecord<gcEntityAnimationConfig, cBase, gcEntityAnimationConfig::VERSION, 5,
            cField<&gcEntityAnimationConfig::m_hAnimation>, cField<&gcEntityAnimationConfig::m_Sounds>,
            cField<&gcEntityAnimationConfig::m_nFlags>, gcEntityAnimationConfig::EventsField,
            cField<&gcEntityAnimationConfig::m_TimedEvents>, cField<&gcEntityAnimationConfig::m_SoundSlot>>);

// Completion is the moment the blend-out starts, so a length of 100 ticks with a blend-out of 20
// gives 80. A blend-out longer than the animation, or no animation at all, gives 0.
cTime gcEntityAnimationConfig::GetCompletionTime() const {
    const eAnimation* animation = m_hAnimation.Get();
    if (!animation) return cTime(0);
    const int32_t ticks = animation->GetLength().GetTicks() - GetBlendOut().GetTicks();
    return cTime(ticks > 0 ? ticks : 0);
}

// Both ends count. With completion at 80, the steps 70 to 80 and 80 to 90 both answer true.
bool gcEntityAnimationConfig::CompletesBetween(cTime last, cTime now) const {
    const int32_t end = GetCompletionTime().GetTicks();
    return now.GetTicks() >= 0 && last.GetTicks() <= end && end <= now.GetTicks();
}

void gcEntityAnimationConfig::RaiseTimedEvents(const eAnimation& resource, cTime start, cTime step,
                                               gcEventParams& params) const {
    // Wide enough that no step overflows.
    const int64_t from = start.GetTicks();
    // The step covers from up to but not including to, so an event on the boundary between two
    // steps is raised by the later one alone.
    const int64_t to = from + step.GetTicks();
    const int64_t length = resource.GetLength().GetTicks();
    // A looping step that reaches the end also covers the start of the next pass. With length 100,
    // start 95 and step 10, events at 95 to 99 and at 0 to 4 are raised, and one at 5 waits. The
    // two ranges share one test, so an event is raised at most once per call.
    const bool wrapped = resource.m_bLooping && to >= length;
    for (int i = 0; i < m_TimedEvents.GetSize(); ++i) {
        gcAnimationEvent* event = m_TimedEvents.GetAt(i);
        if (!event) continue;
        const int64_t time = event->m_Time.GetTicks();
        if (!(from <= time && time < to) && !(wrapped && time >= 0 && time < to - length)) continue;
        // A fresh frame for each event keeps one script's frame values out of the next.
        gcScriptFrame frame;
        event->m_Event.Raise(params, frame);
    }
}

bool gcEntityAnimationConfig::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                      uint32_t options) {
    // The base visit alone decides the return value; the visits below do not change it.
    const bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Reference(m_hAnimation);
    for (int i = 0; i < m_Sounds.GetSize(); ++i) visit.Reference(m_Sounds[i]);
    visit.Child(m_SoundSlot.Get());
    visit.Child(m_Events.Get());
    for (int i = 0; i < m_TimedEvents.GetSize(); ++i) visit.Child(m_TimedEvents[i]);
    return result;
}

#if !defined(KG_FINAL)
void gcEntityAnimationConfig::GetName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, m_hAnimation.GetName(), size);
}

void gcEntityAnimationConfig::DescribeTimedEvent(int index, char* out, int size) const {
    if (!out || size <= 0) return;
    const gcAnimationEvent* event =
        index >= 0 && index < m_TimedEvents.GetSize() ? m_TimedEvents.GetAt(index) : nullptr;
    if (event)
        cStrFormatN(out, size, "Time: %0.2fs", static_cast<double>(event->m_Time.GetSeconds()));
    else
        cStrCopyN(out, "<none>", size);
}
#endif
