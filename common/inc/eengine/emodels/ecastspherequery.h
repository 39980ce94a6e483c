#pragma once
// The query of the collision iterator's "Cast Sphere" kind: a sphere of a radius moving along a
// segment, tested at once against each piece by the geom's sphere-sweep test. Every hit shortens it.

#include "eengine/emodels/ecastrayquery.h"

struct eCastSphereQuery {
    static constexpr const char* NAME = "Cast Sphere";
    static constexpr bool IS_CAST = true;

    eCastRayQuery ray;
    float fRadius = 0.0f;

    const mVector3& GetStartPoint() const { return ray.segment.m_start; }
    // The ray's tests against the sphere and the box grown by the radius.
    mVolume TestSphere(const mSphere& sphere) const {
        return ray.TestSphere(mSphere(sphere.GetCenter(), sphere.GetRadius() + fRadius));
    }
    mVolume TestBox(const mBox& box) const {
        if (box.IsEmpty()) return mVolume::NONE;
        mBox grown(box.m_min, box.m_max);
        const mVector3 margin(fRadius, fRadius, fRadius);
        grown.m_min.Sub(grown.m_min, margin);
        grown.m_max.Add(grown.m_max, margin);
        return ray.TestBox(grown);
    }
    mVolume TestPortal(const ePortal& portal) const { return portal.TestSegment(ray.segment, fRadius); }
    void Localize(const eCastSphereQuery& world, const mMatrix4& frame) {
        ray.Localize(world.ray, frame);
        fRadius = world.fRadius;
    }
    bool TestPiece(eGeom& geom, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                   float& distance) const {
        return geom.SweepTest(info, ray.segment, fRadius, point, normal, distance);
    }
    float GetLength() const { return ray.GetLength(); }
    void Shorten(float length) { ray.Shorten(length); }
};
