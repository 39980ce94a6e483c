/*
 * Builds the water surface as a disc of vertices around the point below or above the camera.
 * BuildMesh takes the projection from ProjectionOf and the disc's centre from GetCentre, then
 * gives each vertex a rippling texture coordinate through Project and an opacity through GetAlpha.
 * The disc follows the camera in x and y, while its height comes from the reflection texture's
 * plane, or is 0 without one.
 */
#include "eengine/erender/ewaterfilter.h"

#include <cmath>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mmatrix44.h"
#include "mmath/mscalar.h"

using W = eWaterFilter;

cCLASS(eWaterFilter, "Water Filter", 585,
       cRecord<W, eTextureFilter, W::VERSION, 1, cField<&W::m_hMaterial>, cField<&W::m_hOverlayMaterial>,
               cField<&W::m_fAlphaPower, 2>, cField<&W::m_fAlphaBias, 3>, cField<&W::m_fAlphaOffset, 4>>);
cCLASS_FOREACH(eWaterFilter);

namespace {

constexpr float ANGLE_STEP = 22.5f;  // degrees
constexpr float DISTANCE_STEP = 0.025f;
constexpr float RIPPLE_U = 0.005f;
constexpr float RIPPLE_V = 0.01f;
// The divisor of a point in the camera's plane would be 0.
constexpr float MIN_DIVISOR = 1e-4f;

}  // namespace

void eWaterFilter::ProjectionOf(eCamera& camera, mMatrix44& out) {
    const mFrustum& frustum = camera.GetFrustum();
    mMatrix44 texture;
    ComputeProjectionMatrix(texture, camera.GetCameraToWorld(), camera.GetCameraToWorld(), frustum,
                            frustum.IsOrtho());
    // The view comes first, so the product takes a world position straight to texture coordinates
    // before the divide.
    out.SetMultiply(camera.GetView(), texture);
}

mVector2 eWaterFilter::Project(const mMatrix44& m, const mVector3& p) {
    float t[3];
    for (int j = 0; j < 3; ++j) {
        // Elements j, 4 + j, 8 + j and 12 + j form one column, because points are row vectors here
        // and the translation lies in the last row.
        const float* column = &m[0].x + j;
        t[j] = p.x * column[0] + p.y * column[4] + p.z * column[8] + column[12];
    }
    float divisor = t[2];
    // The sign is kept so that a point just behind the plane stays behind it: -0.00002 becomes
    // -0.0001.
    if (std::fabs(divisor) < MIN_DIVISOR) divisor = std::signbit(divisor) ? -MIN_DIVISOR : MIN_DIVISOR;
    return mVector2(t[0] / divisor, t[1] / divisor);
}

mVector3 eWaterFilter::GetCentre(const eCamera& camera) const {
    mVector3 centre = camera.GetCameraToWorld().m_pos;
    centre.z = 0.0f;
    const eSpriteMtl* material = m_hMaterial.Get();
    const eTexture* texture = material ? material->m_hTextures[0].Get() : nullptr;
    // Only a reflection texture itself: its mirror plane is the water's.
    if (texture && texture->GetType() == eReflectionTexture::Type())
        centre.z = static_cast<const eReflectionTexture*>(texture)->m_fPlaneD;
    return centre;
}

float eWaterFilter::GetAlpha(float cosine) const {
    // A negative base with a fractional power would give NaN, so it is cut to 0 first. With cosine
    // 0.25, bias 0.25, power 2 and offset 0 the alpha is 0.25, which BuildMesh stores as 63.
    const float base = cosine + m_fAlphaBias > 0.0f ? cosine + m_fAlphaBias : 0.0f;
    const float alpha = std::pow(base, m_fAlphaPower) - m_fAlphaOffset;
    return alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;  // NaN too
}

void eWaterFilter::BuildMesh(eCamera& camera, float time, Mesh& mesh) const {
    mMatrix44 projection;
    ProjectionOf(camera, projection);
    const mVector3 eye = camera.GetCameraToWorld().m_pos;
    const mVector3 centre = GetCentre(camera);
    float nearDist = 0.0f, farDist = 0.0f;
    camera.GetNearFar(&nearDist, &farDist);
    const float w1 = 8.0f * time, w2 = 2.0f * time;
    for (int i = 0; i < RINGS; ++i) {
        const float a = ANGLE_STEP * static_cast<float>(i);
        const mVector3 direction(mSin(a), mCos(a), 0.0f);
        for (int j = 0; j <= STEPS; ++j) {
            const float s = DISTANCE_STEP * static_cast<float>(j);
            Vertex& v = mesh[i][j];
            // Cubing s packs the vertices close to the viewer: s = 0.5 lies at only an eighth of
            // the far distance.
            v.position.SetAddScaled(centre, direction, s * s * s * farDist);
            mVector3 ray;
            ray.Sub(v.position, eye);
            const float length = ray.Length();
            // Seen from the water's own height the surface is edge-on.
            const float cosine = length > 0.0f ? -ray.z / length : 0.0f;
            v.uv = Project(projection, v.position);
            // The u ripple fades with distance, from 0.005 at the centre to 0.00125 at s = 0.5;
            // the v ripple keeps its full size.
            const float k = (1.0f - s) * (1.0f - s) * RIPPLE_U;
            const float e = centre.y - v.position.y;
            v.uv.x += mSin(e * w1) * k;
            v.uv.y += mSin(e * w2) * RIPPLE_V;
            const uint32_t alpha = static_cast<uint32_t>(GetAlpha(cosine) * 255.0f);
            v.color = alpha << 24 | 0x00FFFFFFu;
        }
    }
    // The closing ring is copied, not computed, so both sides of the seam match exactly. The mesh
    // needs RINGS + 1 rows for it.
    for (int j = 0; j <= STEPS; ++j) mesh[RINGS][j] = mesh[0][j];
}
