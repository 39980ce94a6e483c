#pragma once
// The query of the collision iterator's "Cull Sphere" kind: a sphere whose pieces go to the bins.

#include "eengine/eworld/eportal.h"
#include "mmath/mbox.h"
#include "mmath/msphere.h"

struct eCullSphereQuery {
    static constexpr const char* NAME = "Cull Sphere";
    static constexpr bool IS_CAST = false;

    mSphere sphere;

    const mVector3& GetStartPoint() const { return sphere.GetCenter(); }
    // FULL when the geom's sphere lies inside the query.
    mVolume TestSphere(const mSphere& other) const { return sphere.Classify(other); }
    // FULL when the box lies inside the sphere.
    mVolume TestBox(const mBox& box) const {
        if (box.IsEmpty()) return mVolume::NONE;
        mVector3 nearest, farthest;
        const mVector3& c = sphere.GetCenter();
        box.ClampPoint(c, nearest);
        if (mVector3::DistanceSq(nearest, c) > sphere.GetRadiusSq()) return mVolume::NONE;
        for (int axis = 0; axis < 3; ++axis)
            farthest[axis] =
                c[axis] - box.m_min[axis] > box.m_max[axis] - c[axis] ? box.m_min[axis] : box.m_max[axis];
        return mVector3::DistanceSq(farthest, c) <= sphere.GetRadiusSq() ? mVolume::FULL : mVolume::PARTIAL;
    }
    mVolume TestPortal(const ePortal& portal) const { return portal.TestSphere(sphere); }
    void Localize(const eCullSphereQuery& world, const mMatrix4& frame) {
        sphere.InverseTransform(world.sphere, frame);
    }
};
