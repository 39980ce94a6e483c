#pragma once
// The game's surface: an engine surface with five script events that the game raises when a
// character, a script's ray, an attack, a projectile or a rigid body touches it. The raising code
// sets the event's parameters.
//
// Type "gcSurface", "Surface", id 126, parent eSurface, no folder of its own, flags 0. The record is
// a version-5 block (2 to 5 read): the eSurface record, then the events in order, "OnTouched"
// always, "OnTouchedCastRay" from version 3, "OnTouchedAttack" and "OnTouchedProjectile" from 4,
// "OnTouchedRigidBody" from 5; events an older record lacks stay empty.

#include <cstdint>

#include "eengine/ephysics/esurface.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcSurface : public eSurface {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST = 2;
    // The surface's folder, extension and flags are eSurface's.
    static constexpr const char* TYPE_DIRECTORY = nullptr;
    static constexpr const char* TYPE_EXTENSION = nullptr;
    static constexpr uint32_t TYPE_FLAGS = 0;

    enum eEvent : int {
        EVENT_TOUCHED,
        EVENT_TOUCHEDCASTRAY,
        EVENT_TOUCHEDATTACK,
        EVENT_TOUCHEDPROJECTILE,
        EVENT_TOUCHEDRIGIDBODY,
        NUM_EVENTS,
    };

    static cType* Type();

    explicit gcSurface(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eSurface members, then the five events in order.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The eSurface part, then each event from the source's event of the same place.
    void CopyFrom(const cBase* source) override;

    gcEvent& GetEvent(eEvent event) { return m_aEvents[event]; }
    const gcEvent& GetEvent(eEvent event) const { return m_aEvents[event]; }

private:
    gcEvent m_aEvents[NUM_EVENTS] = {
        gcEvent{this, "OnTouched"},          gcEvent{this, "OnTouchedCastRay"},
        gcEvent{this, "OnTouchedAttack"},    gcEvent{this, "OnTouchedProjectile"},
        gcEvent{this, "OnTouchedRigidBody"},
    };
};
