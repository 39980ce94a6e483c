/*
 * Registers the curve template with its versioned record and keeps the values read from it usable.
 * After a read, ClampSettings brings the subdivisions and jiggle interval into range, and data of
 * version 1 also gets its texture length derived. Instances are of type eGeomCurve.
 */
#include "eengine/egeomcurvetemplate.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/egeomcurve.h"
#include "eengine/ematerial.h"

using T = eGeomCurveTemplate;

cCLASS(eGeomCurveTemplate, "Geom Curve Template", 467,
       cRecord<T, eDynamicGeomTemplate, T::VERSION, T::OLDEST, cField<&T::m_hMaterial>,
               cField<&T::m_nSubdivisions>, cField<&T::m_fWidth>, cField<&T::m_bTextureByLength>,
               cField<&T::m_fStartTangent>, cField<&T::m_fEndTangent>, cField<&T::m_fNoise>,
               cField<&T::m_fJiggleAmplitude>, cField<&T::m_jiggleInterval>, cField<&T::m_fTextureLength, 2>,
               cField<&T::m_bTaper, 3>, cField<&T::m_fTaperPercent, 3>, cField<&T::m_nTaperEnd, 3>,
               cOnRead<&T::ClampSettings>, cOnRead<&T::TextureLengthFromSubdivisions, 1, 1>>);
cCLASS_FOREACH(eGeomCurveTemplate);

void eGeomCurveTemplate::ClampSettings() {
    if (m_nSubdivisions == 0) m_nSubdivisions = 1;
    if (m_nSubdivisions > MAX_SUBDIVISIONS) {
        char text[160];
        std::snprintf(text, sizeof(text), "Geom curve template [%s]: subdivisions %u clamped to %u",
                      GetName(), m_nSubdivisions, MAX_SUBDIVISIONS);
        cREPORT(text);
        m_nSubdivisions = MAX_SUBDIVISIONS;
    }
    // A negative interval becomes the largest tick count, which in practice is never reached.
    if (m_jiggleInterval.GetTicks() < 0) m_jiggleInterval = cTime(INT32_MAX);
}

// Runs for version 1 only, because the texture length is stored from version 2 on. With texturing
// by length on, 8 subdivisions give a length of 8.0.
void eGeomCurveTemplate::TextureLengthFromSubdivisions() {
    if (m_bTextureByLength) m_fTextureLength = static_cast<float>(m_nSubdivisions);
}

// Clamps again without changing the member, so the result is within 1 to MAX_SUBDIVISIONS even if
// ClampSettings has not run.
int32_t eGeomCurveTemplate::GetSubdivisions() const {
    return static_cast<int32_t>(m_nSubdivisions == 0                 ? 1
                                : m_nSubdivisions < MAX_SUBDIVISIONS ? m_nSubdivisions
                                                                     : MAX_SUBDIVISIONS);
}

cType* eGeomCurveTemplate::GetInstanceType() const { return eGeomCurve::Type(); }
