/*
 * Keeps the settings of a trail geom within range. Counts are corrected when a record is read,
 * with a report if they are too large, and the getters apply the same limits silently at each use,
 * so trail code can size its history and index its weight table by them.
 */
#include "eengine/emodels/egeomtrailtemplate.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/erender/ematerial.h"

using eGTT = eGeomTrailTemplate;

cCLASS(eGeomTrailTemplate, "Geom Trail Template", 53,
       cRecord<eGTT, eDynamicGeomTemplate, eGTT::VERSION, eGTT::OLDEST, cField<&eGTT::m_hMaterial>,
               cField<&eGTT::m_nMode>, cField<&eGTT::m_nSegments>, cField<&eGTT::m_nSubdivisions>,
               cField<&eGTT::m_fWidth>, cField<&eGTT::m_fFadeLength>, cField<&eGTT::m_bTileTexture>,
               cField<&eGTT::m_fadeInTime, 2>, cOnRead<&eGTT::ClampSettings>,
               cOnRead<&eGTT::FadeInFromSegments, 1, 1>>);
cCLASS_FOREACH(eGeomTrailTemplate);

namespace {

// 0 reads as 1; above the bound is reported.
uint32_t Bounded(const char* owner, const char* what, uint32_t value, uint32_t bound) {
    // Zero quietly becomes 1, because trail code divides by both the segment and the subdivision
    // count.
    if (value == 0) return 1;
    if (value <= bound) return value;
    char text[160];
    std::snprintf(text, sizeof(text), "Geom trail template [%s]: %s %u clamped to %u", owner, what, value,
                  bound);
    cREPORT(text);
    return bound;
}

}  // namespace

void eGeomTrailTemplate::ClampSettings() {
    m_nSegments = Bounded(GetName(), "segments", m_nSegments, MAX_SEGMENTS);
    m_nSubdivisions = Bounded(GetName(), "subdivisions", m_nSubdivisions, MAX_SUBDIVISIONS);
    // A negative time becomes the longest fade-in the type can hold, so the trail's alpha climbs
    // extremely slowly.
    if (m_fadeInTime.GetTicks() < 0) m_fadeInTime = cTime(INT32_MAX);
}

void eGeomTrailTemplate::FadeInFromSegments() {
    // Allows a thirtieth of a second per segment, so 60 segments give 2 seconds. Multiplying
    // before dividing avoids rounding the share of each segment separately.
    m_fadeInTime = cTime(static_cast<int32_t>(m_nSegments) * cTime::TICKS_PER_SECOND / 30);
}

int32_t eGeomTrailTemplate::GetSegments() const {
    return static_cast<int32_t>(m_nSegments == 0             ? 1
                                : m_nSegments < MAX_SEGMENTS ? m_nSegments
                                                             : MAX_SEGMENTS);
}

int32_t eGeomTrailTemplate::GetSubdivisions() const {
    return static_cast<int32_t>(m_nSubdivisions == 0                 ? 1
                                : m_nSubdivisions < MAX_SUBDIVISIONS ? m_nSubdivisions
                                                                     : MAX_SUBDIVISIONS);
}

cType* eGeomTrailTemplate::GetInstanceType() const { return eGeomTrail::Type(); }
