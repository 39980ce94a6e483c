/*
 * Lays textured strips on the surface beneath a moving geom. Update casts a ray down and, on a
 * hit, works on the front of the active track while the other tracks lose a point from their ends;
 * on a miss the active track is released and left to shrink. A later hit then starts in an empty
 * track. The tracks share one array, m_points, cut into runs of m_nTrackSize, with m_counts giving
 * the live points of each. Cull queues the geom, and Draw emits a strip for each track with at
 * least two points.
 */
#include "eengine/emodels/egeomwake.h"

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomribbon.h"
#include "eengine/emodels/egeomwaketemplate.h"
#include "eengine/emodels/eraycast.h"
#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mbox.h"
#include "mmath/mcolor.h"
#include "mmath/mscalar.h"

cCLASS_NOCOPY(eGeomWake, "Geom Wake", 599,
              cRecord<eGeomWake, eDynamicGeom, eGeomWake::VERSION, eGeomWake::VERSION>);

namespace {

// The wake point's frame on a surface: third row the normal, second across the geom's first axis.
void SurfaceFrame(const mVector3& point, const mVector3& normal, const mVector3& across, mMatrix4& frame) {
    frame.m_rows[2] = normal;
    frame.m_rows[1].Cross(normal, across);
    frame.m_rows[1].Normalize();
    // With the normal along z and across along x, the second row is y and the first is -x.
    // DrawTrack spreads the strip's width along this first row.
    frame.m_rows[0].Cross(frame.m_rows[2], frame.m_rows[1]);
    frame.m_pos.SetAddScaled(point, normal, eGeomWake::SURFACE_LIFT);
}

}  // namespace

eGeomWake::~eGeomWake() {
    m_points.SetSize(0, Point());
    m_counts.SetSize(0, 0);
}

const eGeomWakeTemplate* eGeomWake::GetSettings() const {
    return DynamicCast<eGeomWakeTemplate>(GetTemplate());
}

void eGeomWake::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    const eGeomWakeTemplate* settings = GetSettings();
    m_points.SetSize(0, Point());
    m_counts.SetSize(0, 0);
    // The extra slot takes the point pushed past the end when Advance shifts a full track. Four
    // tracks of 32 points need 4 * 33 = 132 entries.
    m_nTrackSize = settings ? settings->GetPointsPerTrack() + 1 : 0;
    if (settings) {
        m_counts.SetSize(settings->GetTrackCount(), 0);
        m_points.SetSize(m_counts.GetSize() * m_nTrackSize, Point());
    }
    // If the points did not get their full size, having no tracks makes Update return early and
    // leaves Draw nothing to loop over.
    if (m_points.GetSize() != m_counts.GetSize() * m_nTrackSize) m_counts.SetSize(0, 0);
    if (m_nActiveTrack >= m_counts.GetSize()) m_nActiveTrack = -1;
    const eGeomMtl* material = settings ? eGeomTrailMtl::AsRibbonMaterial(settings->GetMaterial()) : nullptr;
    SetBinMask(material ? material->m_nBinBits : 0);
}

void eGeomWake::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eGeomWake>(source);
    if (!from || from == this) return;
    eDynamicGeom::operator=(*from);
    m_nActiveTrack = from->m_nActiveTrack;
    m_nTrackSize = from->m_nTrackSize;
    m_counts = from->m_counts;
    m_points = from->m_points;
    m_lastPosition = from->m_lastPosition;
    m_bFirstUpdate = from->m_bFirstUpdate;
}

int32_t eGeomWake::GetPointCount(int32_t track) const {
    return track >= 0 && track < m_counts.GetSize() ? m_counts[track] : 0;
}

const eGeomWake::Point& eGeomWake::GetPoint(int32_t track, int32_t index) const {
    return m_points[track * m_nTrackSize + index];
}

eGeomWake::Point* eGeomWake::TrackPoints(int32_t track) { return &m_points[track * m_nTrackSize]; }

void eGeomWake::Update(float timeStep) { Update(eGeomRibbon::StepTicks(timeStep)); }

void eGeomWake::Update(cTime dt) {
    static cProfileGroup s_profile("GeomWake_Update");
    cProfileScope scope(&s_profile);
    const eGeomWakeTemplate* settings = GetSettings();
    if (dt.GetTicks() == 0 || !GetWorld() || !settings || m_counts.GetSize() == 0) return;
    const mMatrix4& m = GetLocalToWorld();
    const mVector3 position = m.m_pos;
    // The first update has no earlier place to measure from; it only records this one.
    const float moved = m_bFirstUpdate ? 0.0f : mVector3::Distance(m_lastPosition, position);
    m_bFirstUpdate = false;
    m_lastPosition = position;
    // A track is picked before the others shrink, so one that empties in this update is not taken
    // until the next. While every track still has points, none is chosen and no new wake is laid.
    for (int32_t t = 0; m_nActiveTrack < 0 && t < m_counts.GetSize(); ++t)
        if (m_counts[t] == 0) m_nActiveTrack = t;
    for (int32_t t = 0; t < m_counts.GetSize(); ++t)
        if (t != m_nActiveTrack && m_counts[t] > 0) --m_counts[t];
    if (m_nActiveTrack < 0) return;
    mMatrix4 head = m;
    if (!FrameBelow(*settings, position, head)) {
        // Once released, the track is shrunk by the loop above from the next update on, and the
        // next hit begins a separate strip instead of bridging the gap.
        m_nActiveTrack = -1;
        return;
    }
    Advance(*settings, head, moved, dt);
    UpdateBounds(*settings, position);
}

bool eGeomWake::FrameBelow(const eGeomWakeTemplate& settings, const mVector3& from, mMatrix4& frame) {
    mVector3 point, normal;
    if (!CastDown(settings, from, point, normal)) {
        // Only the position is written on a miss, so the rows the caller put in the frame survive;
        // Advance relies on this for the points between two steps.
        frame.m_pos = from;
        return false;
    }
    SurfaceFrame(point, normal, GetLocalToWorld().m_rows[0], frame);
    return true;
}

bool eGeomWake::CastDown(const eGeomWakeTemplate& settings, const mVector3& from, mVector3& point,
                         mVector3& normal) {
    eWorld* world = GetWorld();
    if (!world) return false;
    mVector3 start = from, down, to;
    // The start is raised along world z, but the ray follows the geom's own down axis. For an
    // upright geom, a lift of 1 and a length of 10 reach 9 below the position.
    start.z += settings.m_fRayLift;
    down.Negate(GetLocalToWorld().m_rows[2]);
    to.SetAddScaled(start, down, settings.m_fRayLength);
    eRayCast cast(start, to, settings.m_collisionMask.Get(), false);
    cast.SetQueryFlag(0);
    if (eDynamicGeom* root = GetRoot()) cast.AddIgnoredGeom(root);
    if (!cast.RayCast(world, GetRoom())) return false;
    point = cast.m_result.vPoint;
    normal = cast.m_result.vNormal;
    return true;
}

void eGeomWake::Advance(const eGeomWakeTemplate& settings, const mMatrix4& head, float moved, cTime dt) {
    Point* points = TrackPoints(m_nActiveTrack);
    int32_t& count = m_counts[m_nActiveTrack];
    const int32_t perTrack = m_nTrackSize - 1, m = settings.GetPointsPerStep();
    if (count == 0) {
        points[0].m_frame = head;
        points[0].m_fU = START_U;
        points[0].m_fWidth = settings.m_fStartWidth;
        count = 1;
    } else if (head.m_pos.ApproxEqual(points[0].m_frame.m_pos, 0.00001f)) {
        --count;
    } else if (mVector3::Distance(head.m_pos, points[0].m_frame.m_pos) > MAX_STEP) {
        m_nActiveTrack = -1;
        return;
    } else {
        const float spread = settings.m_fSpreadRate * dt.GetSeconds() * moved;
        // Runs from the back so that no point is overwritten before it is copied; the highest
        // target is entry perTrack, the last slot. The added width grows with both the elapsed
        // time and the distance moved.
        for (int32_t k = perTrack - m; k >= 0; --k) {
            points[k + m] = points[k];
            points[k + m].m_fWidth += spread;
        }
        // After the shift the former head sits at entry m, and the texture coordinate continues
        // from it: moving 2 units with a texture length of 4 adds 0.5.
        const Point& back = points[m];
        const float texLength = settings.m_fTextureLength;
        const float step = mVector3::Distance(head.m_pos, back.m_frame.m_pos);
        const float u0 = (texLength != 0.0f ? step / texLength : 0.0f) + back.m_fU;
        points[0].m_frame = head;
        points[0].m_fU = u0;
        points[0].m_fWidth = settings.m_fStartWidth;
        // The points in between get ray casts of their own, so the strip follows uneven ground
        // instead of cutting straight across. With m = 4 they lie at 0.25, 0.5 and 0.75 of the way
        // back.
        for (int32_t k = 1; k < m; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(m);
            mVector3 q;
            q.Lerp(head.m_pos, back.m_frame.m_pos, f);
            mMatrix4 frame = head;
            FrameBelow(settings, q, frame);
            points[k].m_frame = frame;
            points[k].m_fU = mLerp(f, u0, back.m_fU);
            points[k].m_fWidth = settings.m_fStartWidth;
        }
        if (count < perTrack - m) ++count;
    }
    // Taking a whole 1 off every live point leaves a repeating texture looking the same and holds
    // the coordinates down. A tail at 0.5 and a head at 7.5 become -0.5 and 6.5.
    if (count > 0 && points[count - 1].m_fU > 0.02f)
        for (int32_t k = 0; k < count; ++k) points[k].m_fU -= 1.0f;
}

void eGeomWake::UpdateBounds(const eGeomWakeTemplate& settings, const mVector3& position) {
    mBox box;
    box.SetEmpty();
    // Tracks that are only shrinking count too, because Draw still draws them.
    for (int32_t t = 0; t < m_counts.GetSize(); ++t)
        for (int32_t k = 0; k < m_counts[t]; ++k) box.AddPoint(GetPoint(t, k).m_frame.m_pos);
    if (!box.IsEmpty())
        box.Grow(mVector3(settings.m_fStartWidth, settings.m_fStartWidth, settings.m_fStartWidth));
    SetRadius(eGeomRibbon::BoxRadius(box, position));
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void eGeomWake::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins,
                     [[maybe_unused]] uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials,
                     float fade) {
    if (!eGeomRibbon::IsDrawn() || stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    if (redrawCount != 0 || redrawMaterials) return;
    const eGeomWakeTemplate* settings = GetSettings();
    if (!settings) return;
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    eGeomRibbon::AddDrawInfo(*this, settings->GetMaterial(), camera, bins, fade);
}

bool eGeomWake::DrawTrack(ePrimBuilder& builder, const eGeomWakeTemplate& settings, int32_t track) {
    const int32_t n = m_counts[track];
    if (!builder.BeginStrip(2 * n)) return false;
    const int32_t solid = static_cast<int32_t>(static_cast<float>(n) * settings.m_fSolidFraction);
    for (int32_t i = 0; i < n; ++i) {
        const Point& p = GetPoint(track, i);
        // Both ends are transparent, and past the solid part alpha falls linearly: 20 points with
        // a fraction of 0.5 give solid = 10, so point 15 gets 1 - 5 / 10 = 0.5.
        float alpha = 1.0f;
        if (i == 0 || i == n - 1) {
            alpha = 0.0f;
        } else if (i > solid) {
            alpha = 1.0f - static_cast<float>(i - solid) / static_cast<float>(n - solid);
        }
        mColor color(0xFFFFFFFFu);
        color.SetAlphaClamped(alpha);
        mVector3 a, b;
        a.SetAddScaled(p.m_frame.m_pos, p.m_frame.m_rows[0], p.m_fWidth * 0.5f);
        b.SetAddScaled(p.m_frame.m_pos, p.m_frame.m_rows[0], -p.m_fWidth * 0.5f);
        builder.AddVertex(a, color, mVector2(0.0f, p.m_fU));
        builder.AddVertex(b, color, mVector2(1.0f, p.m_fU));
    }
    builder.End();
    builder.Draw();
    return true;
}

void eGeomWake::Draw(const eDrawInfo& entry) {
    const eGeomWakeTemplate* settings = GetSettings();
    if (!settings || !entry.m_pCamera || (entry.m_nKey & eDrawInfo::SF_MULTIPASS_MASK) != 0) return;
    if (!eGeomTrailMtl::SetupRibbonDraw(entry.m_pMaterial, entry.m_pCamera, mMatrix4::Identity(), GetScale(),
                                        1.0f))
        return;
    for (int32_t t = 0; t < m_counts.GetSize(); ++t) {
        if (m_counts[t] <= 1) continue;
        ePrimBuilder builder;
        if (!DrawTrack(builder, *settings, t)) return;
    }
}
