/*
 * Holds the saved settings of a curve geom and keeps them within usable limits. Reading a record
 * clamps the values and derives a texture length, while GetSubdivisions bounds the count again at
 * use, because a value assigned later does not pass through ClampSettings. GetInstanceType ties
 * these settings to eGeomCurve.
 */
#include "eengine/emodels/egeomcurvetemplate.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/erender/ematerial.h"

using eGCT = eGeomCurveTemplate;

cCLASS(eGeomCurveTemplate, "Geom Curve Template", 467,
       cRecord<eGCT, eDynamicGeomTemplate, eGCT::VERSION, eGCT::OLDEST, cField<&eGCT::m_hMaterial>,
               cField<&eGCT::m_nSubdivisions>, cField<&eGCT::m_fWidth>, cField<&eGCT::m_bTextureByLength>,
               cField<&eGCT::m_fStartTangent>, cField<&eGCT::m_fEndTangent>, cField<&eGCT::m_fNoise>,
               cField<&eGCT::m_fJiggleAmplitude>, cField<&eGCT::m_jiggleInterval>,
               cField<&eGCT::m_fTextureLength, 2>, cField<&eGCT::m_bTaper, 3>,
               cField<&eGCT::m_fTaperPercent, 3>, cField<&eGCT::m_nTaperEnd, 3>,
               cOnRead<&eGCT::ClampSettings>, cOnRead<&eGCT::TextureLengthFromSubdivisions, 1, 1>>);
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
    // A negative interval turns into the largest tick count, so the wait becomes as long as the
    // type can hold.
    if (m_jiggleInterval.GetTicks() < 0) m_jiggleInterval = cTime(INT32_MAX);
}

void eGeomCurveTemplate::TextureLengthFromSubdivisions() {
    // With 8 subdivisions the length becomes 8.0; without m_bTextureByLength the stored length
    // stays as it is.
    if (m_bTextureByLength) m_fTextureLength = static_cast<float>(m_nSubdivisions);
}

int32_t eGeomCurveTemplate::GetSubdivisions() const {
    return static_cast<int32_t>(m_nSubdivisions == 0                 ? 1
                                : m_nSubdivisions < MAX_SUBDIVISIONS ? m_nSubdivisions
                                                                     : MAX_SUBDIVISIONS);
}

cType* eGeomCurveTemplate::GetInstanceType() const { return eGeomCurve::Type(); }
