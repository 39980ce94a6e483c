/*
 * Moves a target parameter along an ePath ahead of a follower and reports when both are near the
 * end. Start turns fractions of the path's length into parameters; Advance then finds the path
 * point nearest the follower and puts the target a lead distance beyond it, so Start must come
 * first. WriteBits and ReadBits carry this state through a bit stream and must keep the same field
 * order.
 */
#include "eengine/eworld/epathfollower.h"

#include <initializer_list>

#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "mmath/mscalar.h"

namespace {

float Closest(const ePath& path, const mVector3& follower, bool in3D) {
    return in3D ? path.GetClosestParam(follower) : path.GetClosestParam2D(follower);
}

}  // namespace

void ePathFollower::Start(const ePathStart& request) {
    const bool samePath = request.m_hPath == m_hPath;
    m_hPath = request.m_hPath;
    const ePath* path = m_hPath.Get();
    if (!path) return;
    m_fEndParam = path->GetParamAtDistance(path->GetLength() * request.m_fEnd, 0.0f, true);
    m_fClosestParam = Closest(*path, request.m_follower, request.m_b3D);
    if (request.m_bStartAtNearest) {
        // Starting again on the same path keeps the current target instead of jumping to the
        // nearest point.
        if (!samePath) m_fParam = m_fClosestParam;
    } else {
        m_fParam = path->GetParamAtDistance(path->GetLength() * request.m_fStart, 0.0f, true);
    }
}

bool ePathFollower::Advance(const ePathAdvance& request) {
    if (mAbs(request.m_fLead) < ePath::EPSILON) return false;
    const ePath* path = m_hPath.Get();
    // With no path to follow, the movement counts as finished.
    if (!path || path->GetNumPoints() == 0) return true;
    m_fClosestParam = Closest(*path, request.m_follower, request.m_b3D);
    if (request.m_step.GetTicks() != 0) {
        // The minimum of 0.01 also replaces negative leads. With the nearest point at distance 7
        // and a lead of 2, the target goes to 9, or to 5 when the end lies behind.
        const float lookAhead = request.m_fLead > 0.01f ? request.m_fLead : 0.01f;
        const float at = path->GetDistanceAt(m_fClosestParam);
        const bool forward = m_fClosestParam <= m_fEndParam;
        m_fParam =
            path->GetParamAtDistance(forward ? at + lookAhead : at - lookAhead, m_fClosestParam, forward);
    }
    const float end = path->GetDistanceAt(m_fEndParam);
    return mAbs(path->GetDistanceAt(m_fClosestParam) - end) <= request.m_fTolerance &&
           mAbs(path->GetDistanceAt(m_fParam) - end) <= request.m_fTolerance;
}

bool ePathFollower::WriteBits(cBitStreamWriter& stream) const {
    bool ok = m_hPath.Transfer(stream);
    for (float value : {m_fParam, m_fEndParam, m_fClosestParam})
        ok = stream.TransferQuantized(value, PARAM_INT_BITS, PARAM_FRAC_BITS, true) && ok;
    return ok;
}

void ePathFollower::ReadBits(cBitStreamReader& stream) {
    m_hPath.ReadBits(stream);
    // Parameters beyond the path are clamped by the path's queries.
    m_fParam = stream.ReadQuantized(PARAM_INT_BITS, PARAM_FRAC_BITS, true);
    m_fEndParam = stream.ReadQuantized(PARAM_INT_BITS, PARAM_FRAC_BITS, true);
    m_fClosestParam = stream.ReadQuantized(PARAM_INT_BITS, PARAM_FRAC_BITS, true);
}
