#pragma once
// The query of the collision iterator's "Cast Ray" kind: a segment (start, unit direction, length),
// tested at once against each piece by the geom's ray test. Every hit shortens it.

#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eportal.h"
#include "mmath/mbox.h"
#include "mmath/mlimits.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/mscalar.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

struct eCastRayQuery {
    static constexpr const char* NAME = "Cast Ray";
    static constexpr bool IS_CAST = true;

    mSegment segment;
    // 1 / the direction's components, for the box tests of the walk in one frame (set by Localize,
    // which every walk into a geom's frame starts with).
    mVector3 reciprocal = mVector3(0.0f, 0.0f, 0.0f);
    bool bReciprocal = false;

    const mVector3& GetStartPoint() const { return segment.m_start; }
    // PARTIAL when the segment meets the sphere (a start inside counts) or the box; never FULL.
    mVolume TestSphere(const mSphere& sphere) const { return Partial(RaySphere(Ray(), sphere)); }
    mVolume TestBox(const mBox& box) const {
        if (box.IsEmpty()) return mVolume::NONE;
        return Partial(bReciprocal ? RayBox(Ray(), reciprocal, box) : RayBox(Ray(), box));
    }
    mVolume TestPortal(const ePortal& portal) const { return portal.TestSegment(segment, 0.0f); }
    void Localize(const eCastRayQuery& world, const mMatrix4& frame) {
        segment.InverseTransform(world.segment, frame);
        // The slab test leaves out the axes the direction is all but parallel to.
        for (int i = 0; i < 3; ++i) {
            const float d = segment.m_direction[i];
            reciprocal[i] = mAbs(d) > mEPSILON ? 1.0f / d : 0.0f;
        }
        bReciprocal = true;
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
