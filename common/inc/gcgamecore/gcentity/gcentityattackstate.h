#pragma once
// The attack run of a controller whose template has attack sets: the current and the next attack,
// and what the attack's collision test records along the way. Owned by its controller. The
// controller base drives it through the calls below; without attack sets no controller has one.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/ctime.h"

class cBase;
class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class gcEntity;
class gcEntityAnimationConfig;

class gcEntityAttackState {
public:
    // Ends the current attack and forgets the next one.
    void Reset() {}
    // True while an attack's strike runs.
    bool IsAttacking() const { return false; }
    bool HasCurrentAttack() const { return false; }
    // The configuration of the current attack's animation; null for none.
    gcEntityAnimationConfig* GetCurrentConfig() const { return nullptr; }
    // The configuration that follows the current attack; null for none.
    gcEntityAnimationConfig* GetNextConfig() const { return nullptr; }
    // The next attack becomes the current one.
    void PromoteNext() {}
    // Notes the positions of the strike's colliders.
    void RecordPositions(gcEntity&) {}
    // The strike's collision test at the animation's time.
    void Collide(gcEntity&, cTime) {}
    void OnPoolReset(cMemPool*, uint32_t) {}
    // The run state on the network, the attacks named within the sets.
    void Write(cBitStreamWriter&, const cBaseArray<cBase>&, bool) const {}
    void Read(cBitStreamReader&, const cBaseArray<cBase>&, bool) {}
};
