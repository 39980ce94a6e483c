/*
 * Keeps a cloud of particles in one cube-shaped cell and repeats that cell around the camera, so a
 * limited set of positions fills the view wherever the eye goes. Initialize scatters the positions
 * over the cell; Update moves them by fall and wind and wraps them back into it. Cull queues the
 * cloud with a fade, and Draw then has Gather shift the positions in front of the eye and builds a
 * quad for each one kept. The settings are fetched from the template each time, and without them
 * nothing moves or is drawn.
 */
#include "eengine/emodels/eweathereffect.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/eweathereffectmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mscalar.h"

cCLASS_NOCOPY(eWeatherEffect, "WeatherEffect", 402,
              cRecord<eWeatherEffect, eGeom, eWeatherEffect::VERSION, eWeatherEffect::VERSION>);

namespace {

// Into [-h, h) by whole cells, however far the value has gone; a cell of no size leaves it.
float WrapIntoCell(float value, float cell, float half) {
    // A value of exactly plus or minus half, or a NaN, is returned as it is.
    if (!(value > half || value < -half) || !(cell > 0.0f)) return value;
    // With a cell of 10, 12 gives fmod(17, 10) = 7 and ends at 2. For -7 the remainder is -2,
    // since fmod keeps the sign; adding the cell makes it 8, and the result is 3.
    float shifted = mFmod(value + half, cell);
    if (shifted < 0.0f) shifted += cell;
    return shifted - half;
}

// The motion stretch of the quads' right axis (the camera's right row on entry).
void StretchRight(const eWeatherEffectTemplate& s, const eCamera& camera, mVector3& right) {
    mVector3 fall;
    fall.SetHeadingPitch(s.m_fFallHeading, s.m_fFallPitch);
    mVector3 v;
    // The camera's motion as seen from a falling particle: subtracting the fall means that a
    // camera falling along with the particles sees no streaks.
    v.SetAddScaled(camera.GetVelocity(), fall, -s.m_fFallSpeed * 0.033f);
    v.Scale(s.m_fStretchScale);
    float length = v.Length();
    if (length > s.m_fStretchLimit && length > 0.0f) {
        v.Scale(s.m_fStretchLimit / length);
        length = s.m_fStretchLimit;
    }
    // From m_fStretchFull on, the motion replaces the axis, length included, so the quads grow
    // longer with speed. Between start and full it is blended in: with 1 and 3, a length of 2
    // weighs both by 0.5. That branch implies full > start, so the divisor is above zero.
    if (length >= s.m_fStretchFull) {
        right = v;
    } else if (length > s.m_fStretchStart) {
        const float o = (length - s.m_fStretchStart) / (s.m_fStretchFull - s.m_fStretchStart);
        right.SetWeightedSum(right, 1.0f - o, v, o);
    }
}

}  // namespace

eWeatherEffect::~eWeatherEffect() { m_positions.SetSize(0, mVector3::Zero()); }

// Null when the template is not a weather effect template; the callers here test for it.
const eWeatherEffectTemplate* eWeatherEffect::GetSettings() const {
    return DynamicCast<eWeatherEffectTemplate>(GetTemplate());
}

void eWeatherEffect::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eGeom::Initialize(pool, callBase);
    const eWeatherEffectTemplate* settings = GetSettings();
    if (!settings) {
        m_positions.SetSize(0, mVector3::Zero());
        SetBinMask(0);
        return;
    }
    // Draw gathers into arrays of MAX_PARTICLES entries, so the count is held to that here too,
    // whatever the template says.
    const uint32_t count = Min(settings->m_nParticleCount, eWeatherEffectTemplate::MAX_PARTICLES);
    m_positions.SetSize(static_cast<int>(count), mVector3::Zero());
    const float half = settings->GetCellSize() * 0.5f;
    for (int i = 0; i < m_positions.GetSize(); ++i) {
        mVector3& p = m_positions[i];
        p.z = cGameRandSigned() * half;
        p.y = cGameRandSigned() * half;
        p.x = cGameRandSigned() * half;
    }
    // A material of another class gives an empty bin mask.
    const eGeomMtl* material = DynamicCast<eGeomMtl>(settings->GetMaterial());
    SetBinMask(material ? material->m_nBinBits : 0);
}

void eWeatherEffect::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eWeatherEffect>(source);
    if (!from || from == this) return;
    // The base part and the positions are copied, so the copy shows the same cloud instead of a
    // newly scattered one.
    eGeom::operator=(*from);
    m_positions = from->m_positions;
}

void eWeatherEffect::Update(cTime dt, const mVector3& windDisplacement) {
    const eWeatherEffectTemplate* settings = GetSettings();
    if (!settings) return;
    mVector3 fall;
    fall.SetHeadingPitch(settings->m_fFallHeading, settings->m_fFallPitch);
    fall.Scale(dt.GetSeconds() * settings->m_fFallSpeed);
    const float cell = settings->GetCellSize(), half = cell * 0.5f;
    // The variance is a percentage of the wind factor: with a factor of 2, a variance of 50 and a
    // random value of 0.5 this is 2 + 0.5 * 2 * 0.01 * 50 = 2.5. It is drawn once per update, so
    // the cloud moves as a whole and its particles keep their spacing.
    const float factor = settings->m_fWindFactor +
                         cGameRandFloat() * settings->m_fWindFactor * 0.01f * settings->m_fWindFactorVariance;
    mVector3 step;
    step.SetAddScaled(fall, windDisplacement, factor);
    for (int i = 0; i < m_positions.GetSize(); ++i) {
        mVector3& p = m_positions[i];
        p += step;
        // Gather moves a position by at most one cell, so each axis must be back within half a
        // cell of zero before the next draw.
        p.x = WrapIntoCell(p.x, cell, half);
        p.y = WrapIntoCell(p.y, cell, half);
        p.z = WrapIntoCell(p.z, cell, half);
    }
}

void eWeatherEffect::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins, uint32_t clipFlags,
                          int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    // The stamp marks the cull pass: a second call with the same stamp adds nothing, so the cloud
    // is not queued twice. The stamp is set before the later tests, so a call that ends at one of
    // them uses it up as well.
    if (!(eCameraBins::GetRenderFlags() & RENDER_WEATHER) || stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    // The cloud is not drawn again with replacement materials.
    if (redrawCount != 0 || redrawMaterials) return;
    const eWeatherEffectTemplate* settings = GetSettings();
    auto* material = settings ? DynamicCast<eWeatherEffectMtl>(settings->GetMaterial()) : nullptr;
    if (!material) return;
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    const float alpha = camera->GetWeatherAmount() * fade;
    if (alpha == 0.0f) return;
    bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nBinBits, 0, camera, this, 0, 0.0f,
                      1.0f, alpha);
}

// Fills out and alphas with the particles between the near and far planes and returns their
// number. The result is relative to the cell's origin, as cell is the eye's place within it. Both
// arrays need room for MAX_PARTICLES entries.
int32_t eWeatherEffect::Gather(const eWeatherEffectTemplate& s, const mVector3& cell, const mVector3& forward,
                               mVector3* out, float* alphas) const {
    const float size = s.GetCellSize(), half = size * 0.5f, volume = s.m_fVolumeSize;
    mVector3 centre;
    // The wanted cube is centred half the volume's depth ahead of the eye, so fewer particles are
    // spent behind the camera.
    centre.SetAddScaled(cell, forward, volume * 0.5f);
    const float planeD = forward.Dot(cell);
    const float farStart = volume - s.m_fFarFadeLength, nearFull = s.m_fNearFadeStart + s.m_fNearFadeLength;
    int32_t count = 0;
    for (int i = 0; i < m_positions.GetSize() && count < int32_t(eWeatherEffectTemplate::MAX_PARTICLES);
         ++i) {
        mVector3 p = m_positions[i];
        for (int k = 0; k < 3; ++k) {
            const float lo = centre[k] - half, hi = centre[k] + half;
            // With a cell of 10 and a centre of 4 the range is -1 to 9, so a position of -3 moves
            // to 7. One shift is enough as long as the volume is no deeper than the cell.
            if (p[k] < lo)
                p[k] += size;
            else if (p[k] > hi)
                p[k] -= size;
            if (!(p[k] >= lo && p[k] <= hi)) return 0;  // out of the cell: the cloud is not drawn
        }
        const float d = forward.Dot(p) - planeD;
        // Written as a negated test so that a NaN depth is skipped too.
        if (!(d >= s.m_fNearFadeStart && d <= volume)) continue;
        float alpha = 1.0f;
        // With a near start of 1 and a length of 4, depth 2 gives 0.25; with a volume of 20 and a
        // far length of 5, depth 18 gives 1 - 3 / 5 = 0.4. A fade length of 0 is not divided by,
        // because its branch then has no depths left.
        if (d < nearFull)
            alpha = (d - s.m_fNearFadeStart) / s.m_fNearFadeLength;
        else if (d > farStart)
            alpha = 1.0f - (d - farStart) / s.m_fFarFadeLength;
        out[count] = p;
        alphas[count++] = alpha;
    }
    return count;
}

void eWeatherEffect::Draw(const eDrawInfo& entry) {
    const eWeatherEffectTemplate* settings = GetSettings();
    auto* material = DynamicCast<eWeatherEffectMtl>(entry.m_pMaterial);
    if (!settings || !material || !entry.m_pCamera) return;
    const eCamera& camera = *entry.m_pCamera;
    const mMatrix4& view = camera.GetCameraToWorld();
    mVector3 right = view[0], up = view[2];
    const mVector3 forward = view[1], eye = view.m_pos;
    if (settings->m_bStretch) {
        StretchRight(*settings, camera, right);
        // The stretched axis may point anywhere, so up is rebuilt at right angles to it and the
        // view direction. Only up is normalized; right keeps its length as the stretch.
        up.Cross(right, forward);
        up.Normalize();
    }
    const float size = settings->GetCellSize(), half = size * 0.5f;
    mVector3 cell = mVector3::Zero();
    for (int k = 0; k < 3; ++k) {
        const float e = eye[k] + half;
        // The eye's place within its cell, from -half to half. With a size of 10, an eye at 23
        // gives fmod(28, 10) - 5 = 3, and one at -8 gives -3 - 5 + 10 = 2. The origin is then 20
        // or -10, a multiple of the cell size, so the particles stay put in the world while the
        // camera moves.
        cell[k] = mFmod(e, size) - half + (e < 0.0f ? size : 0.0f);
    }
    mVector3 origin;
    origin.Sub(eye, cell);

    // Main thread only: one buffer serves every cloud.
    static mVector3 s_gathered[eWeatherEffectTemplate::MAX_PARTICLES];
    // Runs parallel to s_gathered; entries from count on are left over from earlier draws.
    static float s_alphas[eWeatherEffectTemplate::MAX_PARTICLES];
    const int32_t count = Gather(*settings, cell, forward, s_gathered, s_alphas);
    ePrimBuilder builder;
    if (count <= 0 || !builder.BeginQuads(count)) return;
    const float s = settings->m_fParticleSize * 0.5f;
    const float fade = static_cast<float>(entry.m_nFade) * (1.0f / 255.0f);
    for (int32_t i = 0; i < count; ++i) {
        mColor color(0xFFFFFFFFu);
        color.ScaleAlpha(fade * s_alphas[i]);
        mVector3 corner;
        // The corners go lower left, lower right, upper left, upper right, with v = 1 at the lower
        // edge.
        corner.SetWeightedSum(s_gathered[i], 1.0f, up, -s, right, -s);
        builder.AddQuadVertex0(corner, color, mVector2(0.0f, 1.0f));
        corner.SetWeightedSum(s_gathered[i], 1.0f, up, -s, right, s);
        builder.AddQuadVertex1(corner, color, mVector2(1.0f, 1.0f));
        corner.SetWeightedSum(s_gathered[i], 1.0f, up, s, right, -s);
        builder.AddQuadVertex2(corner, color, mVector2(0.0f, 0.0f));
        corner.SetWeightedSum(s_gathered[i], 1.0f, up, s, right, s);
        builder.AddQuadVertex3(corner, color, mVector2(1.0f, 0.0f));
    }
    builder.End();
    // The vertices are relative to the cell origin, and this matrix moves them into the world.
    const mMatrix4 drawMatrix(origin, mMatrix4::Identity());
    material->BeginWeather(entry.m_pCamera, drawMatrix, GetScale(), 0.0f, DRAW_NEAR, DRAW_FAR_START,
                           DRAW_FAR);
    builder.Draw();
}
