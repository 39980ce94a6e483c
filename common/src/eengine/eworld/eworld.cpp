/*
 * Keeps track of what lies where in a world and walks it for culling and volume queries. Geoms and
 * volumes are filed in the room that contains their centre, or in the world's own rings when no
 * room takes them; special geoms sit in separate bin rings. The rings are circular lists threaded
 * through the objects themselves. Culling holds an eWorldLock, under which adding, removing and
 * moving geoms is refused, and each traversal takes a fresh stamp so that objects reached twice
 * can be recognised.
 */
#include "eengine/eworld/eworld.h"

#include "ccore/cassert.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cprofilescope.h"
#include "ccore/cthread.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/evolume.h"
#include "eengine/eworld/evolumequery.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/msphere.h"

namespace {

// The layer override of each bin ring while it is culled: bin 0 in layer 0, the weather of bin 1
// in layer 6, and the world bin with its materials' own layers.
struct BinLayer {
    bool bOverride;
    int nLayer;
};
constexpr BinLayer BIN_LAYERS[eWorld::WGB_MAXBINS] = {{true, 0}, {true, 6}, {false, 2}};

}  // namespace

template <class T>
void eWorld::RingAppend(T*& head, T* item) {
    // A non-null next link means the item is already in a ring, since even a lone item points to
    // itself. Appending twice is therefore harmless.
    if (item->m_pWorldNext) return;
    if (!head) {
        item->m_pWorldPrev = item->m_pWorldNext = item;
        head = item;
        return;
    }
    // The head's previous link is the tail, so appending needs no walk.
    T* tail = head->m_pWorldPrev;
    item->m_pWorldPrev = tail;
    item->m_pWorldNext = head;
    tail->m_pWorldNext = item;
    head->m_pWorldPrev = item;
}

// Does nothing for an item that is in no ring. The head moves on if it was the item, and becomes
// null when the item was alone.
template <class T>
void eWorld::RingUnlink(T*& head, T* item) {
    if (!item->m_pWorldNext) return;
    if (item->m_pWorldNext == item) {
        if (head == item) head = nullptr;
    } else {
        if (head == item) head = item->m_pWorldNext;
        item->m_pWorldPrev->m_pWorldNext = item->m_pWorldNext;
        item->m_pWorldNext->m_pWorldPrev = item->m_pWorldPrev;
    }
    // Null links are what marks the item as free for RingAppend.
    item->m_pWorldPrev = item->m_pWorldNext = nullptr;
}

// The walk ends on coming round to head again, so in a ring of several items fn must not unlink
// the head.
template <class T, class F>
void eWorld::ForEachInRing(T* head, F&& fn) {
    T* item = head;
    if (!item) return;
    do {
        T* next = item->m_pWorldNext;
        fn(item);
        item = next;
    } while (item != head);
}

template <class T, class F>
void eWorld::RingClear(T*& head, F&& onUnlinked) {
    while (T* item = head) {
        // Unlinked before the callback runs, so the loop moves on to a new head whatever the
        // callback does with the item.
        RingUnlink(head, item);
        onUnlinked(item);
    }
}

eWorld::~eWorld() {
    cASSERTEXPR(m_pFirstRoomSet == nullptr, "m_pFirstRoomSet == NULL", nullptr);
    cASSERTEXPR(m_pFirstRoom == nullptr, "m_pFirstRoom == NULL", nullptr);
    cASSERTEXPR(m_pFirstGeom == nullptr, "m_pFirstGeom == NULL", nullptr);
    cASSERTEXPR(m_pFirstSound == nullptr, "m_pFirstSound == NULL", nullptr);
    cASSERTEXPR(m_pFirstVolume == nullptr, "m_pFirstVolume == NULL", nullptr);
    for (int i = 0; i < WGB_MAXBINS; ++i)
        cASSERTEXPR(m_pFirstBinGeom[i] == nullptr, "m_pFirstBinGeom[i] == NULL", nullptr);
    // What is left would point at a world that is gone.
    RingClear(m_pFirstRoomSet, [](eRoomSet*) {});
    RingClear(m_pFirstRoom, [](eRoom* room) { room->m_pWorld = nullptr; });
    const auto forget = [](eGeom* geom) { geom->m_pWorld = nullptr; };
    RingClear(m_pFirstGeom, forget);
    for (eGeom*& head : m_pFirstBinGeom) RingClear(head, forget);
    RingClear(m_pFirstVolume, [](eVolume* volume) { volume->m_pWorld = nullptr; });
    // Sounds are not unlinked here; they are released through a hook, if one has been installed.
    if (m_pFirstSound && s_pReleaseSounds) s_pReleaseSounds(*this);
}

// Hands each traversal its own number. Volumes and RelocateRing compare stamps for equality only,
// so sign and order carry no meaning.
int eWorld::NextQueryStamp() { return static_cast<int>(s_nQueryStamp++); }

void eWorld::AddRoom(eRoom* room) {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    RingAppend(m_pFirstRoom, room);
}

void eWorld::RemoveRoom(eRoom* room) {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    RingUnlink(m_pFirstRoom, room);
}

void eWorld::AddRoomSet(eRoomSet* roomSet) {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    RingAppend(m_pFirstRoomSet, roomSet);
}

void eWorld::RemoveRoomSet(eRoomSet* roomSet) {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    RingUnlink(m_pFirstRoomSet, roomSet);
}

// Files a geom that belongs to no room. The sphere's w is its radius, and a negative one, like a
// cleared visible flag, leaves the geom unfiled.
void eWorld::AddGeom(eGeom* geom, const mVector3& sphere) {
    if (IsLocked()) {
        cREPORT("AddGeom called while world was locked!");
        return;
    }
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    cASSERTEXPR(geom->m_pPrimaryRoom == nullptr, "pGeom->m_pPrimaryRoom == NULL", nullptr);
    if (geom->m_pPrimaryRoom) return;
    if (!(geom->GetGeomFlags() & eGeom::GF_VISIBLE) || sphere.w < 0.0f) return;
    if (geom->GetGeomFlags() & eGeom::GF_WORLDBIN) {
        AddGeomToBin(geom, WGB_WORLD);
    } else {
        RingAppend(m_pFirstGeom, geom);
    }
}

void eWorld::RemoveGeom(eGeom* geom) {
    if (IsLocked()) {
        cREPORT("RemoveGeom called while world was locked!");
        return;
    }
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    cASSERTEXPR(geom->m_pPrimaryRoom == nullptr, "pGeom->m_pPrimaryRoom == NULL", nullptr);
    if (geom->m_pPrimaryRoom) return;
    if (geom->GetGeomFlags() & eGeom::GF_WORLDBIN) {
        RemoveGeomFromBin(geom, WGB_WORLD);
    } else {
        UnlinkFromGeomRing(geom);
    }
}

void eWorld::AddGeomToBin(eGeom* geom, int bin) {
    cASSERTEXPR(bin >= 0 && bin < WGB_MAXBINS, "bin < WGB_MAXBINS", nullptr);
    cASSERTEXPR(geom->m_pPrimaryRoom == nullptr, "pGeom->m_pPrimaryRoom == NULL", nullptr);
    if (bin < 0 || bin >= WGB_MAXBINS || geom->m_pPrimaryRoom) return;
    RingAppend(m_pFirstBinGeom[bin], geom);
}

void eWorld::RemoveGeomFromBin(eGeom* geom, int bin) {
    cASSERTEXPR(bin >= 0 && bin < WGB_MAXBINS, "bin < WGB_MAXBINS", nullptr);
    cASSERTEXPR(geom->m_pPrimaryRoom == nullptr, "pGeom->m_pPrimaryRoom == NULL", nullptr);
    if (bin < 0 || bin >= WGB_MAXBINS) return;
    RingUnlink(m_pFirstBinGeom[bin], geom);
}

void eWorld::RemoveGeomFromLists(eGeom* geom) {
    if (geom->m_pPrimaryRoom) {
        geom->m_pPrimaryRoom->RemoveGeom(geom);
        return;
    }
    // A geom going away leaves whichever ring holds it, locked or not.
    UnlinkFromGeomRing(geom);
}

// Finds which head pointer, if any, refers to the geom. An item in mid-ring is unlinked through
// its neighbours alone, so when no bin head matches, passing m_pFirstGeom is right even for a geom
// inside a bin: RingUnlink changes that head only if it is the geom.
void eWorld::UnlinkFromGeomRing(eGeom* geom) {
    if (!geom->m_pWorldNext) return;
    eGeom** head = &m_pFirstGeom;
    for (eGeom*& bin : m_pFirstBinGeom)
        if (bin == geom) head = &bin;
    RingUnlink(*head, geom);
}

// The clearance is stored plus one, so 0 means not measured and 1 means none. A stored 1 + 3 *
// CLEARANCE_UNITS stands for a distance of 3, and moves with distanceSq below 9 pass.
bool eWorld::StaysInClearance(const eGeom* geom, float distanceSq) {
    if (geom->m_nLocationClearance <= 1) return false;
    const float clearance = static_cast<float>(geom->m_nLocationClearance - 1) / eGeom::CLEARANCE_UNITS;
    return distanceSq < clearance * clearance;
}

void eWorld::KeepClearance(eGeom* geom, const eRoom* room) {
    if (geom->m_nLocationClearance != 0) return;  // known, too small for this move
    const float clearance = room->GetInsideClearance(geom->m_locationSphere) * eGeom::CLEARANCE_UNITS;
    // The cap keeps the sum within 65535, the most a uint16_t holds. The cast rounds down, so a
    // scaled clearance of 12.7 is stored as 13 and read back as 12: rounding does not overstate
    // it.
    geom->m_nLocationClearance = static_cast<uint16_t>(1.0f + (clearance < 65534.0f ? clearance : 65534.0f));
}

// Refiles a geom after it has moved, doing as little as possible: first the remembered sphere and
// clearance are tried, then a lookup in the current room, and only then a search for another room.
// A geom that no room accepts ends up in the world's ring.
void eWorld::UpdateGeomLocation(eGeom* geom) {
    cASSERTEXPR(geom->GetGeomFlags() & eGeom::GF_VISIBLE, "pGeom->GetGeomFlags( ) & eGeom::GF_VISIBLE",
                nullptr);
    if (IsLocked()) {
        cREPORT("UpdateGeomLocation called while world was locked!");
        return;
    }
    if (geom->GetGeomFlags() & eGeom::GF_WORLDBIN) {
        // World-bin geoms are not filed by position; unlinking and appending puts the geom at the
        // end of its bin.
        RemoveGeomFromBin(geom, WGB_WORLD);
        AddGeomToBin(geom, WGB_WORLD);
        return;
    }
    const float radius = geom->GetScaledRadius();
    if (!(radius > 0.0f)) return;
    eRoom* oldRoom = geom->m_pPrimaryRoom;
    // Whether the geom's sphere lies wholly inside the remembered one (mSphere::Classify's FULL),
    // from the geom's own fields: the common small move returns below before any sphere is made.
    const mVector3& position = geom->m_localToWorld.m_pos;
    // How far the centre may drift before the geom pokes out of the remembered sphere: radius 5
    // remembered and 3 actual leave a margin of 2.
    const float margin = geom->m_locationSphere.w - radius;
    const float distanceSq = mVector3::DistanceSq(geom->m_locationSphere, position);
    const bool inside = margin > 0.0f && distanceSq <= mSquare(margin);
    // Small moves inside the remembered sphere cost nothing; within the clearance kept about its
    // centre, not even the room's point lookup.
    if (inside && (!oldRoom || StaysInClearance(geom, distanceSq))) return;
    mVector3 sphere = position;
    sphere.w = radius;
    // The lookup uses the sphere's centre only.
    const bool atHome = oldRoom && oldRoom->FindRoomAt(sphere) == oldRoom;
    if (inside && atHome) {
        KeepClearance(geom, oldRoom);
        return;
    }
    geom->m_locationSphere = sphere;
    // The slack is what gives later small moves a positive margin, so they can return early.
    geom->m_locationSphere.w = sphere.w + eGeom::LOCATION_SLACK;
    // The old clearance was measured about the old centre; zero makes KeepClearance measure again.
    geom->m_nLocationClearance = 0;
    bool placed = false;
    if (atHome) {
        placed = oldRoom->AddGeom(geom, mSphere(sphere, sphere.w));
        // The geom may still be filed here from before, and the AddGeom fallback below accepts
        // only geoms without a room.
        if (!placed) oldRoom->RemoveGeom(geom);
    } else {
        if (oldRoom) {
            oldRoom->RemoveGeom(geom);
        } else {
            RemoveGeom(geom);
        }
        if (eRoom* room = FindRoom(oldRoom, sphere)) placed = room->AddGeom(geom, mSphere(sphere, sphere.w));
    }
    if (!placed) AddGeom(geom, sphere);
}

// Inactive volumes and negative radii are left out of the ring, so a query walking it does not
// meet them.
void eWorld::AddVolume(eVolume* volume, const mVector3& sphere) {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    cASSERTEXPR(volume->m_pPrimaryRoom == nullptr, "pVolume->m_pPrimaryRoom == NULL", nullptr);
    if (volume->m_pPrimaryRoom) return;
    if (!(volume->GetVolumeFlags() & eVolume::VF_ACTIVE) || sphere.w < 0.0f) return;
    RingAppend(m_pFirstVolume, volume);
}

void eWorld::RemoveVolume(eVolume* volume) {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    RingUnlink(m_pFirstVolume, volume);
}

// Follows the same steps as UpdateGeomLocation, but without a remembered sphere: each call looks
// the room up again, however small the move.
void eWorld::UpdateVolumeLocation(eVolume* volume) {
    mVector3 sphere = volume->GetTransform().m_pos;
    sphere.w = volume->GetRadius();
    eRoom* oldRoom = volume->m_pPrimaryRoom;
    bool placed = false;
    if (oldRoom && oldRoom->FindRoomAt(sphere) == oldRoom) {
        placed = oldRoom->AddVolume(volume, mSphere(sphere, sphere.w));
        if (!placed) oldRoom->RemoveVolume(volume);
    } else {
        if (oldRoom) {
            oldRoom->RemoveVolume(volume);
        } else {
            RemoveVolume(volume);
        }
        if (eRoom* room = FindRoom(oldRoom, sphere))
            placed = room->AddVolume(volume, mSphere(sphere, sphere.w));
    }
    if (!placed) AddVolume(volume, sphere);
}

// Tries the hint first, then the room sets in ring order; the first match wins. Returns null when
// the point is in no room.
eRoom* eWorld::FindRoom(eRoom* hint, const mVector3& point) const {
    if (hint)
        if (eRoom* room = hint->FindRoomAt(point)) return room;
    eRoomSet* set = m_pFirstRoomSet;
    if (!set) return nullptr;
    do {
        if (eRoom* found = set->FindRoomAt(point)) return found;
        set = set->m_pWorldNext;
    } while (set != m_pFirstRoomSet);
    return nullptr;
}

bool eWorld::IsPointInFluid(eRoom* hint, const mVector3& point) const {
    const eRoom* room = FindRoom(hint, point);
    return room && room->IsPointInFluid(point);
}

template <class T, class Place>
void eWorld::RelocateRing(T*& head, Place&& place) {
    // Re-placing changes the ring, so each batch is gathered first. Every gathered object is
    // stamped, and one that falls back into the ring is not gathered again, so the loop ends.
    const int stamp = NextQueryStamp();
    T* batch[RELOCATE_BATCH];
    for (;;) {
        int count = 0;
        // The head is read afresh on each pass, because placing the last batch may have moved it
        // into a room. A ring of two and a half batches takes three passes, and a fourth that
        // gathers nothing ends the loop.
        if (T* item = head) {
            do {
                if (item->m_nVisitStamp != stamp) {
                    item->m_nVisitStamp = stamp;
                    batch[count++] = item;
                }
                item = item->m_pWorldNext;
            } while (item != head && count < RELOCATE_BATCH);
        }
        if (count == 0) return;
        for (int i = 0; i < count; ++i) place(batch[i]);
    }
}

void eWorld::RelocateAll() {
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    RelocateRing(m_pFirstGeom, [this](eGeom* geom) {
        // A negative radius makes the margin negative, which defeats the early return and forces a
        // full placement.
        geom->m_locationSphere.w = -1.0f;
        UpdateGeomLocation(geom);
    });
    RelocateRing(m_pFirstVolume, [this](eVolume* volume) { UpdateVolumeLocation(volume); });
}

// Tests one chosen volume if the query names it; otherwise the world's ring and then the room
// sets. All share one stamp, so a volume reached by several routes is tested once.
void eWorld::QueryVolumes(eVolumeQuery* query, uint64_t filterId) {
    const int stamp = NextQueryStamp();
    if (eVolume* single = query->GetSingleVolume()) {
        single->TestQuery(stamp, query, filterId);
        return;
    }
    ForEachInRing(m_pFirstVolume, [&](eVolume* volume) { volume->TestQuery(stamp, query, filterId); });
    ForEachInRing(m_pFirstRoomSet, [&](eRoomSet* set) { set->QueryVolumes(stamp, query, filterId); });
}

void eWorld::Cull(eCamera* camera, const mFrustum* frustum, const mVector3& eye, eCameraBins* bins,
                  int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    static cProfileGroup s_profile("Cull");
    cProfileScope scope(&s_profile);
    // Done before the lock is taken, as UpdateGeomLocation refuses to move geoms in a locked
    // world.
    eGeom::UpdateAll();
    eWorldLock lock(this);
    const int stamp = NextQueryStamp();
    // A redraw with a given list of materials covers rooms and outside geoms only; bins and effect
    // slots belong to the ordinary pass.
    const bool ordinary = redrawCount == 0;
    if (ordinary && !(bins->GetBinMask() & BIN_NOWORLDBINS)) CullBins(stamp, camera, frustum, bins, fade);
    CullRooms(stamp, camera, frustum, eye, bins, redrawCount, redrawMaterials, fade);
    CullOutside(stamp, camera, frustum, bins, redrawCount, redrawMaterials, fade);
    if (ordinary && (bins->GetBinMask() & eCameraBins::BIN_SCREEN))
        camera->GetEffectSlots().AddToBins(camera, bins);
}

void eWorld::CullBins(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, float fade) {
    // World-bin geoms (sky domes, decals) end at the draw distance, whatever the camera's far plane.
    mFrustum limited = *frustum;
    mPlane& farPlane = limited.GetPlane(mFrustum::PLANE_FAR);
    // The far plane faces the near one, hence the negated sum: a near D of 5 and a draw distance
    // of 100 give -105.
    farPlane.SetD(-(frustum->GetPlane(mFrustum::PLANE_NEAR).GetD() + camera->GetDrawDistance()));
    for (int bin = 0; bin < WGB_MAXBINS; ++bin) {
        bins->SetSortMode(BIN_LAYERS[bin].bOverride, BIN_LAYERS[bin].nLayer);
        ForEachInRing(m_pFirstBinGeom[bin], [&](eGeom* geom) {
            if (!bins->TakesBins(geom->GetBinMask())) return;
            // Only geoms flagged for the world bin get the shortened view; others placed in a bin
            // keep the caller's frustum.
            const mFrustum* view = (geom->GetGeomFlags() & eGeom::GF_WORLDBIN) ? &limited : frustum;
            geom->Cull(stamp, camera, view, bins, mFrustum::CLIP_START, 0, nullptr, fade);
        });
    }
}

void eWorld::CullRooms(int stamp, eCamera* camera, const mFrustum* frustum, const mVector3& eye,
                       eCameraBins* bins, int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    // A cached room that no longer holds the camera is replaced for this cull only.
    eRoom* room = camera->GetRoom();
    // The cached room has just failed, so it is not passed as a hint and all room sets are
    // searched.
    if (room && !room->FindRoomAt(eye)) room = FindRoom(nullptr, eye);
    if (room) {
        room->Cull(stamp, camera, bins, frustum, eye, nullptr, nullptr, redrawCount, redrawMaterials, fade);
        return;
    }
    // Reached when the eye is in no room. The warning line is created on first need and reused
    // afterwards, and every room set is culled instead of starting from one room.
    static cProfiler* s_pOutsideLine = nullptr;
    if (!s_pOutsideLine) s_pOutsideLine = new cProfiler(cProfiler::LEVEL_WARNING);
    s_pOutsideLine->SetText(OUTSIDE_WARNING);
    ForEachInRing(m_pFirstRoomSet, [&](eRoomSet* set) {
        set->CullRooms(stamp, camera, frustum, bins, redrawCount, redrawMaterials, fade);
    });
}

// Covers the geoms that no room holds. Each is tested by its current position and scaled radius,
// not by the padded sphere remembered for placement.
void eWorld::CullOutside(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins,
                         int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    ForEachInRing(m_pFirstGeom, [&](eGeom* geom) {
        if (!bins->TakesBins(geom->GetBinMask())) return;
        const mSphere sphere(geom->m_localToWorld.m_pos, geom->GetScaledRadius());
        // The clip result is passed on to the geom's own Cull, in place of the CLIP_START that
        // CullBins uses.
        const int clip = frustum->ClipSphere(sphere, mFrustum::CLIP_START);
        if (clip != mFrustum::CLIP_OUTSIDE)
            geom->Cull(stamp, camera, frustum, bins, static_cast<uint32_t>(clip), redrawCount,
                       redrawMaterials, fade);
    });
}

// Counts rather than sets a flag, so locks can nest: the world opens again when the last one is
// destroyed. The world must outlive the lock, whose destructor writes to it.
eWorldLock::eWorldLock(eWorld* world) : m_pWorld(world) { ++m_pWorld->m_nLockCount; }

eWorldLock::~eWorldLock() {
    --m_pWorld->m_nLockCount;
    cASSERTEXPR(m_pWorld->m_nLockCount >= 0, "m_nLockCount >= 0", nullptr);
}
