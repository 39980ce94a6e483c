#pragma once
// The biped that a player steers: every move goes to the biped physics controller as its requested
// velocity and orientation, and the transform that the physics step reached comes back after it,
// with the surfaces touched on the way.
//
// Type "gcPCBipedController", "PC Biped Controller", id 189, parent gcBipedController. Record,
// version 1 only: the biped block.

#include <cstdint>

#include "gcgamecore/gcentity/gcbipedcontroller.h"

class gcPCBipedController : public gcBipedController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcPCBipedController(cBase* owner = nullptr) : gcBipedController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Move(cTime dt) override;
    void PostPhysicsMove(cTime dt) override;
    // The biped's snap; a snap that resets the velocity also drops the requested velocity.
    void OnSnapTo(const mMatrix4& transform, bool resetVelocity) override;

private:
    struct Record;
};
