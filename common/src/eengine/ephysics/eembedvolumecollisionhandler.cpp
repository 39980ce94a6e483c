/*
 * Gathers the overlaps between a volume of spheres and the geometry in its collision bins, then
 * hands them to a callback. Process empties the collector, runs the bins and reads back the
 * contacts that HandleInfo had the geometry add. SetTransform has to place the volume and the
 * collector by the same matrix.
 */
#include "eengine/ephysics/eembedvolumecollisionhandler.h"

#include "ccore/cassert.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mvector3.h"

void eEmbedVolumeCollisionHandler::Init(uint32_t flags, eCollisionBins* bins, Callback callback,
                                        void* userData) {
    SetFlagsAndBins(flags, bins);
    m_pfnCallback = callback;
    m_pUserData = userData;
    m_bEmbedded = 0;
}

bool eEmbedVolumeCollisionHandler::Process() {
    m_collector.ClearAll();
    ProcessBins();
    cASSERTEXPR(m_collector.GetNumContacts(eContactCollector::CT_NORMAL) == 0,
                "m_collector.GetNumContacts( eContactCollector::CT_NORMAL ) == 0", nullptr);
    const int embedded = m_collector.GetNumContacts(eContactCollector::CT_EMBEDDED);
    // Only set here and cleared by Init, so the result covers each Process call since Init, not
    // just the last.
    if (embedded > 0) m_bEmbedded = 1;
    if (m_pfnCallback) {
        // Embedded contacts come with the collector and touches with null, which is how the
        // callback tells them apart.
        if (embedded > 0)
            m_pfnCallback(&m_collector, m_pUserData, m_collector.GetContacts(eContactCollector::CT_EMBEDDED),
                          embedded);
        const int touches = m_collector.GetNumContacts(eContactCollector::CT_TOUCH);
        if (touches > 0)
            m_pfnCallback(nullptr, m_pUserData, m_collector.GetContacts(eContactCollector::CT_TOUCH),
                          touches);
    }
    return m_bEmbedded != 0;
}

void eEmbedVolumeCollisionHandler::HandleInfo(const eCollisionInfo& info) {
    const mSphere* spheres = nullptr;
    const int count = GetLocalSpheres(spheres);
    info.pGeom->CollideTriangles(info, count, spheres, m_collector);
}

void eEmbedVolumeCollisionHandler::SetTransform(const mMatrix4& localToWorld) {
    LocalizeVolume(localToWorld);
    m_collector.SetTransform(localToWorld);
}

void eEmbedVolumeCollisionHandler::GetCorrection(mVector3& out) const {
    out = mVector3::Zero();
    const eTriangleContact* contacts = m_collector.GetContacts(eContactCollector::CT_EMBEDDED);
    // The pushes add up: 0.2 along z and 0.1 along x give (0.1, 0, 0.2), and two equal pushes of
    // 0.2 give 0.4.
    for (int i = 0; i < m_collector.GetNumContacts(eContactCollector::CT_EMBEDDED); ++i) {
        mVector3 push = contacts[i].vNormal;
        push.Scale(contacts[i].fDistance);
        out.Add(out, push);
    }
}
