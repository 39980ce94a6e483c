#pragma once
// The base of the flying controllers: no physics body, and every received state is taken at once
// (flying entities are never interpolated).
//
// Type "gcFlyingController", "Flying Controller", id 429, parent gcCreatureController; abstract.
// Record, version 1 only: the creature block.

#include <cstdint>

#include "gcgamecore/gcentity/gccreaturecontroller.h"

class gcFlyingController : public gcCreatureController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcFlyingController(cBase* owner = nullptr) : gcCreatureController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The position straight into the entity's matrix, which it snaps to every time (snap resets the
    // velocity and takes the angles; otherwise the angles become the target angles).
    void ReadNetState(cBitStreamReader& reader, bool snap) override;

private:
    struct Record;
};
