/*
 * Keeps a fixed pool of square, fading decals and draws them in one batch per material. The pool
 * is used as a ring: m_nOldest and m_nLive mark the slots in use, while circular lists thread
 * those same slots together by material. Spawning takes the next ring slot and links it to its
 * material's list, Update ages the lists and frees slots, Cull queues one draw entry per filled
 * list, and Draw turns that list into quads. Decals whose material has gone move to a separate
 * undrawn list, so their slots stay counted until their life runs out.
 */
#include "eengine/emodels/edecalsystem.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mscalar.h"

cCLASS_NOCOPY(eDecalSystem, "Decal System", 409,
              cRecord<eDecalSystem, eGeom, eDecalSystem::VERSION, eDecalSystem::VERSION>);

namespace {

constexpr int WORLD_BIN = eWorld::WGB_WORLD;

// v turned about the unit axis n by the angle (degrees).
mVector3 TurnAbout(const mVector3& v, const mVector3& n, float angle) {
    // The part of v along n is left out of the sum, so the result is a true rotation only when v
    // is at right angles to n, as the axes of an unskewed location matrix are.
    mVector3 side;
    side.Cross(n, v);
    mVector3 out;
    out.SetWeightedSum(v, mCos(angle), side, mSin(angle));
    return out;
}

}  // namespace

eDecalSystem::eDecalSystem(cBase* owner) : eGeom(owner) { SetBinMask(1); }

void eDecalSystem::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eGeom::Initialize(pool, callBase);
    Clear();
}

void eDecalSystem::Clear() {
    for (eDecal& decal : m_decals) decal = eDecal();
    for (eDecalList& list : m_lists) list = eDecalList();
    m_dropped = eDecalList();
    m_nOldest = 0;
    m_nLive = 0;
}

void eDecalSystem::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eDecalSystem>(source);
    if (!from || from == this) return;
    eGeom::operator=(*from);
    // The rings point into the source's pool: the links are moved over by index.
    auto remap = [&](const eDecal* p) { return p ? &m_decals[p - from->m_decals] : nullptr; };
    for (int i = 0; i < MAX_DECALS; ++i) {
        // The plain copy brings over links into the source's pool, so both links are replaced
        // right after it. m_nList is an index and needs no such change.
        m_decals[i] = from->m_decals[i];
        m_decals[i].m_pNext = remap(from->m_decals[i].m_pNext);
        m_decals[i].m_pPrev = remap(from->m_decals[i].m_pPrev);
    }
    for (int i = 0; i < MAX_LISTS; ++i) {
        m_lists[i] = from->m_lists[i];
        m_lists[i].pFirstParticle = remap(from->m_lists[i].pFirstParticle);
    }
    m_dropped = from->m_dropped;
    m_dropped.pFirstParticle = remap(from->m_dropped.pFirstParticle);
    m_nOldest = from->m_nOldest;
    m_nLive = from->m_nLive;
}

// Opacity holds at 255 until FADE_TICKS remain, then falls linearly to 0. With half of FADE_TICKS
// left, the integer division gives 127.
uint32_t eDecalSystem::GetAlpha(int32_t life) {
    if (life < 0) return 0;
    if (life < FADE_TICKS) return static_cast<uint32_t>(life * 255 / FADE_TICKS);
    return 255;
}

// Looks for a list already holding the material before claiming a free one, so a material does not
// end up with two lists. Returns null when the material has no list and none is free.
eDecalList* eDecalSystem::FindList(cHandleT<eMaterial> material) {
    for (eDecalList& list : m_lists)
        if (list.hMaterial == material) return &list;
    for (eDecalList& list : m_lists) {
        if (!list.IsFree()) continue;
        list.hMaterial = material;
        return &list;
    }
    return nullptr;
}

// The list is circular, so first->m_pPrev is the tail. New decals go in there, which keeps the
// list in order of age with the oldest first.
void eDecalSystem::Link(eDecalList& list, eDecal& decal) {
    eDecal* first = list.pFirstParticle;
    if (!first) {
        list.pFirstParticle = decal.m_pNext = decal.m_pPrev = &decal;
    } else {
        decal.m_pNext = first;
        decal.m_pPrev = first->m_pPrev;
        first->m_pPrev->m_pNext = &decal;
        first->m_pPrev = &decal;
    }
    ++list.nParticles;
}

// A decal that is its own neighbour is the last one, and removing it empties the list. The caller
// must pass the list the decal is really in, since the head and the count are corrected there.
void eDecalSystem::Unlink(eDecalList& list, eDecal& decal) {
    if (decal.m_pNext == &decal) {
        list.pFirstParticle = nullptr;
    } else {
        decal.m_pPrev->m_pNext = decal.m_pNext;
        decal.m_pNext->m_pPrev = decal.m_pPrev;
        if (list.pFirstParticle == &decal) list.pFirstParticle = decal.m_pNext;
    }
    decal.m_pNext = decal.m_pPrev = nullptr;
    --list.nParticles;
}

void eDecalSystem::SpawnDecal(const mMatrix4& location, float size, bool randomRotation, float angle,
                              cHandleT<eMaterial> material) {
    const eMaterial* resolved = material.Get();
    const bool usable = resolved && resolved->IsA(eParticleSystemMtl::Type());
    cASSERTEXPR(usable, "hMaterial != NULL && hMaterial->IsA( eParticleSystemMtl::Type( ) )", nullptr);
    // A full pool refuses the new decal instead of recycling the oldest. This comes before
    // FindList, which may claim a list for the material.
    if (!usable || m_nLive >= MAX_DECALS) return;
    eDecalList* list = FindList(material);
    if (!list) return;
    // The live slots form one run starting at m_nOldest, so the next free slot follows it: oldest
    // 5 with 3 live gives slot 8, wrapped at the end of the pool.
    eDecal& decal = m_decals[(m_nOldest + m_nLive) % MAX_DECALS];
    Link(*list, decal);
    ++m_nLive;
    decal.m_nLife = LIFE_TICKS;
    decal.m_nList = static_cast<int32_t>(list - m_lists);

    const mVector3& n = location[1];
    mVector3 x = location[0], z = location[2];
    mVector3 centre;
    centre.SetAddScaled(location.m_pos, n, SURFACE_LIFT);
    // A random turn replaces the caller's angle rather than adding to it.
    if (randomRotation) angle = cGameRandSigned() * 180.0f;
    if (angle != 0.0f) {
        x = TurnAbout(x, n, angle);
        z = TurnAbout(z, n, angle);
    }
    const float h = size * 0.5f;
    // The corners lie half a size from the centre along each axis: for size 2 they are at (+1,+1),
    // (-1,+1), (+1,-1) and (-1,-1) in x and z. Draw relies on this order.
    decal.m_corners[0].SetWeightedSum(centre, 1.0f, x, h, z, h);
    decal.m_corners[1].SetWeightedSum(centre, 1.0f, x, -h, z, h);
    decal.m_corners[2].SetWeightedSum(centre, 1.0f, x, h, z, -h);
    decal.m_corners[3].SetWeightedSum(centre, 1.0f, x, -h, z, -h);
}

// The count is read once and the next link saved before unlinking, because Unlink changes the
// count and clears the links.
void eDecalSystem::Age(eDecalList& list, int32_t ticks) {
    eDecal* decal = list.pFirstParticle;
    for (int32_t i = list.nParticles; i > 0; --i) {
        eDecal* next = decal->m_pNext;
        decal->m_nLife -= ticks;
        if (decal->m_nLife < 1) {
            Unlink(list, *decal);
            --m_nLive;
            // The ring start moves by one per expiry, whichever slot expired. That holds because
            // decals start with equal life and lose the same ticks in an Update, so those expiring
            // together are the oldest run of the ring, even when spread over several lists.
            m_nOldest = (m_nOldest + 1) % MAX_DECALS;
        }
        decal = next;
    }
}

// The decals cannot be freed early, as that would leave holes in the ring's live run. They wait in
// m_dropped, undrawn, until Age expires them. Unlink must come before Link because both use the
// same two link fields.
void eDecalSystem::Drop(eDecalList& list) {
    cLogWarning("Decals being deleted because material was unloaded!");
    while (eDecal* decal = list.pFirstParticle) {
        Unlink(list, *decal);
        decal->m_nList = eDecal::LIST_DROPPED;
        Link(m_dropped, *decal);
    }
}

void eDecalSystem::Update(cTime elapsed) {
    if (m_nLive == 0) return;
    const int32_t ticks = elapsed.GetTicks();
    for (eDecalList& list : m_lists) {
        if (!list.hMaterial.Get()) {
            if (list.nParticles > 0) Drop(list);
            // A stale material would hold the list for good.
            list.hMaterial.Clear();
            continue;
        }
        if (list.nParticles == 0) continue;
        Age(list, ticks);
        if (list.nParticles == 0) {
            cASSERTEXPR(list.pFirstParticle == nullptr, "pList->pFirstParticle == NULL", nullptr);
            list.hMaterial.Clear();
        }
    }
    // Runs after the loop, so decals dropped in this update are still aged exactly once.
    Age(m_dropped, ticks);
}

void eDecalSystem::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins,
                        [[maybe_unused]] uint32_t clipFlags, int redrawCount,
                        eMaterial* const* redrawMaterials, float fade) {
    // The visit stamp keeps this geom from being queued twice in one pass.
    if (!(eCameraBins::GetRenderFlags() & RENDER_DECALS) || stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    if (redrawCount != 0 || redrawMaterials || m_nLive == 0) return;
    for (int i = 0; i < MAX_LISTS; ++i) {
        if (m_lists[i].nParticles == 0) continue;
        auto* material = DynamicCast<eGeomMtl>(m_lists[i].hMaterial.Get());
        if (!material) continue;
        // The list's index travels as the sub-index, by which Draw finds the list again.
        bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nBinBits, DRAW_FLAGS, camera, this,
                          static_cast<uint16_t>(i), 0.0f, 1.0f, fade);
    }
}

void eDecalSystem::Draw(const eDrawInfo& entry) {
    if (entry.m_nSubIndex >= MAX_LISTS) return;
    const eDecalList& list = m_lists[entry.m_nSubIndex];
    const bool filled = list.nParticles > 0 && !list.hMaterial.IsNull() && list.pFirstParticle;
    cASSERTEXPR(filled, "pList->nParticles > 0 && pList->hMaterial != NULL && pList->pFirstParticle != NULL",
                nullptr);
    if (!filled) return;
    auto* material = DynamicCast<eParticleSystemMtl>(list.hMaterial.Get());
    cASSERTEXPR(material != nullptr, "pMaterial != NULL", nullptr);
    ePrimBuilder builder;
    if (!material || !builder.BeginQuads(list.nParticles)) return;
    const eDecal* decal = list.pFirstParticle;
    for (int32_t i = 0; i < list.nParticles; ++i, decal = decal->m_pNext) {
        // White with the fade in the top byte: full alpha gives 0xFFFFFFFF, and alpha 127 gives
        // 0x7FFFFFFF.
        const mColor color(0x00FFFFFFu | GetAlpha(decal->m_nLife) << 24);
        builder.AddQuadVertex0(decal->m_corners[0], color, mVector2(0.0f, 0.0f));
        // Corners 1 and 2 change places here: u runs from +z to -z and v from +x to -x.
        builder.AddQuadVertex1(decal->m_corners[2], color, mVector2(1.0f, 0.0f));
        builder.AddQuadVertex2(decal->m_corners[1], color, mVector2(0.0f, 1.0f));
        builder.AddQuadVertex3(decal->m_corners[3], color, mVector2(1.0f, 1.0f));
    }
    builder.End();
    // The corners were stored in world space at spawn, so the identity matrix is used.
    material->SetupDraw(entry.m_pCamera, mMatrix4::Identity(), 1.0f, 1.0f);
    builder.Draw();
}

void eDecalSystem::OnAddedToWorld() {
    eWorld* world = GetWorld();
    cASSERTEXPR(world != nullptr, "m_pWorld != NULL", nullptr);
    if (world) world->AddGeomToBin(this, WORLD_BIN);
}

void eDecalSystem::OnRemovedFromWorld() {
    if (eWorld* world = GetWorld()) world->RemoveGeomFromBin(this, WORLD_BIN);
}
