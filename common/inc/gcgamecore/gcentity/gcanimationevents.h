#pragma once
// The four scripts of an animation configuration: raised when the configuration becomes current,
// on each of its animation updates, when its animation completes and when another one replaces it
// (gcEntity::RunConfigurationTransition and FireAnimationEvents).
//
// Type "gcAnimationEvents", "Animation Events", id 419, parent cBase. Record, version 1 only: the
// cBase part, then the four events' records in the order below.

#include <cstdint>

#include "ccore/cbase.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcAnimationEvents : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    // "gcAnimationEvents", "Animation Events", id 419, parent cBase.
    static cType* Type();

    explicit gcAnimationEvents(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, then the four events in order.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The four scripts.
    void CopyFrom(const cBase* source) override;

    // True when none of the four events has a script.
    bool IsEmpty() const {
        return m_OnStarted.IsEmpty() && m_OnUpdated.IsEmpty() && m_OnCompleted.IsEmpty() &&
               m_OnStopped.IsEmpty();
    }

    gcEvent m_OnStarted{this, "OnStarted"};
    gcEvent m_OnUpdated{this, "OnUpdated"};
    gcEvent m_OnCompleted{this, "OnCompleted"};
    gcEvent m_OnStopped{this, "OnStopped"};

private:
    struct Record;
};
