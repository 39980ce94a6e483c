/*
 * Stores a path as a list of points and answers queries about it through one float parameter: the
 * whole part picks a segment and the fraction the place within it, so 1.5 is halfway between
 * points 1 and 2. Each point also keeps its running distance from the start, which lets queries
 * convert between parameter and distance. AddPoint does not fill those distances, so
 * RecomputeLengths must run after points are added or moved and before distances are used.
 * Nearest-point searches take four segments at a time where SSE is available and finish the rest
 * one by one.
 */
#include "eengine/eworld/epath.h"

#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"

void ePathPoint::Write(cWriteBlock& block) const {
    m_position.Write(block);
    block.WriteFloat(m_fRoll);
    block.WriteFloat(m_fDistance);
}

void ePathPoint::Read(cReadBlock& block) {
    m_position.Read(block);
    m_fRoll = block.ReadFloat();
    // Written as a negated range test so that NaN, which fails both comparisons, is also replaced
    // by 0.
    if (!(m_fRoll >= -180.0f && m_fRoll <= 180.0f)) m_fRoll = 0.0f;
    m_fDistance = block.ReadFloat();
}

cCLASS(ePath, "Path", 24,
       cRecord<ePath, cObject, ePath::VERSION, ePath::VERSION, cField<&ePath::points>,
               cField<&ePath::m_fLength>>);
cCLASS_STARTUP(ePathGroup);

ePath::ePath(cBase* owner) : cObject(owner) {}

float ePath::Clamp(float t) const {
    // NaN fails this test too and becomes 0, so callers can floor the result and use it as an
    // index. Index 0 does not exist on an empty path, which is why they check the point count
    // first.
    if (!(t >= 0.0f)) return 0.0f;
    const float last = GetLastParam();
    return last < 0.0f ? 0.0f : (t > last ? last : t);
}

namespace {

int Floor(float t) { return static_cast<int>(std::floor(t)); }

}  // namespace

float ePath::GetDistanceAt(float t) const {
    if (GetNumPoints() == 0) return 0.0f;
    t = Clamp(t);
    // At the end of the path the second clamp makes j equal i, so no point past the last is read.
    // With distances 0, 4 and 10, t = 1.5 gives 4 + 0.5 * 6 = 7.
    const int i = Floor(t), j = Floor(Clamp(t + 1.0f));
    return points[i].m_fDistance + (t - i) * (points[j].m_fDistance - points[i].m_fDistance);
}

void ePath::GetPositionAt(float t, mVector3& out) const {
    if (GetNumPoints() == 0) {
        out = mVector3::Zero();
        return;
    }
    t = Clamp(t);
    const int i = Floor(t), j = Floor(Clamp(t + 1.0f));
    if (i == j) {
        out = points[i].m_position;
    } else {
        out.Lerp(points[i].m_position, points[j].m_position, t - i);
    }
}

float ePath::GetRollAt(float t) const {
    if (GetNumPoints() == 0) return 0.0f;
    t = Clamp(t);
    const int i = Floor(t);
    const int j = t == GetLastParam() ? Floor(Clamp(t - 1.0f)) : Floor(Clamp(t + 1.0f));
    const float delta = mHeadingDelta(points[i].m_fRoll, points[j].m_fRoll);
    return mWrapHeading(points[i].m_fRoll + (t - i) * delta);
}

void ePath::GetTransformAt(float t, mMatrix4& out, bool reverse) const {
    if (GetNumPoints() == 0) {
        out.SetHeadingPitchRoll(0.0f, 0.0f, 0.0f);
        return;
    }
    t = Clamp(t);
    // A direction needs two different points. Forward travel lacks a next point only at the end,
    // while reverse travel at a whole t must use the segment below it. With four points, t = 2
    // uses points 2 and 3 forward, but 2 and 1 in reverse.
    const bool back = reverse ? (t > 0.0f && t == std::floor(t)) : t == GetLastParam();
    int first = Floor(t), second = Floor(Clamp(t + 1.0f));
    if (back) {
        first = Floor(Clamp(t - 1.0f));
        second = Floor(t);
    }
    const ePathPoint& p = points[reverse ? second : first];
    const ePathPoint& q = points[reverse ? first : second];
    const float length = mAbs(q.m_fDistance - p.m_fDistance);
    float heading = 0.0f, pitch = 0.0f;
    // Equal stored distances, as on a path of one point, leave heading and pitch at 0 instead of
    // dividing by zero.
    if (length > 0.0f) {
        mVector3 dir;
        dir.Sub(q.m_position, p.m_position);
        dir.Scale(1.0f / length);
        dir.GetHeadingPitch(heading, pitch);
    }
    const float delta = mHeadingDelta(p.m_fRoll, q.m_fRoll);
    const float f = t - std::floor(t);
    const float roll =
        reverse ? -mWrapHeading(p.m_fRoll + (1.0f - f) * delta) : mWrapHeading(f * delta + p.m_fRoll);
    out.SetHeadingPitchRoll(heading, pitch, roll);
}

// Inverse of GetDistanceAt. The search begins at tStart's segment and looks only in the given
// direction, so the caller must choose the direction in which distance lies. With distances 0, 4
// and 10, distance 7 searched forward from 0 passes segment 0 and returns 1 + 3 / 6 = 1.5.
float ePath::GetParamAtDistance(float distance, float tStart, bool forward) const {
    // clang-format off
    cASSERT(( tStart >= 0.0f ) && ( tStart <= (float)points.GetSize( ) ));
    // clang-format on
    const int n = GetNumPoints();
    if (n == 0) return 0.0f;
    distance = distance < 0.0f ? 0.0f : (distance > m_fLength ? m_fLength : distance);
    tStart = Clamp(tStart);
    const int last = n - 1;
    // A zero-length segment takes its start: 0/0 would be NaN.
    auto along = [&](int i) {
        const float l = points[i + 1].m_fDistance - points[i].m_fDistance;
        return l > 0.0f ? (distance - points[i].m_fDistance) / l : 0.0f;
    };
    if (forward) {
        // The strict comparison steps over zero-length segments, whose end is no farther than
        // their start.
        for (int i = Floor(tStart); i < last; ++i)
            if (distance < points[i + 1].m_fDistance) return i + along(i);
        return static_cast<float>(last);
    }
    for (int h = Floor(Clamp(tStart + 1.0f)); h >= 1; --h)
        if (points[h - 1].m_fDistance <= distance) return (h - 1) + along(h - 1);
    return 0.0f;
}

namespace {

// The nearest candidate so far: its squared distance, segment and fraction along it.
struct cClosest {
    float m_fDist = 0.0f;
    int m_nSegment = -1;
    float m_fFraction = 0.0f;
};

// One segment a -> b of length l (the stored distances, or the flattened length): the point of it
// nearest q replaces the best when strictly nearer.
inline void ClosestOnSegment(mVector3 a, mVector3 b, float l, const mVector3& q, bool flat, int segment,
                             cClosest& best) {
    if (flat) a.z = b.z = q.z;
    cASSERT(l >= 0.0f);
    mVector3 u = mVector3::Zero();
    if (l > 0.0f) {
        u.Sub(b, a);
        u.Scale(1.0f / l);
    }
    mVector3 rel;
    rel.Sub(q, a);
    // s is the distance along the segment, held within 0 to l so the candidate stays between the
    // ends. For a = (0,0,0), b = (4,0,0) and q = (3,2,0), s is 3, the squared distance 4 and the
    // fraction 0.75.
    float s = rel.Dot(u);
    s = s < 0.0f ? 0.0f : (s > l ? l : s);
    mVector3 candidate;
    candidate.SetAddScaled(a, u, s);
    const float dist = mVector3::DistanceSq(candidate, q);
    // The first segment is accepted whatever its distance; afterwards a tie keeps the earlier one.
    if (best.m_nSegment >= 0 && !(dist < best.m_fDist)) return;
    best.m_fDist = dist;
    best.m_nSegment = segment;
    // A zero-length segment takes its start: 0/0 would be NaN.
    best.m_fFraction = l > 0.0f ? s / l : 0.0f;
}

#if mMATH_HAS_SSE
// Four segments a step, the same terms as ClosestOnSegment in each lane; each lane keeps its first
// strict minimum and the lanes are merged by distance, then segment, so the winner is the one a
// segment-by-segment pass finds. Returns the number of segments done.
int ClosestFour(const ePathPoint* p, int nSegments, const mVector3& q, bool flat, cClosest& best) {
    if (nSegments < 4) return 0;
    const __m128 zero = _mm_setzero_ps();
    const __m128 qx = _mm_set1_ps(q.x), qy = _mm_set1_ps(q.y), qz = _mm_set1_ps(q.z);
    __m128 bestDist = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 bestFraction = zero;
    __m128i bestIndex = _mm_set1_epi32(-1);
    __m128i index = _mm_set_epi32(3, 2, 1, 0);
    const __m128i four = _mm_set1_epi32(4);
    int i = 0;
    // Four segments need five points; p[i + 4] exists because there is one more point than there
    // are segments.
    for (; i + 4 <= nSegments; i += 4) {
        // The aligned loads need each m_position on a 16-byte boundary and read four floats from x
        // on; the fourth ends up in r3 after the transpose and is not used.
        __m128 r0 = _mm_load_ps(&p[i].m_position.x), r1 = _mm_load_ps(&p[i + 1].m_position.x);
        __m128 r2 = _mm_load_ps(&p[i + 2].m_position.x), r3 = _mm_load_ps(&p[i + 3].m_position.x);
        const __m128 r4 = _mm_load_ps(&p[i + 4].m_position.x);
        __m128 b0 = r1, b1 = r2, b2 = r3, b3 = r4;
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r0..r2: the starts' x, y, z
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);  // b0..b2: the ends' x, y, z
        const __m128 az = flat ? qz : r2, bz = flat ? qz : b2;
        const __m128 ex = _mm_sub_ps(b0, r0), ey = _mm_sub_ps(b1, r1), ez = _mm_sub_ps(bz, az);
        __m128 l;
        if (flat) {
            l = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
        } else {
            const __m128 d0 = _mm_set_ps(p[i + 3].m_fDistance, p[i + 2].m_fDistance, p[i + 1].m_fDistance,
                                         p[i].m_fDistance);
            const __m128 d1 = _mm_set_ps(p[i + 4].m_fDistance, p[i + 3].m_fDistance, p[i + 2].m_fDistance,
                                         p[i + 1].m_fDistance);
            l = _mm_sub_ps(d1, d0);
        }
        const __m128 positive = _mm_cmpgt_ps(l, zero);
        // Where l is 0 the division gives infinity, and the mask turns it into 0, matching the
        // zero direction of the scalar code.
        const __m128 inv = _mm_and_ps(positive, _mm_div_ps(_mm_set1_ps(1.0f), l));
        const __m128 ux = _mm_mul_ps(ex, inv), uy = _mm_mul_ps(ey, inv), uz = _mm_mul_ps(ez, inv);
        const __m128 rx = _mm_sub_ps(qx, r0), ry = _mm_sub_ps(qy, r1), rz = _mm_sub_ps(qz, az);
        __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, ux), _mm_mul_ps(ry, uy)), _mm_mul_ps(rz, uz));
        s = _mm_min_ps(_mm_max_ps(s, zero), l);
        const __m128 dx = _mm_sub_ps(_mm_add_ps(r0, _mm_mul_ps(ux, s)), qx);
        const __m128 dy = _mm_sub_ps(_mm_add_ps(r1, _mm_mul_ps(uy, s)), qy);
        const __m128 dz = _mm_sub_ps(_mm_add_ps(az, _mm_mul_ps(uz, s)), qz);
        const __m128 dist =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 nearer = _mm_cmplt_ps(dist, bestDist);
        if (_mm_movemask_ps(nearer)) {
            // Compare masks are all ones or all zeros per lane, so this takes the new value where
            // nearer is set and keeps the old one elsewhere.
            bestDist = _mm_or_ps(_mm_and_ps(nearer, dist), _mm_andnot_ps(nearer, bestDist));
            const __m128 fraction = _mm_and_ps(positive, _mm_div_ps(s, l));
            bestFraction = _mm_or_ps(_mm_and_ps(nearer, fraction), _mm_andnot_ps(nearer, bestFraction));
            const __m128i take = _mm_castps_si128(nearer);
            bestIndex = _mm_or_si128(_mm_and_si128(take, index), _mm_andnot_si128(take, bestIndex));
        }
        index = _mm_add_epi32(index, four);
    }
    alignas(16) float dists[4], fractions[4];
    alignas(16) int32_t segments[4];
    _mm_store_ps(dists, bestDist);
    _mm_store_ps(fractions, bestFraction);
    _mm_store_si128(reinterpret_cast<__m128i*>(segments), bestIndex);
    for (int k = 0; k < 4; ++k) {
        if (segments[k] < 0) continue;
        // Lane order is not segment order: if lane 1 holds segment 5 and lane 2 holds segment 2 at
        // the same distance, the tie test lets segment 2 win.
        const bool nearer = best.m_nSegment < 0 || dists[k] < best.m_fDist ||
                            (dists[k] == best.m_fDist && segments[k] < best.m_nSegment);
        if (!nearer) continue;
        best.m_fDist = dists[k];
        best.m_nSegment = segments[k];
        best.m_fFraction = fractions[k];
    }
    return i;
}
#endif

}  // namespace

float ePath::GetClosest(const mVector3& point, bool flat) const {
    const int nSegments = GetNumPoints() - 1;
    if (nSegments < 1) return 0.0f;
    cClosest best;
    int i = 0;
#if mMATH_HAS_SSE
    i = ClosestFour(points.GetData(), nSegments, point, flat, best);
#endif
    for (; i < nSegments; ++i) {
        const ePathPoint &a = points[i], &b = points[i + 1];
        // The stored distance includes height, so the flat search measures its own length: from
        // (0,0,0) to (3,0,4), dividing by the stored 5 would not give a unit direction, while
        // dividing by 3 does.
        const float l =
            flat ? mSqrt(mSquare(b.m_position.x - a.m_position.x) + mSquare(b.m_position.y - a.m_position.y))
                 : b.m_fDistance - a.m_fDistance;
        ClosestOnSegment(a.m_position, b.m_position, l, point, flat, i, best);
    }
    return best.m_nSegment + best.m_fFraction;
}

float ePath::GetClosestParam(const mVector3& point) const { return GetClosest(point, false); }

float ePath::GetClosestParam2D(const mVector3& point) const { return GetClosest(point, true); }

// Moves from m_fFrom towards m_fTo by at most ticks times speed, measured in distance so that the
// pace does not depend on segment length. With distances 0, 4 and 10, going from 1.5 to 0 with a
// limit of 2 turns distance 7 into 5 and returns 1 + 1 / 6.
float ePath::StepParam(const ePathStep& request) const {
    const float a = GetDistanceAt(request.m_fFrom), b = GetDistanceAt(request.m_fTo);
    const float limit = mAbs(static_cast<float>(request.m_step.GetTicks()) * request.m_fSpeed);
    float step = b - a;
    step = step < -limit ? -limit : (step > limit ? limit : step);
    if (step == 0.0f) return request.m_fFrom;
    const bool towards =
        (request.m_fFrom < request.m_fTo && step > 0.0f) || (request.m_fFrom > request.m_fTo && step < 0.0f);
    const float distance = request.m_bNoReverse && !towards ? a : a + step;
    return GetParamAtDistance(distance, Clamp(request.m_fFrom), request.m_fFrom < request.m_fTo);
}

// Walks segment by segment from tFrom towards tTo and returns where the path leaves the sphere of
// the given radius around point. If the sphere lies behind the segment under test, or its line
// misses the sphere, the result is tFrom; if no segment settles it, the result is tTo.
float ePath::FindParamInRange(float tFrom, float tTo, float radius, const mVector3& point) const {
    if (GetNumPoints() < 2) return tTo;
    const bool forward = tTo >= tFrom;
    const int last = GetNumPoints() - 1;
    const float rSq = radius * radius;
    int index = forward ? Floor(Clamp(tFrom)) : Floor(Clamp(tFrom + 1.0f));
    for (; forward ? (index < last && index < tTo) : (index >= 1 && index > tTo); index += forward ? 1 : -1) {
        const mVector3& s = points[index].m_position;
        mVector3 u;
        u.Sub(points[forward ? index + 1 : index - 1].m_position, s);
        const float l = u.Normalize();
        if (l <= 0.0f) continue;
        mVector3 rel;
        rel.Sub(point, s);
        float g = rel.Dot(u);
        if (g < -radius) return tFrom;
        if (g * g > (radius + l) * (radius + l)) continue;
        // h is the squared distance from point to the segment's line. With radius 5, rel = (3,4,0)
        // and u along x, g is 3 and h is 16, so the exit is at 3 + sqrt(25 - 16) = 6, which is 0.6
        // of a segment of length 10.
        const float h = rel.LengthSq() - g * g;
        if (rSq < h) return tFrom;
        g += mSqrt(rSq - h);  // where the segment leaves the sphere
        if (g < 0.0f) return static_cast<float>(index);
        if (g <= l) return forward ? index + g / l : index - g / l;
    }
    return tTo;
}

// The direction has unit length only for neighbouring points with current distances, because
// length is measured along the path and not straight between the points.
float ePath::GetSegmentDirection(int nPoint0, int nPoint1, mVector3* pDir) const {
    // clang-format off
    cASSERT(pDir);
    cASSERT(( nPoint0 >= 0 ) && ( nPoint0 < points.GetSize( ) ));
    cASSERT(( nPoint1 >= 0 ) && ( nPoint1 < points.GetSize( ) ));
    cASSERT(nPoint0 != nPoint1);
    // clang-format on
    if (!pDir || nPoint0 < 0 || nPoint1 < 0 || nPoint0 >= GetNumPoints() || nPoint1 >= GetNumPoints())
        return 0.0f;
    const float length = mAbs(points[nPoint1].m_fDistance - points[nPoint0].m_fDistance);
    if (length == 0.0f) {
        cLogWarning("Cannot have zero-length path segments");
        *pDir = mVector3::Zero();
        return 0.0f;
    }
    pDir->Sub(points[nPoint1].m_position, points[nPoint0].m_position);
    pDir->Scale(1.0f / length);
    return length;
}

// Points (0,0,0), (3,4,0) and (3,4,2) get distances 0, 5 and 7. Very short segments are reported
// but kept, so the queries have to cope with zero length.
void ePath::RecomputeLengths() {
    const int n = GetNumPoints();
    if (n == 0) return;
    m_fLength = 0.0f;
    points[0].m_fDistance = 0.0f;
    for (int i = 1; i < n; ++i) {
        const float segment = mVector3::Distance(points[i].m_position, points[i - 1].m_position);
        points[i].m_fDistance = points[i - 1].m_fDistance + segment;
        m_fLength += segment;
        if (segment < EPSILON) cLogWarning("Cannot have zero-length path segments");
    }
}

int ePath::ExtendPath(float distance) {
    const int n = GetNumPoints();
    if (n == 0) return -1;
    ePathPoint copy = points[n - 1];
    // A single point has no direction to continue, so it extends along Y. Otherwise the direction
    // relies on the stored distances, which must be current before this call.
    mVector3 dir = mVector3::UnitY();
    if (n >= 2) GetSegmentDirection(n - 2, n - 1, &dir);
    copy.m_position.AddScaled(dir, distance);
    points.Add(copy);
    RecomputeLengths();
    return n;
}

void ePath::AddPoint(const mVector3& position, float roll) {
    ePathPoint point;
    point.m_position = position;
    point.m_fRoll = roll;
    points.Add(point);
}
