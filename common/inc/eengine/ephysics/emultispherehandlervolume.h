#pragma once
// What the embed and the swept multisphere handlers share: their capsule and the chain of spheres
// built from it, in world space and in the frame of the geom being tested, on the handler base of
// their kind.

#include "eengine/ephysics/emultisphereshape.h"
#include "mmath/mcapsule.h"
#include "mmath/mmatrix4.h"
#include "mmath/msphere.h"

template <class Base>
class eMultiSphereHandlerVolume : public Base {
public:
    static constexpr int MAX_SPHERES = 4;

    // Aims the handler: the capsule and its chain of 2 to MAX_SPHERES spheres from a to b.
    void SetCapsule(const mVector3& a, const mVector3& b, float radius) {
        m_capsule = mCapsule(a, b, radius);
        BuildSphereChain(a, b, radius, m_nSpheres, m_spheres, MAX_SPHERES);
        for (int i = 0; i < m_nSpheres; ++i) m_localSpheres[i] = m_spheres[i];
    }
    // The capsule from position - (0, 0, h) to position + (0, 0, h): world z, whatever the shape's pose.
    void SetUprightCapsule(const mVector3& position, float halfHeight, float radius) {
        mVector3 a = position, b = position;
        a.z -= halfHeight;
        b.z += halfHeight;
        SetCapsule(a, b, radius);
    }
    const mCapsule& GetCapsule() const { return m_capsule; }
    int GetSphereCount() const { return m_nSpheres; }
    const mSphere& GetSphere(int i) const { return m_spheres[i]; }
    const mSphere& GetLocalSphere(int i) const { return m_localSpheres[i]; }

protected:
    // Every world sphere into the frame, radii kept.
    void LocalizeSpheres(const mMatrix4& localToWorld) {
        for (int i = 0; i < m_nSpheres; ++i) m_localSpheres[i].InverseTransform(m_spheres[i], localToWorld);
    }
    // The capsule's ends and every sphere moved by the offset.
    void MoveSpheres(const mVector3& offset) {
        m_capsule.m_a.Add(m_capsule.m_a, offset);
        m_capsule.m_b.Add(m_capsule.m_b, offset);
        for (int i = 0; i < m_nSpheres; ++i) {
            mVector3 centre = m_spheres[i].GetCenter();
            centre.Add(centre, offset);
            m_spheres[i].SetCenter(centre);
        }
    }

    mCapsule m_capsule;
    int m_nSpheres = 0;
    mSphere m_spheres[MAX_SPHERES];
    mSphere m_localSpheres[MAX_SPHERES];
};
