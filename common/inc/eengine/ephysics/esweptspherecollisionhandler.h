#pragma once
// The swept handler that a sphere shape hands out (and the swept sphere cast runs): one sphere whose
// centre moves with the sweep start.

#include "eengine/ephysics/espherehandlervolume.h"
#include "eengine/ephysics/esweptvolumecollisionhandler.h"

class eSweptSphereCollisionHandler : public eSphereHandlerVolume<eSweptVolumeCollisionHandler> {
public:
    void MoveBy(const mVector3& offset) override { MoveSphere(offset); }

protected:
    void LocalizeVolume(const mMatrix4& localToWorld) override { LocalizeSphere(localToWorld); }
    int GetLocalVolume(const mSphere*& spheres, const mSegment*& sweeps) const override {
        spheres = &m_localSphere;
        sweeps = &m_localSweep;
        return 1;
    }
};
