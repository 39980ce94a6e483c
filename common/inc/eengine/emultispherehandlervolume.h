#pragma once
// What the embed and the swept multisphere handlers share: their capsule and the chain of spheres
// built from it, in world space and in the frame of the geom being tested, on the handler base of
// their kind.
// TODO(world queries): the local spheres follow each geom's frame once the handlers run.

#include "eengine/emultisphereshape.h"
#include "mmath/mcapsule.h"
#include "mmath/msphere.h"

template <class Base>
class eMultiSphereHandlerVolume : public Base {
public:
    static constexpr int MAX_SPHERES = 4;

    // Aims the handler: the capsule and its chain of at most MAX_SPHERES spheres.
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

private:
    mCapsule m_capsule;
    int m_nSpheres = 0;
    mSphere m_spheres[MAX_SPHERES];
    mSphere m_localSpheres[MAX_SPHERES];
};
