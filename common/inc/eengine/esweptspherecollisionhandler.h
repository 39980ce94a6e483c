#pragma once
// The swept handler of a sphere: the sphere in world space and in the frame of the geom
// being tested.
// TODO(world queries): running it comes with the collision handlers.

#include "eengine/esweptvolumecollisionhandler.h"
#include "mmath/msphere.h"

class eSweptSphereCollisionHandler : public eSweptVolumeCollisionHandler {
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
