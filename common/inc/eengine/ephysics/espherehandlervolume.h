#pragma once
// What the embed and the swept sphere handlers share: their sphere in world space and in the frame of
// the geom being tested, on the handler base of their kind.

#include "mmath/mmatrix4.h"
#include "mmath/msphere.h"

template <class Base>
class eSphereHandlerVolume : public Base {
public:
    // Aims the handler: the sphere in both members.
    void SetSphere(const mSphere& sphere) {
        m_sphere = sphere;
        m_localSphere = sphere;
    }
    const mSphere& GetSphere() const { return m_sphere; }
    const mSphere& GetLocalSphere() const { return m_localSphere; }

protected:
    // The world sphere into the frame, radius kept.
    void LocalizeSphere(const mMatrix4& localToWorld) {
        m_localSphere.InverseTransform(m_sphere, localToWorld);
    }
    void MoveSphere(const mVector3& offset) {
        mVector3 centre = m_sphere.GetCenter();
        centre.Add(centre, offset);
        m_sphere.SetCenter(centre);
    }

    mSphere m_sphere;
    mSphere m_localSphere;
};
