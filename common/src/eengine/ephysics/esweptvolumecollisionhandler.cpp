/*
 * Moves a swept volume through collision geometry and reports what it hits. Init stores the sweep
 * and callback, and Process then runs either a single pass or, with CHF_ITERATIVE, repeated passes
 * that advance to a contact and slide along it. Each pass fills m_collector through the bins and
 * HandleInfo, and the contacts found there decide how far the volume moves. World and local sweeps
 * are kept side by side, with SetTransform refreshing the local one.
 */
#include "eengine/ephysics/esweptvolumecollisionhandler.h"

#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mscalar.h"
#include "mmath/msphere.h"

void eSweptVolumeCollisionHandler::Init(uint32_t flags, eCollisionBins* bins, const mSegment& sweep,
                                        Callback callback, void* userData) {
    SetFlagsAndBins(flags, bins);
    m_sweep = sweep;
    m_localSweep = sweep;
    m_initialDirection = sweep.m_direction;
    m_pfnCallback = callback;
    m_pUserData = userData;
    // Process does not clear this flag, so Init must come before each new query.
    m_bHit = 0;
    m_nPasses = 0;
}

void eSweptVolumeCollisionHandler::HandleInfo(const eCollisionInfo& info) {
    const mSphere* spheres = nullptr;
    const mSegment* sweeps = nullptr;
    const int count = GetLocalVolume(spheres, sweeps);
    info.pGeom->SweepTriangles(info, count, spheres, sweeps, m_collector);
}

void eSweptVolumeCollisionHandler::SetTransform(const mMatrix4& localToWorld) {
    m_localSweep.InverseTransform(m_sweep, localToWorld);
    m_collector.SetTransform(localToWorld);
    LocalizeVolume(localToWorld);
}

void eSweptVolumeCollisionHandler::SetRemaining(const mVector3& direction, float length) {
    m_sweep.m_direction = direction;
    m_sweep.m_fLength = length;
    // The end is derived from m_start, so a caller that moves the start must do so first.
    m_sweep.m_end = m_sweep.m_start;
    m_sweep.m_end.AddScaled(direction, length);
}

void eSweptVolumeCollisionHandler::RunPass() {
    // Only normal hits are cleared; touches and the previous pass's hits must survive between
    // passes.
    m_collector.ClearType(eContactCollector::CT_NORMAL);
    m_collector.SetSweep(m_sweep.m_direction, m_sweep.m_fLength);
    ProcessBins();
}

float eSweptVolumeCollisionHandler::GetStopDistance() const {
    // Starts at the full length, so with no hits the whole remaining sweep is free.
    float d = m_sweep.m_fLength;
    const eTriangleContact* hits = m_collector.GetContacts(eContactCollector::CT_NORMAL);
    for (int i = 0; i < m_collector.GetNumContacts(eContactCollector::CT_NORMAL); ++i)
        d = hits[i].fDistance < d ? hits[i].fDistance : d;
    return d;
}

void eSweptVolumeCollisionHandler::Resolve() {
    // The absolute value matters because a contact distance can be negative.
    if (mAbs(GetStopDistance()) > TOUCH_DISTANCE) {
        m_collector.ClearType(eContactCollector::CT_PREVIOUS);
    } else if (m_collector.GetNumContacts(eContactCollector::CT_PREVIOUS) > 0) {
        // Touching again: slide from the original heading against both passes' hits (corners).
        SetRemaining(m_initialDirection, m_sweep.m_fLength);
        m_collector.MergeContacts(eContactCollector::CT_NORMAL, eContactCollector::CT_PREVIOUS);
        m_collector.ClearType(eContactCollector::CT_PREVIOUS);
    }
    // Remembers this pass's hits, so that the next pass can recognise a corner.
    m_collector.MergeContacts(eContactCollector::CT_PREVIOUS, eContactCollector::CT_NORMAL);
}

void eSweptVolumeCollisionHandler::ReportNormal() {
    const int hits = m_collector.GetNumContacts(eContactCollector::CT_NORMAL);
    if (m_pfnCallback && hits > 0)
        m_pfnCallback(&m_collector, m_pUserData, m_collector.GetContacts(eContactCollector::CT_NORMAL), hits);
}

bool eSweptVolumeCollisionHandler::Advance(bool slide) {
    if (m_collector.GetNumContacts(eContactCollector::CT_NORMAL) > 0) m_bHit = 1;
    const float d = GetStopDistance();
    if (mAbs(d) <= TOUCH_DISTANCE && slide) {
        mVector3 rest;
        rest.SetScaled(m_sweep.m_direction, m_sweep.m_fLength);
        // Already touching: the volume stays put and only the rest of the movement is bent along
        // the contacts. The false result counts as a stalled pass.
        m_collector.ResolveMovement(rest);
        const float length = rest.Normalize();
        SetRemaining(rest, length);
        return false;
    }
    mVector3 offset;
    offset.SetScaled(m_sweep.m_direction, d);
    MoveBy(offset);
    m_sweep.m_start.Add(m_sweep.m_start, offset);
    // With 5 left and a stop at 2, volume and start move by 2 and a length of 3 remains.
    SetRemaining(m_sweep.m_direction, m_sweep.m_fLength - d);
    return true;
}

bool eSweptVolumeCollisionHandler::Process() {
    m_collector.ClearAll();
    m_nPasses = 0;
    if (!(m_nFlags & CHF_ITERATIVE)) {
        m_collector.SetSweep(m_sweep.m_direction, m_sweep.m_fLength);
        ProcessBins();
        m_nPasses = 1;
        ReportNormal();
        Advance(false);
    } else {
        int stalled = 0;
        do {
            RunPass();
            ++m_nPasses;
            Resolve();
            ReportNormal();
            // A pass that moves resets the count, so only stalls in a row end the loop; MAX_PASSES
            // bounds it in any case.
            stalled = Advance(true) ? 0 : stalled + 1;
        } while (stalled < MAX_STALLED_PASSES && m_nPasses < MAX_PASSES && m_sweep.m_fLength > MIN_LENGTH);
    }
    // Touches have piled up over all passes, so they are trimmed and reported once at the end,
    // with a null collector.
    m_collector.DropTouchesBeyondHit();
    const int touches = m_collector.GetNumContacts(eContactCollector::CT_TOUCH);
    if (m_pfnCallback && touches > 0)
        m_pfnCallback(nullptr, m_pUserData, m_collector.GetContacts(eContactCollector::CT_TOUCH), touches);
    return m_bHit != 0;
}
