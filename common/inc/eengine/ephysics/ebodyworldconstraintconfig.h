#pragma once
// The settings of one body-to-world constraint: a box of half extents (per world axis) in which a
// point of the body may move, and an angle within which a body axis keeps its direction.
//
// Type "eBodyWorldConstraintConfig", "BodyWorldConstraintConfig", id 605, parent
// ePhysicsConstraintConfig. Record, version 1 (1 only): the base record, axis, angle limit, local
// point, limits, sub-object (u32), position limit on, angle limit on.

#include <cstdint>

#include "eengine/ephysics/ephysicsconstraintconfig.h"
#include "mmath/mvector3.h"

class alignas(16) eBodyWorldConstraintConfig : public ePhysicsConstraintConfig {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eBodyWorldConstraintConfig(cBase* owner = nullptr) : ePhysicsConstraintConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The name and every setting.
    void CopyFrom(const cBase* source) override;
    // eBodyWorldConstraint.
    cType* GetInstanceType() const override;

    mVector3 m_vAxis = mVector3(0.0f, 0.0f, 1.0f);  // body frame
    mVector3 m_vLocalPoint = mVector3::Zero();      // body frame
    mVector3 m_vLimits = mVector3::Zero();          // half extents per world axis
    float m_fAngleLimit = 45.0f;                    // degrees
    uint32_t m_nSubObject = 0;
    bool m_bPositionLimit = true;
    bool m_bAngleLimit = false;

private:
    struct Record;
};
