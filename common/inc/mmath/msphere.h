#pragma once
// Sphere: the centre in x, y, z and the radius in the fourth lane of one vector.
// A radius <= 0 marks an empty sphere.

#include "mmath/mvector3.h"
#include "mmath/mvolume.h"

class mBox;
class mMatrix4;

class mSphere {
public:
    // An empty sphere at the origin (radius -1).
    mSphere() { m_v.Set(0.0f, 0.0f, 0.0f, -1.0f); }
    mSphere(const mVector3& centre, float r) { m_v.Set(centre.x, centre.y, centre.z, r); }
    mSphere(const mSphere&) = default;
    mSphere& operator=(const mSphere&) = default;

    // The centre in x, y, z; the fourth lane is the radius.
    const mVector3& GetCenter() const { return m_v; }
    // Moves the centre; the radius stays.
    void SetCenter(const mVector3& centre) { m_v.Set(centre.x, centre.y, centre.z); }
    // The radius.
    float GetRadius() const { return m_v.w; }
    // Sets the radius; the centre stays.
    void SetRadius(float r) { m_v.w = r; }
    // The radius squared.
    float GetRadiusSq() const { return m_v.w * m_v.w; }
    // Centre and radius as one vector, for lane-wise kernels.
    const mVector3& GetVector() const { return m_v; }

    // True when the radius is <= 0.
    bool IsEmpty() const { return !(m_v.w > 0.0f); }
    // Radius -1; the centre stays.
    void SetEmpty() { m_v.w = -1.0f; }

    // FULL when |p - centre|^2 <= r^2, else NONE.
    mVolume ContainsPoint(const mVector3& p) const {
        return mVector3::DistanceSq(m_v, p) > GetRadiusSq() ? mVolume::NONE : mVolume::FULL;
    }
    // NONE when apart (or s is empty), FULL when s lies inside this sphere, else PARTIAL.
    mVolume Classify(const mSphere& s) const;
    // s moved into m's local space; the radius kept.
    void InverseTransform(const mSphere& s, const mMatrix4& m);
    // The sphere about the box: its centre and half its diagonal; an empty box gives an empty sphere.
    void SetFromBox(const mBox& b);
    // Merges the sphere about the box of count points (stride in bytes); count < 1 changes nothing.
    void SetFromPoints(int count, const mVector3* first, int stride);
    // Grows to the smallest sphere about this one and s; empty spheres add nothing.
    void Merge(const mSphere& s);
    // q when inside; else the point 0.00001 inside the surface on the way from the centre to q.
    void ClampPoint(const mVector3& q, mVector3& out) const;

private:
    mVector3 m_v;
};

static_assert(sizeof(mSphere) == 16, "centre and radius in one register");
