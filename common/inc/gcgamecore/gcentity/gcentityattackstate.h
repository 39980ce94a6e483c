#pragma once
// The attack run of a controller whose template has attack sets: the current attack (whose
// animation plays), the one queued for the next animation switch, the attacks chained in two
// branches, and what the hit test keeps while one attack runs (the entities already hit and the
// spheres' last positions). Owned by its controller; no type record, never written as memory.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "mmath/mvector3.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class gcEntity;
class gcEntityAnimationConfig;
class gcEntityAttack;
class gcEntityAttackSet;
class gcEntityCustomAttack;

class gcEntityAttackState {
public:
    static constexpr int MAX_BRANCHES = 2;
    static constexpr int MAX_HIT_ENTITIES = 4;
    static constexpr int MAX_SPHERES = 8;

    // Makes the state when wanted and there is none, deletes it when not wanted.
    static void Sync(gcEntityAttackState*& state, bool wanted);

    // Clears the current, the next and both branch attacks, the ended branches and the hit list;
    // the recorded positions stay.
    void Reset();
    // Resets, then queues the attack; its animation configuration, which the controller plays.
    // Null, nothing changed, for a null attack (asserted).
    gcEntityAnimationConfig* BeginAttack(gcEntityAttack* attack);
    // Begins the attack when idle; otherwise chains it in the branch unless that branch's chain
    // was ended. A null attack or a branch outside 0..MAX_BRANCHES-1 asserts and changes nothing.
    void ChainAttack(gcEntityAttack* attack, int branch);
    // Drops the branch's attack and ends its chain until the next reset.
    void EndAttackChain(int branch);
    // When the current attack's animation completes: branch 0's attack, else branch 1's (chains not
    // ended) is queued after a reset, and its configuration returned; null (reset) when neither.
    gcEntityAnimationConfig* NextChainedAttack();
    bool IsAttacking() const { return m_pCurAttack != nullptr; }
    bool HasCurrentAttack() const { return m_pCurAttack != nullptr; }
    gcEntityAttack* GetCurrentAttack() const { return m_pCurAttack; }
    gcEntityAttack* GetNextAttack() const { return m_pNextAttack; }
    gcEntityAttack* GetBranchAttack(int branch) const;
    uint32_t GetEndedBranches() const { return m_nEndedBranches; }
    // The configuration of the current attack's animation; null for none.
    gcEntityAnimationConfig* GetCurrentConfig() const;
    // The configuration of the queued attack's animation; null for none.
    gcEntityAnimationConfig* GetNextConfig() const;
    // At an animation switch: the queued attack becomes the current one.
    void PromoteNext();

    // The world positions of the current attack's sphere nodes (asserted), into the state's own.
    void RecordPositions(const gcEntity& entity);
    // The same into out (MAX_SPHERES entries); a node the entity lacks is reported.
    void RecordPositions(const gcEntity& entity, mVector3* out) const;
    const mVector3& GetRecordedPosition(int sphere) const { return m_aPositions[sphere]; }
    // The hit test at the attack animation's time t, on the controlling machine only.
    void Collide(gcEntity& entity, cTime t);
    // Whether the entity counts as hit by the current attack.
    bool HasHit(const gcEntity* entity) const;

    // A current, next or branch attack held in the pool being reset is reported and the state
    // reset.
    void OnPoolReset(const gcEntity* entity, cMemPool* pool, uint32_t mask);

    // The state on the network: the current and the next attack, and with full the two branches
    // and the ended branches; attacks named as custom attacks or within the sets.
    void Write(cBitStreamWriter& writer, const cBaseArray<gcEntityAttackSet>& sets, bool full) const;
    void Read(cBitStreamReader& reader, const cBaseArray<gcEntityAttackSet>& sets, bool full);
    // One attack reference: present, then custom (the custom attack's id) or the set and entry.
    static void WriteAttackRef(cBitStreamWriter& writer, const cBaseArray<gcEntityAttackSet>& sets,
                               const gcEntityAttack* attack);
    static gcEntityAttack* ReadAttackRef(cBitStreamReader& reader, const cBaseArray<gcEntityAttackSet>& sets);
    // The attack a custom attack wraps; null for none.
    static gcEntityAttack* GetCustomAttack(gcEntityCustomAttack* custom);

private:
    bool IsValidBranch(int branch) const;
    void RememberHit(const gcEntity* entity);
    // One sphere's sweep and its events; false when a script ended the attack.
    bool Sweep(gcEntity& entity, gcEntityAttack& attack, int sphere, const mVector3& to);

    gcEntityAttack* m_pCurAttack = nullptr;
    gcEntityAttack* m_pNextAttack = nullptr;
    gcEntityAttack* m_apBranchAttacks[MAX_BRANCHES] = {};
    uint32_t m_nEndedBranches = 0;
    // Handles: a spawn that reuses a hit entity's memory is not taken for it.
    cHandleT<gcEntity> m_ahHitEntities[MAX_HIT_ENTITIES];
    mVector3 m_aPositions[MAX_SPHERES] = {};
};
