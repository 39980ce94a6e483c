#pragma once
// How one animation is played on an entity: the animation, the sounds that go with it, the
// scripts raised when it starts, runs, completes or stops, the scripts raised at given times of
// it, and a few playing flags. Data: read with its owner (a set of a controller template, an
// attack) and never changed at run time; the controllers that play it keep the running state.
//
// Type "gcEntityAnimationConfig", "Entity Animation Config", id 176, parent cBase. Record,
// version 5 only: the animation reference; the sounds (u32 count, then each reference); the
// flags (i32); the events as an owned object (-1 when there are none or all four of their scripts
// are empty); the timed events (u32 count, then each as an owned object); the sound slot value as
// an owned object (-1 when empty).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcentity/gcanimationevent.h"
#include "gcgamecore/gcentity/gcanimationevents.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class eAnimation;
class eSoundData;
class gcEventParams;

class gcEntityAnimationConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 5;

    // m_nFlags. Bits 0x1 and 0x2 are the physics controller's two animation switches.
    // Completion (and what chains on it) comes at the animation's very end, not one blend earlier.
    static constexpr int32_t EACF_COMPLETE_AT_END = 0x4;
    // On a partial-body channel: the channel stops first and the animation starts at full weight.
    static constexpr int32_t EACF_HARD_START = 0x8;
    // Root motion keeps the model's heading instead of turning to the move heading.
    static constexpr int32_t EACF_KEEP_HEADING = 0x10;
    // The entity turns by the animation's root rotation.
    static constexpr int32_t EACF_ROTATE_BY_ANIMATION = 0x20;

    // The animation system's default blend: four steps of 20 ticks.
    static constexpr int32_t DEFAULT_BLEND_TICKS = 80;

    // "gcEntityAnimationConfig", "Entity Animation Config", id 176, parent cBase.
    static cType* Type();

    explicit gcEntityAnimationConfig(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The animation's name; "<none>" when it resolves to nothing, "( Unnamed )" when unnamed.
    void GetName(char* out, int size) const override;
    // Timed event index for tools: "Time: %0.2fs" with its time in seconds, "<none>" for an empty
    // or missing entry.
    void DescribeTimedEvent(int index, char* out, int size) const;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, then the animation, each sound, the sound slot value, the events and each timed
    // event.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Every field; owned objects are cloned.
    void CopyFrom(const cBase* source) override;

    bool HasFlags(int32_t flags) const { return (m_nFlags & flags) != 0; }
    // What completion leaves of the animation's end: 0 with EACF_COMPLETE_AT_END, else the
    // default blend.
    cTime GetBlendOut() const { return cTime(HasFlags(EACF_COMPLETE_AT_END) ? 0 : DEFAULT_BLEND_TICKS); }

    // When a play of the animation completes: its length less GetBlendOut, never below 0; 0
    // without an animation.
    cTime GetCompletionTime() const;
    // True when the animation completes in the step from last to now: now is 0 or more and
    // last <= GetCompletionTime() <= now.
    bool CompletesBetween(cTime last, cTime now) const;
    // Raises, in list order and each on a fresh frame, the timed events that a step of the playing
    // resource from start passes: start <= time < start + step, or, when the resource loops and the
    // step reaches its end, a time of 0 or more below the part of the step that wrapped to its start.
    void RaiseTimedEvents(const eAnimation& resource, cTime start, cTime step, gcEventParams& params) const;

    cHandleT<eAnimation> m_hAnimation;
    // One of them is chosen at random when the configuration becomes current.
    cArray<cHandleT<eSoundData>> m_Sounds;
    // Evaluated when a sound is chosen: its integer part selects the entity's sound channel.
    gcValueRef m_SoundSlot{this};
    // Null when the configuration raises no scripts.
    cBasePtr<gcAnimationEvents> m_Events{this};
    int32_t m_nFlags = 0;
    // In list order; positions may be null.
    cBaseArray<gcAnimationEvent> m_TimedEvents{this};

private:
    struct Record;
    struct EventsField;
};
