/*
 * Computes the shader values for projected textures: a matrix from device camera space to texture
 * space, and a plane with a linear fade along its distance. The plane and fade range are shared
 * state, set by SetProjectionState and used by each ComputeProjectionFade until they are set again
 * or reset. The matrix does not use that state and depends on its arguments alone.
 */
#include "eengine/erender/eprojectionstate.h"

#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"

namespace {

eProjectionState s_projectionState;

// Device camera space looks along -z with +y up; the engine's frames look along +y with +z up.
mMatrix4 AxisMatrix() {
    // Vectors are rows, so each row is the image of one engine axis: the point (0, 5, 0), five
    // units ahead, becomes (0, 0, -5).
    mMatrix4 a;
    a.m_rows[0].Set(1.0f, 0.0f, 0.0f, 0.0f);
    a.m_rows[1].Set(0.0f, 0.0f, -1.0f, 0.0f);
    a.m_rows[2].Set(0.0f, 1.0f, 0.0f, 0.0f);
    a.m_pos.Set(0.0f, 0.0f, 0.0f, 0.0f);
    return a;
}

// Built during static initialisation, so ComputeProjectionMatrix should not be called from another
// file's static initialisers.
const mMatrix4 AXES = AxisMatrix();

mMatrix44 ZeroMatrix44() {
    mMatrix44 m;
    for (int i = 0; i < 4; ++i) m[i].Set(0.0f, 0.0f, 0.0f, 0.0f);
    return m;
}

// The frustum's texture projection: x and y scaled onto [-1, 1], the depth carried as the divisor.
mMatrix44 TextureProjection(const mFrustum& frustum, bool ortho) {
    float n, f, l, r, t, b;
    mMatrix44 p = ZeroMatrix44();
    if (ortho) {
        frustum.GetOrtho(n, f, l, r, t, b);
        p[0].x = 2.0f / (r - l);
        p[1].y = 2.0f / (t - b);
        p[2].z = -1.0f;
        p[3].w = 1.0f;
    } else {
        frustum.GetPerspective(n, f, l, r, t, b);
        p[0].x = 2.0f * n / (r - l);
        p[1].y = 2.0f * n / (t - b);
        p[2].z = -1.0f;
        // The divisor is -z. With n = 1, l = -1 and r = 1, the point (2, 0, -4) gives x = 2 and w
        // = 4, so x / w = 0.5 and ScaleBias turns that into u = 0.75.
        p[2].w = -1.0f;
    }
    return p;
}

// Clip space onto texture space: u = (x + 1) / 2, v = (1 - y) / 2.
mMatrix44 ScaleBias() {
    mMatrix44 m = ZeroMatrix44();
    m[0].x = 0.5f;
    m[1].y = -0.5f;
    m[2].z = 1.0f;
    m[3].Set(0.5f, 0.5f, 0.0f, 1.0f);
    return m;
}

}  // namespace

// The reference is to the shared state, so a held one sees later changes.
const eProjectionState& GetProjectionState() { return s_projectionState; }

void SetProjectionState(const mFrustum& frustum, float fadeStart, float fadeEnd) {
    s_projectionState.m_plane = frustum.GetPlane(mFrustum::PLANE_NEAR);
    s_projectionState.m_fFadeStart = fadeStart;
    s_projectionState.m_fFadeEnd = fadeEnd;
}

void ResetProjectionState() { s_projectionState = eProjectionState(); }

void ComputeProjectionFade(const mMatrix4& localToWorld, float k, float plane[4], float fade[4]) {
    mPlane local;
    local.InverseTransform(s_projectionState.m_plane, localToWorld);
    mVector3 normal = local.GetNormal();
    normal.w = 0.0f;
    // A scaled frame lengthens the normal by its scale: local distances are world ones over it.
    const float length = normal.Length();
    // A zero normal gives a factor of 0, which zeroes the plane and the range and so ends in a
    // constant fade of 1.
    const float toLocal = length > 0.0f ? 1.0f / length : 0.0f;
    normal.Scale(toLocal);
    plane[0] = normal.x;
    plane[1] = normal.y;
    plane[2] = normal.z;
    // The plane distance and the fade range both carry k while the normal stays unit length, which
    // suits positions that are themselves multiplied by k.
    const float units = toLocal * k;
    plane[3] = local.GetD() * units;
    const float s = s_projectionState.m_fFadeStart * units, e = s_projectionState.m_fFadeEnd * units;
    const float range = e - s;
    // The fade is distance * fade[0] + fade[1]. A start of 10 and an end of 30 give -0.05 and 1.5:
    // 1 at 10, 0.5 at 20 and 0 at 30. An empty range would divide by zero, so it gives a constant
    // 1.
    fade[0] = range != 0.0f ? -1.0f / range : 0.0f;
    fade[1] = range != 0.0f ? e / range : 1.0f;
    fade[2] = fade[3] = 0.0f;
}

void ComputeProjectionMatrix(mMatrix44& out, const mMatrix4& cameraToWorld, const mMatrix4& projectorToWorld,
                             const mFrustum& frustum, bool ortho) {
    mMatrix4 view, deviceToWorld, worldToProjector, r2, r3;
    view.SetInverse(cameraToWorld);
    view.Multiply(view, AXES);
    deviceToWorld.SetInverse(view);
    worldToProjector.SetInverse(projectorToWorld);
    r2.Multiply(deviceToWorld, worldToProjector);
    mMatrix4 turn;
    turn.SetHeadingPitch(0.0f, -90.0f);
    for (int i = 0; i < 3; ++i) turn.m_rows[i].w = 0.0f;
    turn.m_pos.Set(0.0f, 0.0f, 0.0f, 0.0f);
    r3.Multiply(r2, turn);
    mMatrix44 projected;
    projected.SetMultiply(mMatrix44(r3), TextureProjection(frustum, ortho));
    out.SetMultiply(projected, ScaleBias());
    if (ortho) {
        // Makes z a constant 1, equal to w. In the perspective case z equals w as well, so
        // dividing by either gives the same coordinates.
        for (int i = 0; i < 3; ++i) out[i].z = 0.0f;
        out[3].z = 1.0f;
    }
}
