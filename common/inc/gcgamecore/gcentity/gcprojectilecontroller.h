#pragma once
// Flies its entity ballistically: the motion record's velocity plus the map's gravity, one ray or
// sphere cast along each frame's step that reports what it hits and bounces off it, homing on the
// motion record's attraction target, facing the travel direction or the target angles. No physics
// controller moves it: its whole move happens in Move.
//
// Type "gcProjectileController", "Projectile Controller", id 242, parent gcEntityController.
// Record, version 1 only: the base controller block.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycontroller.h"

class gcProjectileControllerTemplate;

class gcProjectileController : public gcEntityController {
public:
    static constexpr uint32_t VERSION = 1;
    // The system message of a hit.
    static constexpr int SM_PROJECTILE_HIT = 13;
    // Speeds, distances and moves below this count as none.
    static constexpr float EPSILON = 0.005f;
    // A ray's hit point is moved this far off the surface along its normal.
    static constexpr float SURFACE_OFFSET = 0.0005f;

    static cType* Type();

    explicit gcProjectileController(cBase* owner = nullptr) : gcEntityController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Move(cTime dt) override;
    // Position (14.11), the matrix angles (9.2, short form) and the velocity (12.10, short form),
    // on full and partial passes alike.
    void WriteNetState(cBitStreamWriter& writer, bool full) override;
    // Snaps the entity to what was read, keeping the velocity read, whatever snap says.
    void ReadNetState(cBitStreamReader& reader, bool snap) override;

private:
    struct Record;
    gcProjectileControllerTemplate* GetProjectileTemplate() const;
};
