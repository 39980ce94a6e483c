#pragma once
// A script that an animation configuration raises when its animation passes a given time
// (gcEntity::FireAnimationEvents). Owned by the configuration's list of timed events.
//
// Type "gcAnimationEvent", "AnimationEvent", id 377, parent cBase. Record, version 1 only: the
// cBase part, the time as u32 ticks, then the event's own record.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcAnimationEvent : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // Characters of the name: the first action's line is cut to this many.
    static constexpr int NAME_LENGTH = 80;

    // "gcAnimationEvent", "AnimationEvent", id 377, parent cBase.
    static cType* Type();

    explicit gcAnimationEvent(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The first action's editor line cut to NAME_LENGTH characters; "<empty>" without actions.
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, then the event.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The time and a deep copy of the script.
    void CopyFrom(const cBase* source) override;

    // Animation time at which the script runs.
    cTime m_Time;
    gcEvent m_Event{this, "Animation Event"};

private:
    struct Record;
};
