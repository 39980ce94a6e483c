#pragma once
// What the embed and the swept sphere handlers share: their sphere in world space and in the frame of
// the geom being tested, on the handler base of their kind.
// TODO(world queries): the local sphere follows each geom's frame once the handlers run.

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

private:
    mSphere m_sphere;
    mSphere m_localSphere;
};
