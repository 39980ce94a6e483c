#pragma once
// The base of the handlers that move a volume of spheres along a straight sweep through the
// geometry of their bins, as a movement shape hands them out. In one pass the volume stops at the
// first hit; iteratively (CHF_ITERATIVE) it moves and slides: each pass moves up to the nearest hit,
// and a pass that starts touching turns the rest of the move along what it touches. It stops after
// 4 passes in a row without progress, after MAX_PASSES, or when less than MIN_LENGTH is left. The
// volume (one sphere or a chain of them) comes from the derived handler.

#include <cstdint>

#include "eengine/ephysics/ecollisionhandler.h"
#include "eengine/ephysics/econtactcollector.h"
#include "mmath/msegment.h"

class mSphere;

class eSweptVolumeCollisionHandler : public eCollisionHandler {
public:
    static constexpr int MAX_PASSES = 9;
    static constexpr int MAX_STALLED_PASSES = 4;
    static constexpr float MIN_LENGTH = 0.00001f;
    // A nearest hit within this of the sweep start counts as touching.
    static constexpr float TOUCH_DISTANCE = 0.001f;

    // Stores the flags and bins, copies the sweep (its direction becomes the initial direction),
    // stores callback and user data; no hit.
    void Init(uint32_t flags, eCollisionBins* bins, const mSegment& sweep, Callback callback, void* userData);
    // The move, in one pass or iteratively (above). The callback gets CT_NORMAL after each pass
    // that hit, and CT_TOUCH (without the collector) at the end, the touches beyond the first hit
    // dropped. True when anything blocked the volume.
    bool Process() override;
    // The geom's sweep test of the local spheres along their local sweeps.
    void HandleInfo(const eCollisionInfo& info) override;
    // The sweep and then the volume into the frame; the collector takes it.
    void SetTransform(const mMatrix4& localToWorld) override;
    // Moves the volume by the offset.
    virtual void MoveBy(const mVector3& offset) = 0;

    // The current sweep start: after Process, where the volume ended up.
    const mVector3& GetPosition() const { return m_sweep.m_start; }
    const mSegment& GetSweep() const { return m_sweep; }
    const mSegment& GetLocalSweep() const { return m_localSweep; }
    const mVector3& GetInitialDirection() const { return m_initialDirection; }
    bool HasHit() const { return m_bHit != 0; }
    // The passes the last Process ran.
    int GetPassCount() const { return m_nPasses; }
    eContactCollector& GetCollector() { return m_collector; }

protected:
    // The derived handler's spheres brought into the frame (their local sweeps from the local
    // sweep), and the local spheres and sweeps it tests.
    virtual void LocalizeVolume(const mMatrix4& localToWorld) = 0;
    virtual int GetLocalVolume(const mSphere*& spheres, const mSegment*& sweeps) const = 0;

    mSegment m_sweep;
    mSegment m_localSweep;
    mVector3 m_initialDirection;
    eContactCollector m_collector;
    Callback m_pfnCallback = nullptr;
    void* m_pUserData = nullptr;
    uint8_t m_bHit = 0;

private:
    // Clears CT_NORMAL, aims the collector and runs the bins.
    void RunPass();
    // The remaining length, or the nearest blocking hit when nearer.
    float GetStopDistance() const;
    // Carries the contacts of a pass that starts touching over to the next (iterative only).
    void Resolve();
    // Moves up to the stop distance, or slides when touching and allowed; true when it moved.
    bool Advance(bool slide);
    void ReportNormal();
    void SetRemaining(const mVector3& direction, float length);
    int m_nPasses = 0;
};
