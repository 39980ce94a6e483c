#pragma once
// A game-pad rumble and camera shake that an entity template starts by the entity's age, felt by
// the local players near the entity.
//
// Type "gcEntityRumbleConfig", "Entity Rumble Config", id 162, parent cBase, made by id. Its record
// is a version-1 block (1 only): start and duration (u32 ticks each), range, rumble strength and
// shake strength (floats).

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"

class gcEntityRumbleConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcEntityRumbleConfig(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The entity's age at which the effect starts.
    cTime m_tStart;
    // The time over which both strengths fade to 0; 0 keeps them.
    cTime m_tDuration;
    // The distance at which the effect has faded to nothing.
    float m_fRange = 10.0f;
    float m_fRumbleStrength = 1.0f;
    float m_fShakeStrength = 0.0f;

private:
    struct Record;
};
