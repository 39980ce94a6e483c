#pragma once
// The embed handler that a sphere shape hands out: one sphere.

#include "eengine/ephysics/eembedvolumecollisionhandler.h"
#include "eengine/ephysics/espherehandlervolume.h"

class eEmbedSphereCollisionHandler : public eSphereHandlerVolume<eEmbedVolumeCollisionHandler> {
protected:
    void LocalizeVolume(const mMatrix4& localToWorld) override { LocalizeSphere(localToWorld); }
    int GetLocalSpheres(const mSphere*& spheres) const override {
        spheres = &m_localSphere;
        return 1;
    }
};
