/*
 * Draws a textured strip along a spline that leads from the geom's own frame to a target frame.
 * Update places the four control points, moves the jiggle offsets, looks for a collision along the
 * curve and keeps the radius large enough. Cull queues the curve, and Draw then builds the strip
 * afresh through BuildSamples and BuildStrip, as its sides depend on the camera. SetTarget takes
 * effect in the next Update, which also makes the curve visible. A hit recorded by TestCollision
 * changes the end point that GetDrawnControlPoints returns.
 */
#include "eengine/emodels/egeomcurve.h"

#include <cstdint>
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomribbon.h"
#include "eengine/emodels/eraycast.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mbox.h"
#include "mmath/mbspline.h"
#include "mmath/mcolor.h"
#include "mmath/mscalar.h"

cCLASS_NOCOPY(eGeomCurve, "Geom Curve", 468,
              cRecord<eGeomCurve, eDynamicGeom, eGeomCurve::VERSION, eGeomCurve::VERSION>);

namespace {

// Spline segments over four control points: Begin() to End(4) - 1.
constexpr int32_t SEGMENTS = 5;

mVector3 RandomVector(float amplitude) {
    // x and y are drawn before the constructor call because the order in which arguments are
    // evaluated is not fixed.
    const float x = cRandSigned() * amplitude, y = cRandSigned() * amplitude;
    return mVector3(x, y, cRandSigned() * amplitude);
}

}  // namespace

eGeomCurve::eGeomCurve(cBase* owner)
    : eDynamicGeom(owner), m_targetFrame(mMatrix4::Identity()), m_hitFrame(mMatrix4::Identity()) {
    for (mVector3& p : m_controlPoints) p = mVector3::Zero();
    for (int k = 0; k < 2; ++k) m_jiggleOffsets[k] = m_jiggleSteps[k] = mVector3::Zero();
}

const eGeomCurveTemplate* eGeomCurve::GetSettings() const {
    // Gives null when the template is of another type, so the callers test the result.
    return DynamicCast<eGeomCurveTemplate>(GetTemplate());
}

void eGeomCurve::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    const eGeomCurveTemplate* settings = GetSettings();
    const eGeomMtl* material = settings ? eGeomTrailMtl::AsRibbonMaterial(settings->GetMaterial()) : nullptr;
    // Without a ribbon material the mask is 0.
    SetBinMask(material ? material->m_nBinBits : 0);
}

void eGeomCurve::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eGeomCurve>(source);
    if (!from || from == this) return;
    eDynamicGeom::operator=(*from);
    m_targetFrame = from->m_targetFrame;
    for (int k = 0; k < CONTROL_POINTS; ++k) m_controlPoints[k] = from->m_controlPoints[k];
    m_jiggleClock = from->m_jiggleClock;
    for (int k = 0; k < 2; ++k) {
        m_jiggleOffsets[k] = from->m_jiggleOffsets[k];
        m_jiggleSteps[k] = from->m_jiggleSteps[k];
    }
    m_bCollide = from->m_bCollide;
    m_nCollisionSamples = from->m_nCollisionSamples;
    m_bHit = from->m_bHit;
    m_hitFrame = from->m_hitFrame;
    // The hit geom and the ignored geoms are copied as pointers, so both curves refer to the same
    // objects.
    m_pHitGeom = from->m_pHitGeom;
    m_hHitSurface = from->m_hHitSurface;
    m_bTargetSet = from->m_bTargetSet;
    m_bVisible = from->m_bVisible;
    m_nCollisionMask = from->m_nCollisionMask;
    m_nIgnoreCount = from->m_nIgnoreCount;
    for (int k = 0; k < MAX_IGNORED; ++k) m_pIgnoreList[k] = from->m_pIgnoreList[k];
}

eSurface* eGeomCurve::GetHitSurface() const { return m_hHitSurface.Get(); }

void eGeomCurve::SetTarget(const mMatrix4& frame) {
    m_targetFrame = frame;
    m_bTargetSet = true;
}

// Hides the curve at once, whereas SetTarget waits for Update; the curve is then not drawn with
// control points of an older target.
void eGeomCurve::ClearTarget() { m_bTargetSet = m_bVisible = false; }

void eGeomCurve::SetCollision(bool collide, int32_t samples, int32_t ignoreCount, eGeom* const* ignoreList,
                              uint32_t collisionMask) {
    m_bCollide = collide;
    // A count of 0 would make the ray step 1 / 0.
    m_nCollisionSamples = Max(samples, 1);
    m_nCollisionMask = collisionMask;
    cASSERTEXPR(ignoreList || ignoreCount == 0, "pIgnoreList != NULL || nIgnoreCount == 0", nullptr);
    if (ignoreCount > MAX_IGNORED) {
        char text[96];
        std::snprintf(text, sizeof(text), "Geom curve: %d ignored geoms cut to %d", ignoreCount, MAX_IGNORED);
        cREPORT(text);
    }
    // A negative count becomes 0, and the slots behind the count are cleared below.
    m_nIgnoreCount = Clamp(ignoreCount, 0, MAX_IGNORED);
    for (int32_t k = 0; k < MAX_IGNORED; ++k)
        m_pIgnoreList[k] = ignoreList && k < m_nIgnoreCount ? ignoreList[k] : nullptr;
}

void eGeomCurve::Update(float timeStep) { Update(eGeomRibbon::StepTicks(timeStep)); }

// The order matters: the control points come first, and the collision test needs both them and the
// new jiggle offsets.
void eGeomCurve::Update(cTime dt) {
    static cProfileGroup s_profile("GeomCurve_Update");
    cProfileScope scope(&s_profile);
    const eGeomCurveTemplate* settings = GetSettings();
    if (!settings) return;
    m_jiggleClock = eGeomRibbon::Advance(m_jiggleClock, dt);
    const mMatrix4& m = GetLocalToWorld();
    const mVector3 position = m.m_pos;
    m_controlPoints[0] = position;
    // The two inner points lie along row 1 of their frames, at the tangent lengths of the
    // template, so the curve leaves and arrives in those directions.
    m_controlPoints[1].SetAddScaled(position, m.m_rows[1], settings->m_fStartTangent);
    m_controlPoints[2].SetAddScaled(m_targetFrame.m_pos, m_targetFrame.m_rows[1], settings->m_fEndTangent);
    m_controlPoints[3] = m_targetFrame.m_pos;
    UpdateJiggle(*settings, dt);
    mBox box;
    box.SetEmpty();
    for (const mVector3& p : m_controlPoints) box.AddPoint(p);
    // A B-spline stays within the hull of its control points, so their box holds the smooth curve;
    // the width is added for the strip around it.
    box.Grow(mVector3(settings->m_fWidth, settings->m_fWidth, settings->m_fWidth));
    TestCollision();
    const float radius = eGeomRibbon::BoxRadius(box, position);
    // A smaller radius is not taken over, so the bound does not shrink when the curve gets
    // shorter.
    if (radius > GetScaledRadius() || radius < 0.0f) SetRadius(radius);
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
    // Set only now, when the control points match the target.
    if (m_bTargetSet) m_bVisible = true;
}

// Moves both offsets in a straight line toward random goals and picks new goals when the interval
// has passed. With an interval of 0 or less no goal is picked and the steps keep their values.
void eGeomCurve::UpdateJiggle(const eGeomCurveTemplate& settings, cTime dt) {
    const int32_t interval = settings.m_jiggleInterval.GetTicks();
    if (interval > 0 && m_jiggleClock.GetTicks() > interval) {
        // The part of the way to cover per update: updates of 0.05 s with an interval of 0.5 s
        // give 0.1, so ten updates reach the goal. The step is not adapted if later updates differ
        // in length.
        const float share = dt.GetSeconds() / settings.m_jiggleInterval.GetSeconds();
        for (int k = 0; k < 2; ++k) {
            m_jiggleSteps[k].Sub(RandomVector(settings.m_fJiggleAmplitude), m_jiggleOffsets[k]);
            m_jiggleSteps[k].Scale(share);
        }
        m_jiggleClock = cTime();
    }
    for (int k = 0; k < 2; ++k) m_jiggleOffsets[k] += m_jiggleSteps[k];
}

// Follows the jiggled curve with short rays and stops at the first hit, which is the one nearest
// to the start along the curve. With 4 samples that makes at most 5 * 4 = 20 rays. After a miss
// the old hit data stays, so m_bHit has to be checked before using it.
void eGeomCurve::TestCollision() {
    m_bHit = false;
    if (!m_bCollide) return;
    mVector3 points[CONTROL_POINTS] = {m_controlPoints[0], m_controlPoints[1], m_controlPoints[2],
                                       m_controlPoints[3]};
    points[1] += m_jiggleOffsets[0];
    points[2] += m_jiggleOffsets[1];
    mVector3 prev, p;
    mBSpline::Evaluate(0, 0.0f, points, CONTROL_POINTS, sizeof(mVector3), prev);
    const float step = 1.0f / static_cast<float>(m_nCollisionSamples);
    for (int32_t s = 0; s < SEGMENTS; ++s) {
        for (int32_t j = 1; j <= m_nCollisionSamples; ++j) {
            mBSpline::Evaluate(s, static_cast<float>(j) * step, points, CONTROL_POINTS, sizeof(mVector3), p);
            if (CastRay(prev, p)) return;
            // The next ray starts where this one ended, leaving no gap between them.
            prev = p;
        }
    }
}

// Records the hit for drawing and for the getters. Without a world the ray counts as a miss.
bool eGeomCurve::CastRay(const mVector3& from, const mVector3& to) {
    eWorld* world = GetWorld();
    if (!world) return false;
    eRayCast cast(from, to, m_nCollisionMask, false);
    for (int32_t i = 0; i < m_nIgnoreCount; ++i) cast.AddIgnoredGeom(m_pIgnoreList[i]);
    if (!cast.RayCast(world, GetRoom())) return false;
    m_bHit = true;
    m_hitFrame.SetLookDirection(cast.m_result.vNormal);
    m_hitFrame.m_pos = cast.m_result.vPoint;
    m_pHitGeom = cast.m_result.pGeom;
    m_hHitSurface = cast.m_result.hSurface;
    return true;
}

void eGeomCurve::GetDrawnControlPoints(mVector3 out[CONTROL_POINTS]) const {
    const eGeomCurveTemplate* settings = GetSettings();
    const float endTangent = settings ? settings->m_fEndTangent : 0.0f;
    out[0] = m_controlPoints[0];
    out[1].Add(m_controlPoints[1], m_jiggleOffsets[0]);
    // On a hit the curve is not cut off but bent anew, so that it ends at the hit point with its
    // tangent along the hit frame.
    if (m_bCollide && m_bHit) {
        out[2].SetAddScaled(m_hitFrame.m_pos, m_hitFrame.m_rows[1], endTangent);
        out[3] = m_hitFrame.m_pos;
    } else {
        out[2] = m_controlPoints[2];
        out[3] = m_controlPoints[3];
    }
    out[2] += m_jiggleOffsets[1];
}

// Returns 1 + SEGMENTS * d samples, so 8 subdivisions give 41. The caller's array must have room
// for them.
int32_t eGeomCurve::BuildSamples(const eGeomCurveTemplate& settings, mVector3* samples) const {
    mVector3 points[CONTROL_POINTS];
    GetDrawnControlPoints(points);
    const int32_t d = settings.GetSubdivisions();
    const float noise = settings.m_fNoise;
    int32_t n = 0;
    mBSpline::Evaluate(0, 0.0f, points, CONTROL_POINTS, sizeof(mVector3), samples[n++]);
    for (int32_t s = 0; s < SEGMENTS; ++s) {
        // Starts at 1 because a segment begins at the last sample of the one before.
        for (int32_t j = 1; j <= d; ++j) {
            mVector3& sample = samples[n++];
            mBSpline::Evaluate(s, static_cast<float>(j) / static_cast<float>(d), points, CONTROL_POINTS,
                               sizeof(mVector3), sample);
            // The first sample is exempt, so the strip stays attached to its start. The noise is
            // drawn anew with each build, which makes the curve flicker.
            if (noise != 0.0f) sample += RandomVector(noise);
        }
    }
    return n;
}

void eGeomCurve::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins,
                      [[maybe_unused]] uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials,
                      float fade) {
    // The stamp keeps the curve from being queued twice in one visit, for instance when it is
    // reached by more than one path.
    if (!eGeomRibbon::IsDrawn() || stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    // The strip has no redraw passes, so a call that asks for them adds nothing.
    if (GetFade() == 0.0f || !m_bVisible || redrawCount != 0 || redrawMaterials) return;
    const eGeomCurveTemplate* settings = GetSettings();
    if (!settings) return;
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    eGeomRibbon::AddDrawInfo(*this, settings->GetMaterial(), camera, bins, fade);
}

bool eGeomCurve::BuildStrip(ePrimBuilder& builder, const eDrawInfo& entry) {
    const eGeomCurveTemplate* settings = GetSettings();
    if (!settings || !entry.m_pCamera) return false;
    mVector3 samples[MAX_SAMPLES];
    const int32_t n = BuildSamples(*settings, samples);
    float length = 0.0f;
    for (int32_t i = 0; i + 1 < n; ++i) length += mVector3::Distance(samples[i], samples[i + 1]);
    const float texLength = settings->m_fTextureLength;
    // No length, or a texture of no length, keeps u at 0 rather than dividing by 0.
    const float extent = !settings->m_bTextureByLength ? texLength
                         : texLength != 0.0f           ? length / texLength
                                                       : 0.0f;
    if (!builder.BeginStrip(2 * n)) return false;
    const float h = settings->m_fWidth * 0.5f;
    // With a width of 2 and a taper of 25 percent, h is 1 and the tapered half width 0.25. Only
    // the end chosen by m_nTaperEnd gets it.
    const float tapered = h * settings->m_fTaperPercent / 100.0f;
    const float start = settings->m_bTaper && settings->m_nTaperEnd == 0 ? tapered : h;
    const float end = settings->m_bTaper && settings->m_nTaperEnd != 0 ? tapered : h;
    mColor color(0xFFFFFFFFu);
    color.SetAlphaClamped(entry.m_nFade / 255.0f);
    const mVector3& eye = entry.m_pCamera->GetCameraToWorld().m_pos;
    mVector3 dir, view, side, v;
    // Adds the two edge vertices of a sample, using the dir set before the call. The side is at
    // right angles to both the view and the curve, which turns the strip to the camera; it is not
    // normalised, so the strip narrows where it points at the eye.
    auto pair = [&](const mVector3& at, float half, float u) {
        view.Sub(at, eye);
        view.Normalize();
        side.Cross(view, dir);
        v.SetAddScaled(at, side, -half);
        builder.AddVertex(v, color, mVector2(u, 0.0f));
        v.SetAddScaled(at, side, half);
        builder.AddVertex(v, color, mVector2(u, 1.0f));
    };
    dir.Sub(samples[n > 1 ? 1 : 0], samples[0]);
    dir.Normalize();
    pair(samples[0], start, 0.0f);
    float u = 0.0f, f = 0.0f;
    for (int32_t i = 0; i + 1 < n; ++i) {
        dir.Sub(samples[i + 1], samples[i]);
        const float l = dir.Normalize();
        // With no length both values stay at 0, so the strip keeps its start width and nothing is
        // divided by 0.
        if (length > 0.0f) {
            u += l * extent / length;
            // The share of the length covered so far, which lets the taper follow distance rather
            // than sample count.
            f += l / length;
        }
        pair(samples[i + 1], mLerp(f, start, end), u);
    }
    builder.End();
    return true;
}

void eGeomCurve::Draw(const eDrawInfo& entry) {
    ePrimBuilder builder;
    if (!BuildStrip(builder, entry)) return;
    // The samples are already in world space, hence the identity matrix.
    eGeomTrailMtl::SetupRibbonDraw(entry.m_pMaterial, entry.m_pCamera, mMatrix4::Identity(), GetScale(),
                                   1.0f);
    builder.Draw();
}
