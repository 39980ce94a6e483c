#pragma once
// The flying controller of computer-controlled creatures: it flies by its root motion and the
// motion record, and finishes its move itself (it is never physics-driven).
//
// Type "gcNPCFlyingController", "NPC Flying Controller", id 431, parent gcFlyingController. Record,
// version 1 only: the flying block. A copy takes the base fields, then the desired angles.

#include <cstdint>

#include "gcgamecore/gcentity/gcflyingcontroller.h"
#include "mmath/mvector3.h"

class gcNPCFlyingController : public gcFlyingController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcNPCFlyingController(cBase* owner = nullptr) : gcFlyingController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Move(cTime dt) override;
    // The move finished on the entity's current matrix (the entity pass never calls it: the
    // controller is never physics-driven).
    void PostPhysicsMove(cTime dt) override;

    const mVector3& GetDesiredAngles() const { return m_desiredAngles; }

private:
    struct Record;
    void CopyDesiredAngles(const gcNPCFlyingController& source) { m_desiredAngles = source.m_desiredAngles; }
    void Finish(cTime dt, const mMatrix4& matrix);

    // The angles of the last move.
    mVector3 m_desiredAngles = mVector3::Zero();
};
