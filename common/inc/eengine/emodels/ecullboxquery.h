#pragma once
// The query of the collision iterator's "Cull Box" kind: an axis-aligned box whose pieces go to the
// bins. In a rotated frame it becomes the local box about its eight corners.

#include "eengine/eworld/eportal.h"
#include "mmath/mbox.h"
#include "mmath/msphere.h"

struct eCullBoxQuery {
    static constexpr const char* NAME = "Cull Box";
    static constexpr bool IS_CAST = false;

    mBox box;
    mVector3 centre = mVector3(0.0f, 0.0f, 0.0f);

    void SetBox(const mBox& b) {
        box = b;
        if (!b.IsEmpty()) b.GetCenter(centre);
    }
    const mVector3& GetStartPoint() const { return centre; }
    // FULL when the whole sphere lies inside the box.
    mVolume TestSphere(const mSphere& sphere) const {
        if (box.IsEmpty()) return mVolume::NONE;
        const mVector3& c = sphere.GetCenter();
        const float r = sphere.GetRadius();
        mVector3 nearest;
        box.ClampPoint(c, nearest);
        if (mVector3::DistanceSq(nearest, c) > r * r) return mVolume::NONE;
        for (int axis = 0; axis < 3; ++axis)
            if (c[axis] - r < box.m_min[axis] || c[axis] + r > box.m_max[axis]) return mVolume::PARTIAL;
        return mVolume::FULL;
    }
    // FULL when the tested box lies inside the query.
    mVolume TestBox(const mBox& other) const {
        return box.IsEmpty() || other.IsEmpty() ? mVolume::NONE : box.Classify(other);
    }
    mVolume TestPortal(const ePortal& portal) const {
        return box.IsEmpty() ? mVolume::NONE : portal.TestBox(box);
    }
    void Localize(const eCullBoxQuery& world, const mMatrix4& frame) { SetBox(LocalBox(world.box, frame)); }

    static mBox LocalBox(const mBox& b, const mMatrix4& frame) {
        mBox local;
        local.InverseTransform(b, frame);
        return local;
    }
};
