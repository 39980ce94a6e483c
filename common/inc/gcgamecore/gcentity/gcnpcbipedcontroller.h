#pragma once
// The biped of computer-controlled characters. It moves as the player's biped does (its move goes
// to the biped physics controller and the reached transform comes back), and it keeps to the path's
// height and marks its navigation position current after each move.
//
// Type "gcNPCBipedController", "NPC Biped Controller", id 257, parent gcBipedController. Record,
// version 1 only: the biped block.

#include <cstdint>

#include "gcgamecore/gcentity/gcbipedcontroller.h"

class gcNPCBipedController : public gcBipedController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcNPCBipedController(cBase* owner = nullptr) : gcBipedController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Move(cTime dt) override;
    void PostPhysicsMove(cTime dt) override;

private:
    struct Record;
};
