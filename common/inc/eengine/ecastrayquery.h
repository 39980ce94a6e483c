#pragma once
// The query of the collision iterator's "Cast Ray" kind: a segment (start, unit direction, length),
// tested at once against each piece by the geom's ray test. Every hit shortens it.

#include "eengine/egeom.h"
#include "eengine/eportal.h"
#include "mmath/mbox.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

struct eCastRayQuery {
    static constexpr const char* NAME = "Cast Ray";
    static constexpr bool IS_CAST = true;

    mSegment segment;

    const mVector3& GetStartPoint() const { return segment.m_start; }
    // PARTIAL when the segment meets the sphere (a start inside counts) or the box; never FULL.
    mVolume TestSphere(const mSphere& sphere) const { return Partial(RaySphere(Ray(), sphere)); }
    mVolume TestBox(const mBox& box) const { return Partial(!box.IsEmpty() && RayBox(Ray(), box)); }
    mVolume TestPortal(const ePortal& portal) const { return portal.TestSegment(segment, 0.0f); }
    void Localize(const eCastRayQuery& world, const mMatrix4& frame) {
        segment.InverseTransform(world.segment, frame);
    }
    bool TestPiece(eGeom& geom, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                   float& distance) const {
        return geom.RayTest(info, segment, point, normal, distance);
    }
    float GetLength() const { return segment.m_fLength; }
    // Later tests accept hits at this distance or nearer.
    void Shorten(float length) {
        segment.m_fLength = length;
        segment.m_end = segment.m_start;
        segment.m_end.AddScaled(segment.m_direction, length);
    }

    mRay Ray() const { return mRay(segment.m_start, segment.m_direction, segment.m_fLength); }
    static mVolume Partial(bool yes) { return yes ? mVolume::PARTIAL : mVolume::NONE; }
};
