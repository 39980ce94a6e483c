#pragma once
// The projection that the last projector or shadow redraw left for the projected materials,
// and the texture matrix that maps device camera space onto a projector's texture.

#include "mmath/mplane.h"

class mFrustum;
class mMatrix4;
class mMatrix44;

struct eProjectionState {
    // Near plane of the current projector's or shadow's world-space frustum, facing into it.
    mPlane m_plane;
    // Distances along that plane's normal over which the projection fades out.
    float m_fFadeStart = 0.0f;
    float m_fFadeEnd = 0.0f;
};

// The process-wide state, as the last SetProjectionState left it.
const eProjectionState& GetProjectionState();
// Keeps frustum's near plane (plane 0) and the two fade distances; the other planes are dropped.
void SetProjectionState(const mFrustum& frustum, float fadeStart, float fadeEnd);
// A zero plane and zero distances, as at start-up.
void ResetProjectionState();

// The fade constants of the projected passes, for positions p of the local frame of localToWorld
// scaled by 1 / k: plane = the state's near plane in those units (unit normal), fade = (-1 / (e - s),
// e / (e - s), 0, 0) with s and e the fade distances in those units, so that clamp((plane.xyz . p -
// plane.w) fade.x + fade.y, 0, 1) is 1 up to s beyond the plane and 0 from e. An empty range gives
// (0, 1, 0, 0): no fade.
void ComputeProjectionFade(const mMatrix4& localToWorld, float k, float plane[4], float fade[4]);

// out = the matrix taking a device camera-space point p (of the camera whose camera-to-world
// is given) to t = p * out, whose (t.x / t.z, t.y / t.z) is the point's coordinate in the
// projector's texture: the centre of the projector's view at (0.5, 0.5), its top edge at v = 0.
// frustum is the projector's local one; t.z is the distance along the projector's forward
// axis, or 1 with ortho.
void ComputeProjectionMatrix(mMatrix44& out, const mMatrix4& cameraToWorld, const mMatrix4& projectorToWorld,
                             const mFrustum& frustum, bool ortho);
