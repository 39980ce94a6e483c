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

// out = the matrix taking a device camera-space point p (of the camera whose camera-to-world
// is given) to t = p * out, whose (t.x / t.z, t.y / t.z) is the point's coordinate in the
// projector's texture: the centre of the projector's view at (0.5, 0.5), its top edge at v = 0.
// frustum is the projector's local one; t.z is the distance along the projector's forward
// axis, or 1 with ortho.
void ComputeProjectionMatrix(mMatrix44& out, const mMatrix4& cameraToWorld, const mMatrix4& projectorToWorld,
                             const mFrustum& frustum, bool ortho);
