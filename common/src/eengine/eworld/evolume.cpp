/*
 * Detects when a moving point enters, stays in or leaves a sphere, a box or a flat gate. An active
 * volume that has a world is filed by eWorld::UpdateVolumeLocation, either in a room or in the
 * world's own ring, and changes to its world, transform or active flag redo or undo that. Queries
 * arrive at TestQuery, whose cheap rejections come before ClassifyMove looks at the real shape and
 * adds the volume to the query's result lists.
 */
#include "eengine/eworld/evolume.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "ccore/cthread.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/evolumequery.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mbox.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msphere.h"
#include "mmath/mvolume.h"

cCLASS_NOCOPY(eVolume, "Volume", 56,
              cRecord<eVolume, cBase, eVolume::VERSION, eVolume::VERSION, cField<&eVolume::m_nType>,
                      cField<&eVolume::m_fRadius>, cField<&eVolume::m_size>, cField<&eVolume::m_transform>>);

namespace {

constexpr int OUTSIDE = static_cast<int>(mVolume::NONE);
constexpr int UNKNOWN = static_cast<int>(mVolume::PARTIAL);
constexpr int INSIDE = static_cast<int>(mVolume::FULL);

}  // namespace

eVolume::eVolume(cBase* owner) : cBase(owner), m_size(1.0f, 1.0f, 0.0f) { m_transform.SetIdentity(); }

eVolume::~eVolume() { Unplace(); }

void eVolume::CopyFrom(const cBase* source) {
    const eVolume* from = DynamicCast<eVolume>(source);
    if (!from || from == this) return;
    Record::CopyFrom(*this, source);
    // The source's world, room, ring and links stay with the source.
    m_nFilterId = from->m_nFilterId;
    // Stored directly rather than through SetVolumeFlags, so a copied active flag places nothing
    // here; a later SetWorld or SetTransform does.
    m_nVolumeFlags = from->m_nVolumeFlags;
    m_nVolumeMask = from->m_nVolumeMask;
    m_nVisitStamp = from->m_nVisitStamp;
}

// The volume is filed in a room or in the world's ring, and the room takes precedence. m_pWorld is
// kept, so the volume can be placed again; unplacing one that is in no ring does nothing.
void eVolume::Unplace() {
    if (m_pPrimaryRoom) {
        m_pPrimaryRoom->RemoveVolume(this);
    } else if (m_pWorld) {
        m_pWorld->RemoveVolume(this);
    }
}

void eVolume::SetWorld(eWorld* world) {
    if (world == m_pWorld) return;
    cASSERTEXPR(m_pWorld == nullptr, "m_pWorld == NULL", "World set multiple times!!");
    // Links into the old world's rooms must not outlive the move.
    if (m_pPrimaryRoom || IsInWorldRing()) Unplace();
    // Assigned after Unplace, which needs the old world to unlink from, and before the new world
    // is asked to place the volume.
    m_pWorld = world;
    if (m_pWorld && (m_nVolumeFlags & VF_ACTIVE)) m_pWorld->UpdateVolumeLocation(this);
}

// Only stores the values. A volume already placed is filed by its new radius at the next
// relocation, for example through SetTransform.
void eVolume::SetShape(int type, float radius, const mVector3& size) {
    m_nType = type;
    m_fRadius = radius;
    m_size = size;
}

// SetShape has to come first, because placement relies on a valid type and a positive radius.
void eVolume::SetTransform(const mMatrix4& transform) {
    cASSERTEXPR(m_nType != VOLUME_INVALID, "type != VOLUME_INVALID", nullptr);
    cASSERTEXPR(m_fRadius > 0.0f, "fRadius > 0.0f", nullptr);
    m_transform = transform;
    if (m_pWorld && (m_nVolumeFlags & VF_ACTIVE)) m_pWorld->UpdateVolumeLocation(this);
}

void eVolume::SetVolumeFlags(uint32_t flagsOn, uint32_t flagsOff) {
    cASSERTEXPR(!(flagsOn & flagsOff), "!( nFlagsOn & nFlagsOff )", nullptr);
    // The two masks must not overlap; if they do, flagsOff wins.
    const uint8_t flags = static_cast<uint8_t>((m_nVolumeFlags | flagsOn) & ~flagsOff);
    if (flags == m_nVolumeFlags) return;
    const uint8_t changed = flags ^ m_nVolumeFlags;
    m_nVolumeFlags = flags;
    if (!(changed & VF_ACTIVE)) return;
    if (flags & VF_ACTIVE) {
        if (m_pWorld) m_pWorld->UpdateVolumeLocation(this);
    } else {
        Unplace();
    }
}

void eVolume::TestQuery(int stamp, eVolumeQuery* query, uint64_t filterId) {
    if (m_nVisitStamp == stamp) return;
    // Stamped before the other tests, so a volume met again in the same query is skipped even if
    // it was rejected the first time.
    m_nVisitStamp = stamp;
    if (!(m_nVolumeMask & query->GetQueryMask())) return;
    // A filter id of 0 on the volume accepts every query.
    if (m_nFilterId != 0 && m_nFilterId != filterId) return;
    const mSphere& move = query->GetSphere();
    // The query's sphere encloses the whole move: a volume of radius 2 and a move of length 6 give
    // a reach of 5.
    const float reach = m_fRadius + move.GetRadius();
    if (mVector3::DistanceSq(m_transform.m_pos, move.GetCenter()) > reach * reach) return;
    ClassifyMove(query);
}

// Boundary points count as inside. A gate has no interior, so it gets UNKNOWN and is handled by
// CrossesGate instead.
int eVolume::ContainsPoint(const mVector3& point) const {
    if (m_nType == VOLUME_SPHERE)
        return mVector3::DistanceSq(point, m_transform.m_pos) <= m_fRadius * m_fRadius ? INSIDE : OUTSIDE;
    if (m_nType != VOLUME_BOX) return UNKNOWN;
    mVector3 local;
    local.InverseTransform(point, m_transform);
    for (int i = 0; i < 3; ++i)
        if (local[i] < -0.5f * m_size[i] || local[i] > 0.5f * m_size[i]) return OUTSIDE;
    return INSIDE;
}

bool eVolume::SegmentTouches(const mVector3& from, const mVector3& to) const {
    if (m_nType == VOLUME_SPHERE) return RaySphere(mRay(from, to), mSphere(m_transform.m_pos, m_fRadius));
    if (m_nType != VOLUME_BOX) return false;
    // In the volume's own space the box is axis-aligned and centred on the origin.
    mRay local;
    local.InverseTransform(mRay(from, to), m_transform);
    mVector3 half;
    half.SetScaled(m_size, 0.5f);
    return RayBox(local, mBox(-half, half));
}

// Writes prev and cur only once the move is known to meet the gate's rectangle; on the earlier
// returns they keep the caller's values.
bool eVolume::CrossesGate(const eVolumeQuery& query, int& prev, int& cur) const {
    mVector3 from, to;
    from.InverseTransform(query.GetPrevious(), m_transform);
    to.InverseTransform(query.GetCurrent(), m_transform);
    // The gate's plane is local y = 0, its front facing -y.
    const float dy = from.y - to.y;
    if (dy == 0.0f) return false;
    // Fraction of the move at which y reaches 0: from y = -2 to y = 6, dy is -8 and t is 0.25.
    const float t = from.y / dy;
    // Written as a negated range test so that a NaN is rejected too.
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    mVector3 hit;
    hit.Lerp(from, to, t);
    // The gate stands upright in local space: m_size.y is its extent along z, not y.
    const float halfWidth = 0.5f * m_size.x, halfHeight = 0.5f * m_size.y;
    if (hit.x < -halfWidth || hit.x > halfWidth || hit.z < -halfHeight || hit.z > halfHeight) return false;
    prev = from.y <= 0.0f ? INSIDE : OUTSIDE;
    cur = to.y <= 0.0f ? INSIDE : OUTSIDE;
    // Rounding can bring t to 1 for a move that stops just short of the plane. Rejecting
    // outside-to-outside here upholds ClassifyMove's assertion that gates do not reach its last
    // branch.
    return prev != OUTSIDE || cur != OUTSIDE;
}

void eVolume::ClassifyMove(eVolumeQuery* query) {
    int prev = UNKNOWN, cur = UNKNOWN;
    if (m_nType == VOLUME_SPHERE || m_nType == VOLUME_BOX) {
        prev = ContainsPoint(query->GetPrevious());
        cur = ContainsPoint(query->GetCurrent());
    } else if (m_nType == VOLUME_PLANE && !CrossesGate(*query, prev, cur)) {
        return;
    }
    cASSERTEXPR(cur != UNKNOWN && prev != UNKNOWN,
                "curContainment != mVolume::PARTIAL && prevContainment != mVolume::PARTIAL", nullptr);
    const int flags = query->GetQueryFlags();
    if (cur == INSIDE && prev == OUTSIDE) {
        query->AddEntered(this);
    } else if (cur == OUTSIDE && prev == INSIDE) {
        query->AddExited(this);
    } else if (cur == INSIDE && prev == INSIDE) {
        // Staying inside normally gives one "inside" result. QF_EXITBOTH replaces it with
        // "exited", and QF_ENTERBOTH adds "entered" to whichever applies.
        if (!(flags & eVolumeQuery::QF_EXITBOTH)) query->AddInside(this);
        if (flags & eVolumeQuery::QF_ENTERBOTH) query->AddEntered(this);
        if (flags & eVolumeQuery::QF_EXITBOTH) query->AddExited(this);
    } else {
        cASSERTEXPR(m_nType != VOLUME_PLANE, "type != VOLUME_PLANE", nullptr);
        // Both ends outside: the move may still have passed through.
        if (SegmentTouches(query->GetPrevious(), query->GetCurrent())) {
            query->AddEntered(this);
            query->AddExited(this);
        }
    }
}
