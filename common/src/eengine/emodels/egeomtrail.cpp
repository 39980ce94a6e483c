/*
 * Draws a ribbon behind a moving geom. Update records the world position at the front of
 * m_history, or may drop a point from the back while the geom rests, and then refits the radius.
 * Cull queues the ribbon in the camera's bins, and Draw smooths the live points through a spline
 * into one triangle strip with fading alpha. Initialize has to size the history before Update can
 * record anything, and m_nPointCount tells how many entries from the front are live.
 */
#include "eengine/emodels/egeomtrail.h"

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomribbon.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mbox.h"
#include "mmath/mbspline.h"
#include "mmath/mcolor.h"

cCLASS_NOCOPY(eGeomTrail, "Geom Trail", 52,
              cRecord<eGeomTrail, eDynamicGeom, eGeomTrail::VERSION, eGeomTrail::VERSION>);

// What runs along the strip while its pairs are emitted.
struct eGeomTrail::StripState {
    float u = 0.0f, uStep = 0.0f;
    float alpha = 1.0f, alphaStep = 0.0f;
    // w is the share of the strip that one pair covers, and r the remaining share at which alpha
    // starts to fall.
    float w = 0.0f, r = 0.0f;
    float fade = 1.0f;
    int32_t i = 0;
};

eGeomTrail::~eGeomTrail() { m_history.SetSize(0, Point()); }

const eGeomTrailTemplate* eGeomTrail::GetSettings() const {
    return DynamicCast<eGeomTrailTemplate>(GetTemplate());
}

void eGeomTrail::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    const eGeomTrailTemplate* settings = GetSettings();
    m_age = cTime();
    m_nUpdateCount = 0;
    const int32_t segments = settings ? settings->GetSegments() : 0;
    m_history.SetSize(0, Point());
    // One slot more than there are segments, because Update shifts the entry at segments - 1 one
    // place further.
    if (settings) m_history.SetSize(segments + 1, Point());
    // A history made smaller must not leave more points than it holds.
    m_nPointCount = Clamp(m_nPointCount, 0, segments);
    const eGeomMtl* material = settings ? eGeomTrailMtl::AsRibbonMaterial(settings->GetMaterial()) : nullptr;
    SetBinMask(material ? material->m_nBinBits : 0);
}

void eGeomTrail::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eGeomTrail>(source);
    if (!from || from == this) return;
    eDynamicGeom::operator=(*from);
    m_nPointCount = from->m_nPointCount;
    m_nUpdateCount = from->m_nUpdateCount;
    m_history = from->m_history;
    m_age = from->m_age;
}

void eGeomTrail::Update(float timeStep) { Update(eGeomRibbon::StepTicks(timeStep)); }

void eGeomTrail::Update(cTime dt) {
    static cProfileGroup s_profile("GeomTrail_Update");
    cProfileScope scope(&s_profile);
    const eGeomTrailTemplate* settings = GetSettings();
    if (dt.GetTicks() == 0 || !settings) return;
    // The template may ask for more segments than the history was sized for, so the smaller bound
    // keeps the shift below inside the array.
    const int32_t segments = Min(settings->GetSegments(), m_history.GetSize() - 1);
    if (segments < 1) return;
    m_age = eGeomRibbon::Advance(m_age, dt);
    if (m_nUpdateCount < INT32_MAX) ++m_nUpdateCount;
    const mMatrix4& m = GetLocalToWorld();
    Point place;
    // A camera-facing ribbon stores the same centre point for both edges, since its width is only
    // applied when the strip is built.
    place.m_edgeA = place.m_edgeB = m.m_pos;
    if (settings->m_nMode != eGeomTrailTemplate::MODE_CAMERA_FACING) {
        place.m_edgeA.AddScaled(m.m_rows[2], settings->m_fWidth * 0.5f);
        place.m_edgeB.AddScaled(m.m_rows[2], -settings->m_fWidth * 0.5f);
    }
    m_nPointCount = Clamp(m_nPointCount, 0, segments);
    if (m_nPointCount == 0) {
        for (int32_t k = 0; k < m_history.GetSize(); ++k) m_history[k] = place;
        m_nPointCount = 1;
    } else if (place.m_edgeA.ApproxEqual(m_history[0].m_edgeA, REST_TOLERANCE) &&
               place.m_edgeB.ApproxEqual(m_history[0].m_edgeB, REST_TOLERANCE)) {
        // A resting geom sheds one point per update once it has run for as many updates as there
        // are segments. When none is left, the next update starts a new trail.
        if (m_nUpdateCount >= segments) --m_nPointCount;
    } else {
        for (int32_t k = segments - 1; k >= 0; --k) m_history[k + 1] = m_history[k];
        m_history[0] = place;
        if (m_nPointCount < segments) ++m_nPointCount;
    }
    UpdateBounds(m.m_pos, settings->m_nMode == eGeomTrailTemplate::MODE_CAMERA_FACING);
}

void eGeomTrail::UpdateBounds(const mVector3& position, bool widened) {
    mBox box;
    box.SetEmpty();
    for (int32_t k = 0; k < m_nPointCount; ++k) {
        box.AddPoint(m_history[k].m_edgeA);
        box.AddPoint(m_history[k].m_edgeB);
    }
    const eGeomTrailTemplate* settings = GetSettings();
    if (widened && !box.IsEmpty() && settings) {
        const float width = settings->m_fWidth;
        // The stored edges carry no width in this mode and the strip turns with the camera, so the
        // box grows by the full width in every direction.
        box.Grow(mVector3(width, width, width));
    }
    SetRadius(eGeomRibbon::BoxRadius(box, position));
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void eGeomTrail::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins,
                      [[maybe_unused]] uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials,
                      float fade) {
    if (!eGeomRibbon::IsDrawn() || stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    if (redrawCount != 0 || redrawMaterials) return;
    const eGeomTrailTemplate* settings = GetSettings();
    if (!settings) return;
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    eGeomRibbon::AddDrawInfo(*this, settings->GetMaterial(), camera, bins, fade);
}

float eGeomTrail::GetStartAlpha() const {
    const eGeomTrailTemplate* settings = GetSettings();
    if (!settings) return 0.0f;
    const int64_t fadeIn = settings->m_fadeInTime.GetTicks();
    float a =
        fadeIn <= 0 ? 1.0f : Clamp(m_age.GetSeconds() / settings->m_fadeInTime.GetSeconds(), 0.0f, 1.0f);
    const float s = static_cast<float>(settings->GetSegments());
    const float f = s * (1.0f - settings->m_fFadeLength);
    // k is how many points the trail could have by now, and d how many of those it has lost. With
    // 20 segments, a fade length of 0.5 and 5 points left after 20 updates, f is 10 and d is 15,
    // so alpha is multiplied by 1 - 5 / 10 = 0.5.
    const float k = static_cast<float>(Min<int64_t>(m_nUpdateCount, settings->GetSegments()));
    const float d = k - static_cast<float>(m_nPointCount);
    // The trail is shrinking: the whole ribbon fades with it.
    if (f < d && s > f) a *= 1.0f - (d - f) / (s - f);
    return a;
}

void eGeomTrail::Sample(int segment, const float weights[4], bool edgeB, mVector3& out) const {
    const Point& first = m_history[0];
    // The two edges are interleaved in Point, so the stride steps over the other edge, and the
    // count limits the spline to live points.
    mBSpline::Evaluate(segment, weights, edgeB ? &first.m_edgeB : &first.m_edgeA, m_nPointCount,
                       sizeof(Point), out);
}

void eGeomTrail::EmitPair(ePrimBuilder& builder, StripState& state, const mVector3& a, const mVector3& b,
                          bool transparent) const {
    mColor color(0xFFFFFFFFu);
    if (transparent) {
        color.SetAlphaByte(0);
    } else {
        color.SetAlphaClamped(state.alpha);
        if (state.fade != 1.0f) color.ScaleAlpha(state.fade);
    }
    // The step comes after this pair's colour is set, so it shows from the next pair on. With w =
    // 0.1 and r = 0.55, pairs 0 to 4 leave alpha alone and pair 5 takes the first step.
    if (1.0f - static_cast<float>(state.i) * state.w <= state.r) state.alpha += state.alphaStep;
    builder.AddVertex(a, color, mVector2(state.u, 0.0f));
    builder.AddVertex(b, color, mVector2(state.u, 1.0f));
    ++state.i;
    state.u += state.uStep;
}

bool eGeomTrail::BuildStrip(ePrimBuilder& builder, const eDrawInfo& entry) {
    const eGeomTrailTemplate* settings = GetSettings();
    const int32_t count = m_nPointCount;
    if (!settings || !entry.m_pCamera || count - 1 < 1 || count > m_history.GetSize()) return false;
    const int32_t segments = settings->GetSegments(), d = settings->GetSubdivisions();
    const float s = static_cast<float>(segments), fd = static_cast<float>(d);
    StripState state;
    // Tiling repeats the texture once per segment. Otherwise it stretches over the full segment
    // count, and a trail of 10 points out of 20 segments starts at 1 - 10 / 21, about 0.52.
    state.uStep = (settings->m_bTileTexture ? 1.0f : 1.0f / s) / fd;
    state.u = settings->m_bTileTexture ? 0.0f : 1.0f - static_cast<float>(count) / (s + 1.0f);
    state.alpha = GetStartAlpha();
    const float k = static_cast<float>(Min<int64_t>(m_nUpdateCount, segments));
    // With 20 segments, 20 updates, 20 points and a fade length of 0.5, r is 10 / 20 = 0.5, and
    // alpha then loses 0.1 per segment, split over its d pairs.
    state.r = (k - s * (1.0f - settings->m_fFadeLength)) / static_cast<float>(count);
    state.alphaStep = settings->m_fFadeLength == 0.0f ? 0.0f : -1.0f / (s * settings->m_fFadeLength) / fd;
    state.w = 1.0f / (static_cast<float>(count - 1) * fd);
    state.fade = static_cast<float>(entry.m_nFade) * (1.0f / 255.0f);
    // One leading pair and d pairs for each of count + 1 segments follow, so GetStripVertexCount
    // must allow for them: 10 points with 4 subdivisions make 45 pairs, or 90 vertices.
    if (!builder.BeginStrip(GetStripVertexCount(count, d))) return false;
    const bool edges = settings->m_nMode == eGeomTrailTemplate::MODE_EDGES;
    const mVector3& eye = entry.m_pCamera->GetCameraToWorld().m_pos;
    const float h = settings->m_fWidth * 0.5f;
    mVector3 cur = m_history[0].m_edgeA, next, a, b;
    // One pair for the camera-facing ribbon at cur, turned towards next.
    auto facing = [&](const mVector3& at, bool transparent) {
        mVector3 dir, view, side;
        dir.Sub(next, cur);
        dir.Normalize();
        view.Sub(next, eye);
        view.Normalize();
        side.Cross(view, dir);
        a.SetAddScaled(at, side, -h);
        b.SetAddScaled(at, side, h);
        EmitPair(builder, state, a, b, transparent);
    };
    // The weights of each t, the same for every segment.
    float weights[eGeomTrailTemplate::MAX_SUBDIVISIONS + 1][4];
    for (int32_t j = 1; j <= d; ++j) mBSpline::GetWeights(static_cast<float>(j) / fd, weights[j]);
    if (edges) {
        EmitPair(builder, state, m_history[0].m_edgeA, m_history[0].m_edgeB, false);
    } else {
        // The pair at the head needs a direction before the loop has sampled anything, so the
        // first sample is taken here as its target.
        Sample(0, weights[1], false, next);
        facing(cur, true);
    }
    for (int32_t segment = 0; segment <= count; ++segment) {
        for (int32_t j = 1; j <= d; ++j) {
            if (edges) {
                Sample(segment, weights[j], false, a);
                Sample(segment, weights[j], true, b);
                EmitPair(builder, state, a, b, false);
                continue;
            }
            Sample(segment, weights[j], false, next);
            facing(next, false);
            cur = next;
        }
    }
    builder.End();
    return true;
}

void eGeomTrail::Draw(const eDrawInfo& entry) {
    ePrimBuilder builder;
    if (!BuildStrip(builder, entry)) return;
    // The history is already in world space, so the strip is drawn with an identity matrix instead
    // of the geom's own.
    eGeomTrailMtl::SetupRibbonDraw(entry.m_pMaterial, entry.m_pCamera, mMatrix4::Identity(), GetScale(),
                                   1.0f);
    builder.Draw();
}
