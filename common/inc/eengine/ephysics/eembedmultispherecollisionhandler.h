#pragma once
// The embed handler that a multisphere or capsule shape hands out: the chain of spheres of a capsule.

#include "eengine/ephysics/eembedvolumecollisionhandler.h"
#include "eengine/ephysics/emultispherehandlervolume.h"

class eEmbedMultiSphereCollisionHandler : public eMultiSphereHandlerVolume<eEmbedVolumeCollisionHandler> {
protected:
    void LocalizeVolume(const mMatrix4& localToWorld) override { LocalizeSpheres(localToWorld); }
    int GetLocalSpheres(const mSphere*& spheres) const override {
        spheres = m_localSpheres;
        return m_nSpheres;
    }
};
