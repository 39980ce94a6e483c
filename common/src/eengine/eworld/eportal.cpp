/*
 * Models a rectangular opening between two rooms, with tests for what touches it and what can be
 * seen through it. SetGeometry derives the corners and plane from a frame whose origin is corner 0
 * and whose rows 0, 1 and 2 are the width axis, the normal and the height axis; the tests rely on
 * that layout. Rooms are attached to the front or back side and must be detached from both before
 * the portal is destroyed. For visibility, ClipFrustum cuts the opening with ClipPolygon and
 * returns a frustum narrowed to what remains.
 */
#include "eengine/eworld/eportal.h"

#include <utility>

#include "mmath/mscalar.h"
#include "mmath/msegment.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "mmath/mbox.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"

cCLASS_TYPE(ePortal, "Portal", 542, cObject);
cCLASS_STARTUP(ePortalGroup);

namespace {

// The name a room handle shows in reports.
const char* RoomName(const cHandle& room) { return cHandleT<cObject>(room.Get()).GetName(); }

}  // namespace

ePortal::ePortal(cBase* owner) : cObject(owner) {
    for (mVector3& corner : m_corners) corner = mVector3::Zero();
    m_frame.SetIdentity();
}

ePortal::~ePortal() {
    cASSERTEXPR(m_hConnectedRoom[0].IsNull(), "hConnectedRoom[0] == NULL", nullptr);
    cASSERTEXPR(m_hConnectedRoom[1].IsNull(), "hConnectedRoom[1] == NULL", nullptr);
}

#if !defined(KG_FINAL)
// Read takes the fields in this same order. Room links and m_bActive are not written here.
void ePortal::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    for (const mVector3& corner : m_corners) block << corner;
    block << m_plane << m_frame;
    block.WriteFloat(m_fWidth);
    block.WriteFloat(m_fHeight);
    block.End();
}
#endif

bool ePortal::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool);
    // The geometry is read into locals, so a failed read leaves the portal's own as it was.
    mVector3 corners[4];
    mPlane plane;
    mMatrix4 frame;
    float width = 0.0f, height = 0.0f;
    if (ok) {
        for (mVector3& corner : corners) block >> corner;
        block >> plane >> frame;
        width = block.ReadFloat();
        height = block.ReadFloat();
        ok = !block.HasFailed();
    }
    if (ok) {
        for (int i = 0; i < 4; ++i) m_corners[i] = corners[i];
        m_plane = plane;
        m_frame = frame;
        m_fWidth = width;
        m_fHeight = height;
    } else {
        block.ReadFailed(Type());
    }
    block.End();
    return ok;
}

void ePortal::CopyFrom(const cBase* source) {
    const ePortal* other = DynamicCast<ePortal>(source);
    if (!other || other == this) return;
    cObject::operator=(*other);
    for (int i = 0; i < 4; ++i) m_corners[i] = other->m_corners[i];
    m_plane = other->m_plane;
    m_frame = other->m_frame;
    m_fHeight = other->m_fHeight;
    m_fWidth = other->m_fWidth;
    m_hConnectedRoom[0] = other->m_hConnectedRoom[0];
    m_hConnectedRoom[1] = other->m_hConnectedRoom[1];
    m_bActive = other->m_bActive;
}

void ePortal::SetGeometry(const mMatrix4& frame, float width, float height) {
    m_frame = frame;
    m_fWidth = width;
    m_fHeight = height;
    const mVector3& c0 = frame.m_pos;
    // The corners run round the rectangle, as ClipPolygon needs. An identity frame with width 2
    // and height 3 gives (0,0,0), (2,0,0), (2,0,3) and (0,0,3).
    m_corners[0] = c0;
    m_corners[1].SetAddScaled(c0, frame.m_rows[0], width);
    m_corners[2].SetAddScaled(m_corners[1], frame.m_rows[2], height);
    m_corners[3].SetAddScaled(c0, frame.m_rows[2], height);
    m_plane.Set(frame.m_rows[1], frame.m_rows[1].Dot(c0));
}

bool ePortal::IsInFront(const mVector3& point, bool flipped) const {
    const float d = m_plane.GetDistance(point);
    // A point on the plane is in front when unflipped and not when flipped, so it belongs to one
    // side only.
    return flipped ? d < 0.0f : d >= 0.0f;
}

void ePortal::AttachRoom(const cHandleT<eRoom>& room, bool backSide) {
    cHandleT<eRoom>& slot = m_hConnectedRoom[backSide ? 1 : 0];
    // An occupied side keeps its room; replacing it takes a DetachRoom first, with the old room
    // and the same side.
    if (!slot.IsNull()) {
        cLogError(
            "Attempting to connect room [%s] to portal [%s] but portal is already connected to room [%s].",
            RoomName(room), GetName(), RoomName(slot));
        return;
    }
    slot = room;
}

void ePortal::DetachRoom(const cHandleT<eRoom>& room, bool backSide) {
    cHandleT<eRoom>& slot = m_hConnectedRoom[backSide ? 1 : 0];
    if (slot.IsNull() || slot != room) {
        cLogError(
            "Attempting to disconnect room [%s] from portal [%s] but room was not previously connected.",
            RoomName(room), GetName());
        return;
    }
    slot.Clear();
}

// Keeps the part of the polygon on the positive side of the plane, walking its edges in order. in
// and out must be different buffers. The result is false when fewer than three vertices remain and
// also on overflow; only outCount tells the two apart.
bool ePortal::ClipPolygon(const mPlane& plane, const mVector3* in, int count, mVector3* out, int& outCount) {
    // A vertex on the plane stays when some other vertex lies inside: an edge lying in the plane is
    // still part of an opening that is in view, while an opening wholly in the plane is edge-on.
    bool anyInside = false;
    for (int i = 0; i < count && !anyInside; ++i) anyInside = plane.GetDistance(in[i]) > 0.0f;
    int nOut = 0;
    for (int i = 0; i < count; ++i) {
        const mVector3& v = in[i];
        const mVector3& next = in[i + 1 < count ? i + 1 : 0];
        const float dv = plane.GetDistance(v), dn = plane.GetDistance(next);
        const bool keep = dv > 0.0f || (dv == 0.0f && anyInside);
        // Strictly opposite signs are needed, so a vertex on the plane is not added again as a
        // crossing.
        const bool crosses = (dv > 0.0f && dn < 0.0f) || (dv < 0.0f && dn > 0.0f);
        // Every write is checked first: only a concave or twisted polygon can need more room.
        if (nOut + int(keep) + int(crosses) > EPORTAL_CLIP_MAXVERTS) {
            cASSERTEXPR(false, "nOut <= EPORTAL_CLIP_MAXVERTS", nullptr);
            outCount = CLIP_OVERFLOW;
            return false;
        }
        if (keep) out[nOut++] = v;
        if (crosses) {
            mVector3 edge;
            edge.Sub(next, v);
            // The divisor equals dn - dv, so dv = 3 and dn = -1 give -3 / -4, a point 0.75 of the
            // way to next.
            out[nOut++].SetAddScaled(v, edge, -dv / plane.GetNormal().Dot(edge));
        }
    }
    outCount = nOut;
    return nOut > 2;
}

bool ePortal::ClipFrustum(const mVector3& eye, const mFrustum& frustum, bool flipped, mFrustum& out) const {
    mVector3 buffers[2][EPORTAL_CLIP_MAXVERTS];
    for (int i = 0; i < 4; ++i) buffers[0][i] = m_corners[i];
    int count = 4, current = 0;
    for (int p = mFrustum::PLANE_LEFT; p <= mFrustum::PLANE_BOTTOM; ++p) {
        int outCount = 0;
        // The two buffers swap roles after each plane, so the clipper does not write over its
        // input.
        const bool visible =
            ClipPolygon(frustum.GetPlane(p), buffers[current], count, buffers[1 - current], outCount);
        // This test must come before the one on visible, which is also false on overflow and would
        // hide the opening.
        if (outCount == CLIP_OVERFLOW) {
            // Drawing too much behind this portal is better than losing what it shows.
            out = frustum;
            return true;
        }
        if (!visible) return false;
        count = outCount;
        current = 1 - current;
    }
    mVector3 x = m_frame.m_rows[0];
    if (!flipped) x.NegateSelf();
    const mVector3& z = m_frame.m_rows[2];
    // The clipped shape may have more than four edges, but only four side planes are available, so
    // its bounding rectangle in the portal's own axes stands in for it.
    float uMin = 100000.0f, uMax = -100000.0f, wMin = 100000.0f, wMax = -100000.0f;
    for (int i = 0; i < count; ++i) {
        mVector3 rel;
        rel.Sub(buffers[current][i], m_corners[0]);
        const float u = rel.Dot(x), w = rel.Dot(z);
        uMin = u < uMin ? u : uMin;
        uMax = u > uMax ? u : uMax;
        wMin = w < wMin ? w : wMin;
        wMax = w > wMax ? w : wMax;
    }
    const float us[4] = {uMin, uMax, uMax, uMin}, ws[4] = {wMin, wMin, wMax, wMax};
    mVector3 points[4];
    mVector3 centre = mVector3::Zero();
    for (int i = 0; i < 4; ++i) {
        points[i].SetWeightedSum(x, us[i], z, ws[i]);
        points[i] += m_corners[0];
        centre.AddScaled(points[i], 0.25f);
    }
    mFrustum narrowed(frustum);
    const int sides[4] = {mFrustum::PLANE_LEFT, mFrustum::PLANE_TOP, mFrustum::PLANE_RIGHT,
                          mFrustum::PLANE_BOTTOM};
    for (int i = 0; i < 4; ++i) {
        mPlane& plane = narrowed.GetPlane(sides[i]);
        plane.SetFromPoints(eye, points[i], points[(i + 1) & 3]);
        // Either winding of the rectangle seen from the eye: the opening lies on the inner side.
        if (plane.GetDistance(centre) < 0.0f) {
            mVector3 normal;
            normal.Negate(plane.GetNormal());
            plane.Set(normal, -plane.GetD());
        }
    }
    out = narrowed;
    return true;
}

bool ePortal::TouchesSphere(const mSphere& sphere) const {
    mVector3 local;
    local.InverseTransform(sphere.GetCenter(), m_frame);
    const float r = sphere.GetRadius();
    // In local space the opening is a box of zero thickness, grown by r on each axis. This accepts
    // some spheres just off a corner: with width 2, height 3 and r = 1, centre (2.9, 0, 3.9)
    // passes though the corner is about 1.27 away.
    const float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {m_fWidth, 0.0f, m_fHeight};
    for (int axis = 0; axis < 3; ++axis)
        if (local[axis] < lo[axis] - r || local[axis] > hi[axis] + r) return false;
    return true;
}

bool ePortal::OverlapsBox(const mBox& box) const {
    // The bounds of the four corners are tested, so a slanted portal can overlap a box that its
    // rectangle misses.
    mBox bounds;
    bounds.SetEmpty();
    for (const mVector3& corner : m_corners) bounds.AddPoint(corner);
    return bounds.Classify(box) != mVolume::NONE;
}

mVolume ePortal::TestSegment(const mSegment& segment, float radius) const {
    mVector3 a, b;
    a.InverseTransform(segment.m_start, m_frame);
    b.InverseTransform(segment.m_end, m_frame);
    // Clip to the slab |y| <= radius about the plane (local y is the plane's normal).
    float t0 = 0.0f, t1 = 1.0f;
    const float dy = b.y - a.y;
    if (mAbs(dy) < 1e-12f) {
        if (mAbs(a.y) > radius) return mVolume::NONE;
    } else {
        // These are the fractions at which the segment enters and leaves the slab, swapped when it
        // runs against the normal. From y = -2 to y = 2 with radius 0.5 they are 1.5 / 4 = 0.375
        // and 2.5 / 4 = 0.625.
        float enter = (-radius - a.y) / dy, leave = (radius - a.y) / dy;
        if (enter > leave) std::swap(enter, leave);
        t0 = enter > t0 ? enter : t0;
        t1 = leave < t1 ? leave : t1;
        if (t0 > t1) return mVolume::NONE;
    }
    const float x0 = a.x + (b.x - a.x) * t0, x1 = a.x + (b.x - a.x) * t1;
    const float z0 = a.z + (b.z - a.z) * t0, z1 = a.z + (b.z - a.z) * t1;
    // Only a piece wholly beyond one side is rejected, so a diagonal passing outside a corner can
    // still give PARTIAL.
    const bool apart = (x0 < -radius && x1 < -radius) || (x0 > m_fWidth + radius && x1 > m_fWidth + radius) ||
                       (z0 < -radius && z1 < -radius) || (z0 > m_fHeight + radius && z1 > m_fHeight + radius);
    return apart ? mVolume::NONE : mVolume::PARTIAL;
}

void ePortal::GetGrownCorners(float margin, mVector3* corners) const {
    const mVector3& x = m_frame.m_rows[0];
    const mVector3& z = m_frame.m_rows[2];
    for (int i = 0; i < 4; ++i) {
        mVector3 rel;
        rel.Sub(m_corners[i], m_frame.m_pos);
        // Each corner moves away from the rectangle's centre along both axes.
        const float du = rel.Dot(x) * 2.0f < m_fWidth ? -margin : margin;
        const float dw = rel.Dot(z) * 2.0f < m_fHeight ? -margin : margin;
        corners[i].SetWeightedSum(x, du, z, dw);
        corners[i] += m_corners[i];
    }
}
