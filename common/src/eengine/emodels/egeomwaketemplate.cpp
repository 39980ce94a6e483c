/*
 * Holds the settings of a geom wake and keeps its track and point counts within bounds.
 * ClampSettings is hooked into the record so that values read from a file are corrected and
 * reported once, and the getters apply the same bounds again whenever they are asked.
 * GetInstanceType links the template to the eGeomWake objects made from it.
 */
#include "eengine/emodels/egeomwaketemplate.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomwake.h"
#include "eengine/erender/ematerial.h"

using eGWT = eGeomWakeTemplate;

cCLASS(eGeomWakeTemplate, "Geom Wake Template", 598,
       cRecord<eGWT, eDynamicGeomTemplate, eGWT::VERSION, eGWT::OLDEST, cField<&eGWT::m_nTrackCount>,
               cField<&eGWT::m_hMaterial>, cField<&eGWT::m_nPointsPerTrack>, cField<&eGWT::m_nPointsPerStep>,
               cField<&eGWT::m_fStartWidth>, cField<&eGWT::m_fSolidFraction>, cField<&eGWT::m_fTextureLength>,
               cField<&eGWT::m_fSpreadRate, 2>, cField<&eGWT::m_fRayLift>, cField<&eGWT::m_fRayLength>,
               cField<&eGWT::m_collisionMask>, cOnRead<&eGWT::ClampSettings>>);
cCLASS_FOREACH(eGeomWakeTemplate);

namespace {

// Only 0 lies below the range, since the value is unsigned; it becomes 1, so the counts never
// reach zero.
uint32_t Bounded(uint32_t value, uint32_t high) { return value < 1 ? 1 : value > high ? high : value; }

}  // namespace

void eGeomWakeTemplate::ClampSettings() {
    const uint32_t tracks = Bounded(m_nTrackCount, MAX_TRACKS),
                   points = Bounded(m_nPointsPerTrack, MAX_POINTS);
    // The step is held to the clamped point count, not the raw one: 0 points and a step of 5 give
    // 1 and 1.
    const uint32_t step = Bounded(m_nPointsPerStep, points);
    if (tracks != m_nTrackCount || points != m_nPointsPerTrack || step != m_nPointsPerStep) {
        char text[200];
        std::snprintf(
            text, sizeof(text),
            "Geom wake template [%s]: tracks %u, points per track %u and per step %u clamped to %u, %u "
            "and %u",
            GetName(), m_nTrackCount, m_nPointsPerTrack, m_nPointsPerStep, tracks, points, step);
        cREPORT(text);
    }
    m_nTrackCount = tracks;
    m_nPointsPerTrack = points;
    m_nPointsPerStep = step;
}

int32_t eGeomWakeTemplate::GetTrackCount() const {
    return static_cast<int32_t>(Bounded(m_nTrackCount, MAX_TRACKS));
}

int32_t eGeomWakeTemplate::GetPointsPerTrack() const {
    return static_cast<int32_t>(Bounded(m_nPointsPerTrack, MAX_POINTS));
}

// Bounds the points first and the step by that result, so a step above the track's length is cut
// even if the fields changed after loading.
int32_t eGeomWakeTemplate::GetPointsPerStep() const {
    return static_cast<int32_t>(Bounded(m_nPointsPerStep, Bounded(m_nPointsPerTrack, MAX_POINTS)));
}

cType* eGeomWakeTemplate::GetInstanceType() const { return eGeomWake::Type(); }
