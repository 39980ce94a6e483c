#pragma once
// The swept handler that a multisphere or capsule shape hands out: the chain of spheres of a capsule,
// each with its own local sweep (the common one started at its centre).

#include "eengine/ephysics/emultispherehandlervolume.h"
#include "eengine/ephysics/esweptvolumecollisionhandler.h"

class eSweptMultiSphereCollisionHandler : public eMultiSphereHandlerVolume<eSweptVolumeCollisionHandler> {
public:
    void MoveBy(const mVector3& offset) override { MoveSpheres(offset); }
    const mSegment& GetLocalSweep(int i) const { return m_localSweeps[i]; }

protected:
    void LocalizeVolume(const mMatrix4& localToWorld) override {
        LocalizeSpheres(localToWorld);
        for (int i = 0; i < m_nSpheres; ++i) {
            mSegment& sweep = m_localSweeps[i];
            sweep = m_localSweep;
            sweep.m_start = m_localSpheres[i].GetCenter();
            sweep.m_end = sweep.m_start;
            sweep.m_end.AddScaled(sweep.m_direction, sweep.m_fLength);
        }
    }
    int GetLocalVolume(const mSphere*& spheres, const mSegment*& sweeps) const override {
        spheres = m_localSpheres;
        sweeps = m_localSweeps;
        return m_nSpheres;
    }

private:
    mSegment m_localSweeps[MAX_SPHERES];
};
