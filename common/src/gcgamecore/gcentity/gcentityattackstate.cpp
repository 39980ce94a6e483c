/*
 * Runs an entity's attacks: it holds the current attack, the one about to start and one follow-up
 * per branch, and tests the current attack's spheres for hits. BeginAttack or NextChainedAttack
 * sets the next attack and returns its animation config, and PromoteNext then makes it current.
 * Collide sweeps each sphere from the position stored by RecordPositions to its present one, so
 * positions must be recorded before the first sweep and again between steps. Write and Read carry
 * the attack pointers as references into the attack sets or to custom attacks.
 */
#include "gcgamecore/gcentity/gcentityattackstate.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/cstreamops.h"
#include "eengine/emodels/eraycast.h"
#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gcentitycustomattack.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mmatrix4.h"

// Makes the state exist exactly when it is wanted. Repeating a call changes nothing, and the
// caller's pointer is nulled on deletion.
void gcEntityAttackState::Sync(gcEntityAttackState*& state, bool wanted) {
    if (wanted && !state) state = new gcEntityAttackState;
    if (!wanted) {
        delete state;
        state = nullptr;
    }
}

// -- The run --------------------------------------------------------------------------------------

void gcEntityAttackState::Reset() {
    // Recorded sphere positions are not cleared here, so those of the previous attack stay until
    // RecordPositions overwrites them.
    m_pCurAttack = nullptr;
    m_pNextAttack = nullptr;
    for (gcEntityAttack*& branch : m_apBranchAttacks) branch = nullptr;
    m_nEndedBranches = 0;
    for (cHandleT<gcEntity>& hit : m_ahHitEntities) hit = nullptr;
}

// The attack only becomes pending: m_pCurAttack stays null until PromoteNext. The returned config
// is a member of the attack and lives no longer than it does.
gcEntityAnimationConfig* gcEntityAttackState::BeginAttack(gcEntityAttack* attack) {
    cASSERTEXPR(attack != nullptr, "pAttack != NULL", nullptr);
    if (!attack) return nullptr;
    Reset();
    m_pNextAttack = attack;
    return &attack->m_Animation;
}

bool gcEntityAttackState::IsValidBranch(int branch) const {
    const bool valid = branch >= 0 && branch < MAX_BRANCHES;
    cASSERTEXPR(valid, "( nBranch >= 0 ) && ( nBranch < MAX_BRANCHES )", nullptr);
    return valid;
}

void gcEntityAttackState::ChainAttack(gcEntityAttack* attack, int branch) {
    cASSERTEXPR(attack != nullptr, "pAttack != NULL", nullptr);
    if (!attack || !IsValidBranch(branch)) return;
    // With nothing current there is nothing to follow, so the attack begins at once and the branch
    // number plays no further part.
    if (!m_pCurAttack) {
        BeginAttack(attack);
        return;
    }
    // An ended branch refuses new attacks until Reset clears its bit. On an open branch a later
    // attack replaces the earlier one.
    if (m_nEndedBranches & (1u << branch)) return;
    m_apBranchAttacks[branch] = attack;
}

void gcEntityAttackState::EndAttackChain(int branch) {
    if (!IsValidBranch(branch)) return;
    m_apBranchAttacks[branch] = nullptr;
    // Each branch has its own bit, so ending branch 1 sets the value 2 and leaves branch 0 open.
    m_nEndedBranches |= 1u << branch;
}

// The lowest open branch holding an attack wins: if branch 0 has ended and branch 1 holds one,
// branch 1 is taken. With no candidate the run is still reset and null is returned.
gcEntityAnimationConfig* gcEntityAttackState::NextChainedAttack() {
    gcEntityAttack* next = nullptr;
    for (int branch = 0; branch < MAX_BRANCHES && !next; ++branch)
        if (m_apBranchAttacks[branch] && !(m_nEndedBranches & (1u << branch)))
            next = m_apBranchAttacks[branch];
    // This must follow the search, because it clears the branches being searched.
    Reset();
    if (!next) return nullptr;
    m_pNextAttack = next;
    return &next->m_Animation;
}

gcEntityAttack* gcEntityAttackState::GetBranchAttack(int branch) const {
    // Unlike IsValidBranch, a bad index is answered with null and no assert.
    return branch >= 0 && branch < MAX_BRANCHES ? m_apBranchAttacks[branch] : nullptr;
}

gcEntityAnimationConfig* gcEntityAttackState::GetCurrentConfig() const {
    return m_pCurAttack ? &m_pCurAttack->m_Animation : nullptr;
}

gcEntityAnimationConfig* gcEntityAttackState::GetNextConfig() const {
    return m_pNextAttack ? &m_pNextAttack->m_Animation : nullptr;
}

// With nothing pending, the current attack becomes null. Branches and remembered hits are kept.
void gcEntityAttackState::PromoteNext() {
    m_pCurAttack = m_pNextAttack;
    m_pNextAttack = nullptr;
}

// -- The hit test -----------------------------------------------------------------------------------

void gcEntityAttackState::RecordPositions(const gcEntity& entity) { RecordPositions(entity, m_aPositions); }

// The output needs room for GetNumUsedSpheres entries. Entry i belongs to sphere i, and a null
// sphere leaves its entry untouched, so the indices still match in Collide.
void gcEntityAttackState::RecordPositions(const gcEntity& entity, mVector3* out) const {
    cASSERTEXPR(m_pCurAttack != nullptr, "m_pCurAttack != NULL", nullptr);
    if (!m_pCurAttack) return;
    const int count = m_pCurAttack->GetNumUsedSpheres();
    for (int i = 0; i < count; ++i) {
        const gcEntityAttackHelper* sphere = m_pCurAttack->m_HitSpheres[i];
        if (!sphere) continue;
        mMatrix4 transform;
        if (!entity.GetNodeTransform(sphere->m_nodeName.c_str(), sphere->m_bSearchAttached, transform))
            gcEntity::Report("Entity attack node [%s] not found on entity [%s].", sphere->m_nodeName.c_str(),
                             entity.GetName());
        out[i] = transform[3];
    }
}

// Null never counts as already hit, so geometry without an entity can raise the hit event on every
// step it is struck.
bool gcEntityAttackState::HasHit(const gcEntity* entity) const {
    if (!entity) return false;
    for (const cHandleT<gcEntity>& hit : m_ahHitEntities)
        if (hit.Get() == entity) return true;
    return false;
}

void gcEntityAttackState::RememberHit(const gcEntity* entity) {
    for (cHandleT<gcEntity>& hit : m_ahHitEntities) {
        // A slot whose handle no longer resolves is free for reuse. When all are taken, the first
        // slot is overwritten.
        if (hit.Get()) continue;
        hit = entity;
        return;
    }
    m_ahHitEntities[0] = entity;
}

void gcEntityAttackState::Collide(gcEntity& entity, cTime t) {
    static cProfileGroup s_profile("EntityAttack_Collide");
    cProfileScope profile(&s_profile);
    if (!entity.IsLocallyControlled()) return;
    cASSERTEXPR(m_pCurAttack != nullptr, "m_pCurAttack != NULL", nullptr);
    // Kept in a local because a script raised by Sweep can change m_pCurAttack during the loop.
    gcEntityAttack* attack = m_pCurAttack;
    if (!attack) return;
    // The window snapped to whole frame steps, rounding to the nearest.
    const int32_t step = cTime::GetFrameStep().GetTicks();
    const int32_t half = step / 2;
    // With a step of 10 ticks, a start of 34 becomes 30 and an end of 76 becomes 80. The start is
    // excluded and the end included, so times 40 to 80 are tested and 30 is not. If both round to
    // the same value, no time passes.
    const int32_t start = step > 0 ? step * ((attack->m_tHitStart.GetTicks() + half) / step) : 0;
    const int32_t end = step > 0 ? step * ((attack->m_tHitEnd.GetTicks() + half) / step) : 0;
    if (!(start < t.GetTicks() && t.GetTicks() <= end)) return;
    mVector3 current[MAX_SPHERES];
    RecordPositions(entity, current);
    const int count = attack->GetNumUsedSpheres();
    for (int i = 0; i < count; ++i)
        if (attack->m_HitSpheres[i] && !Sweep(entity, *attack, i, current[i])) return;
}

// The result says whether to go on with the remaining spheres, not whether something was hit; a
// miss returns true.
bool gcEntityAttackState::Sweep(gcEntity& entity, gcEntityAttack& attack, int sphere, const mVector3& to) {
    eDynamicGeom* geom = entity.GetGeom();
    eRayCast cast(attack.m_CollisionMask.Get());
    cast.Init(m_aPositions[sphere], to, attack.m_HitSpheres[sphere]->m_fRadius, attack.m_CollisionMask.Get(),
              false);
    cast.AddIgnoredGeom(geom->GetRoot());
    cast.SetQueryFlag(attack.m_bQueryOptionOff ? 0 : 1);
    if (!geom->GetWorld() || !cast.SphereCast(geom->GetWorld(), geom->GetRoom())) return true;
    gcEntity* hit = cast.m_result.pGeom ? DynamicCast<gcEntity>(cast.m_result.pGeom->GetOwner()) : nullptr;
    // One entity is struck once per attack, even if several spheres or later steps touch it.
    if (HasHit(hit)) return true;
    // Remembered before any event is raised: a script that begins another attack clears the list,
    // and a later entry would make the new attack pass over this entity.
    if (hit) RememberHit(hit);
    mMatrix4 contact = mMatrix4::Identity();
    contact.SetLookDirection(cast.m_result.vNormal);
    contact[3] = cast.m_result.vPoint;
    gcScriptFrame frame;
    gcEventParams params(&entity, hit, &contact);
    if (attack.m_bTouchSurfaces) {
        if (gcSurface* surface = DynamicCast<gcSurface>(cast.m_result.hSurface.Get())) {
            // Both events share this frame, so the resolved entry is in place for the surface's
            // event and still there when m_OnHit is raised.
            attack.m_SurfaceEntry.Resolve(frame.EnumEntries[0]);
            surface->GetEvent(gcSurface::EVENT_TOUCHEDATTACK).Raise(params, frame);
        }
    }
    attack.m_OnHit.Raise(params, frame);
    // False once a script has reset the run, even if it began this same attack again, since that
    // is only pending until PromoteNext.
    return m_pCurAttack == &attack;
}

// -- Pool resets ------------------------------------------------------------------------------------

void gcEntityAttackState::OnPoolReset(const gcEntity* entity, cMemPool* pool, uint32_t mask) {
    // These are plain pointers, so one attack inside the pool is enough to drop the whole run.
    // After Reset none is left to check.
    const gcEntityAttack* held[] = {m_pCurAttack, m_pNextAttack, m_apBranchAttacks[0], m_apBranchAttacks[1]};
    for (const gcEntityAttack* attack : held) {
        if (!attack || !cMemPool::Contains(attack, pool, mask)) continue;
        gcEntity::Report("MemPool [%s] containing Custom Attack for entity [%s] is being deleted.",
                         pool ? pool->GetName() : "???", entity ? entity->GetName() : "???");
        Reset();
        return;
    }
}

// -- The network ------------------------------------------------------------------------------------

gcEntityAttack* gcEntityAttackState::GetCustomAttack(gcEntityCustomAttack*) {
    // TODO(custom attacks): the custom attack's wrapped attack.
    return nullptr;
}

// One bit tells whether there is an attack, a second whether it is custom, then a handle or a set
// index follows. A null attack costs a single bit. ReadAttackRef must take the same steps in the
// same order.
void gcEntityAttackState::WriteAttackRef(cBitStreamWriter& writer, const cBaseArray<gcEntityAttackSet>& sets,
                                         const gcEntityAttack* attack) {
    writer.TransferBool(attack != nullptr);
    if (!attack) return;
    cBase* owner = attack->GetOwner();
    gcEntityCustomAttack* custom = owner && owner->GetType() == gcEntityCustomAttack::Type()
                                       ? static_cast<gcEntityCustomAttack*>(owner)
                                       : nullptr;
    writer.TransferBool(custom != nullptr);
    if (custom) {
        writer << cHandleT<gcEntityCustomAttack>(custom);
        return;
    }
    gcEntityAttackSet::TransferIndex(writer, sets, attack, true);
}

gcEntityAttack* gcEntityAttackState::ReadAttackRef(cBitStreamReader& reader,
                                                   const cBaseArray<gcEntityAttackSet>& sets) {
    if (!reader.ReadBool()) return nullptr;
    if (reader.ReadBool()) {
        cHandleT<gcEntityCustomAttack> custom;
        reader >> custom;
        return GetCustomAttack(custom.Get());
    }
    return gcEntityAttackSet::ReadIndex(reader, sets, true);
}

void gcEntityAttackState::Write(cBitStreamWriter& writer, const cBaseArray<gcEntityAttackSet>& sets,
                                bool full) const {
    WriteAttackRef(writer, sets, m_pCurAttack);
    WriteAttackRef(writer, sets, m_pNextAttack);
    // The flag itself is not sent, so both ends must pass the same value or the reader loses its
    // place in the stream.
    if (!full) return;
    WriteAttackRef(writer, sets, m_apBranchAttacks[0]);
    WriteAttackRef(writer, sets, m_apBranchAttacks[1]);
    // One bit per branch. Branches are spelled out by index here, in Read and in OnPoolReset, so a
    // change to MAX_BRANCHES must reach all three.
    writer.TransferU(m_nEndedBranches & 0x3u, MAX_BRANCHES);
}

void gcEntityAttackState::Read(cBitStreamReader& reader, const cBaseArray<gcEntityAttackSet>& sets,
                               bool full) {
    m_pCurAttack = ReadAttackRef(reader, sets);
    m_pNextAttack = ReadAttackRef(reader, sets);
    // A short update leaves the branches and their ended bits as they were on this side.
    if (!full) return;
    m_apBranchAttacks[0] = ReadAttackRef(reader, sets);
    m_apBranchAttacks[1] = ReadAttackRef(reader, sets);
    m_nEndedBranches = reader.ReadU(MAX_BRANCHES);
}
