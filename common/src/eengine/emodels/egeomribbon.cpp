/*
 * Holds the arithmetic and the draw submission that trail and wake geoms share: steps in seconds
 * become ticks, boxes become a bounding radius, and a ribbon that is not fully faded becomes an
 * entry in the camera's bins.
 */
#include "eengine/emodels/egeomribbon.h"

#include <cstdint>

#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mbox.h"
#include "mmath/mscalar.h"

cTime eGeomRibbon::StepTicks(float seconds) {
    constexpr float MAX_SECONDS = 3.5e6f;  // below 2^31 ticks
    // Written as a negated test so that NaN also becomes a zero step, on which the trail and wake
    // updates return early.
    if (!(seconds > 0.0f)) return cTime();
    if (seconds > MAX_SECONDS) seconds = MAX_SECONDS;
    return cTime(mRoundToInt(seconds * static_cast<float>(cTime::TICKS_PER_SECOND)));
}

cTime eGeomRibbon::Advance(cTime t, cTime dt) {
    // The sum is taken in 64 bits and then clamped, so a growing age stops at INT32_MAX instead of
    // wrapping negative.
    const int64_t sum = int64_t(t.GetTicks()) + dt.GetTicks();
    return cTime(static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum));
}

float eGeomRibbon::BoxRadius(const mBox& box, const mVector3& centre) {
    if (box.IsEmpty()) return -1.0f;
    mVector3 corners[8];
    box.GetCorners(corners);
    float largest = 0.0f;
    for (const mVector3& corner : corners) {
        const float d = mVector3::DistanceSq(corner, centre);
        if (d > largest) largest = d;
    }
    // A box shrunk to the centre itself gives -1, as an empty one does; a farthest corner at (3,
    // 4, 0) from the centre gives 5.
    return largest == 0.0f ? -1.0f : mSqrt(largest);
}

bool eGeomRibbon::IsDrawn() { return (eCameraBins::GetRenderFlags() & RENDER_RIBBONS) != 0; }

bool eGeomRibbon::AddDrawInfo(eDynamicGeom& geom, eMaterial* material, eCamera* camera, eCameraBins* bins,
                              float fade) {
    eGeomMtl* ribbon = eGeomTrailMtl::AsRibbonMaterial(material);
    if (!ribbon || !camera || !bins) return false;
    const float alpha = geom.ComputeFade(camera, fade);
    if (alpha == 0.0f) return false;
    const float depth = camera->GetSortDistance(geom.GetLocalToWorld().m_pos);
    return bins->AddDrawInfo(ribbon, ribbon->m_pVertexShader, ribbon->m_nBinBits, DRAW_FLAGS, camera, &geom,
                             0, depth, 1.0f, alpha) != nullptr;
}
