#pragma once
// The base of the handlers that find where a volume of spheres overlaps the geometry of its bins,
// as a movement shape hands them out: the overlaps go to CT_EMBEDDED, the trigger touches to
// CT_TOUCH, and GetCorrection gives the push out of the overlaps. The volume (one sphere or a chain
// of them) comes from the derived handler.

#include <cstdint>

#include "eengine/ephysics/ecollisionhandler.h"
#include "eengine/ephysics/econtactcollector.h"

class mSphere;
class mVector3;

class eEmbedVolumeCollisionHandler : public eCollisionHandler {
public:
    // Stores the flags, bins, callback and user data; not embedded.
    void Init(uint32_t flags, eCollisionBins* bins, Callback callback, void* userData);
    // Clears the lists, runs the bins, and hands CT_EMBEDDED (with the collector) and then CT_TOUCH
    // (without) to the callback when they hold contacts. True when anything overlaps.
    bool Process() override;
    // The geom's overlap test of the local spheres.
    void HandleInfo(const eCollisionInfo& info) override;
    // The spheres into the frame, then the collector takes it.
    void SetTransform(const mMatrix4& localToWorld) override;

    // The sum of normal x depth over CT_EMBEDDED.
    void GetCorrection(mVector3& out) const;
    bool IsEmbedded() const { return m_bEmbedded != 0; }
    eContactCollector& GetCollector() { return m_collector; }

protected:
    // The derived handler's spheres brought into the frame, and the local spheres it tests.
    virtual void LocalizeVolume(const mMatrix4& localToWorld) = 0;
    virtual int GetLocalSpheres(const mSphere*& spheres) const = 0;

    eContactCollector m_collector;
    Callback m_pfnCallback = nullptr;
    void* m_pUserData = nullptr;
    uint8_t m_bEmbedded = 0;
};
