#pragma once
// Viewing volume of a camera, projector or shadow: six planes facing inwards, built
// in the eye's local space (eye at the origin looking along +y, +x right, +z up) and
// then moved into world space. Culling carries clip flags down a hierarchy: bit i
// set means the shape lies wholly inside plane i, so its children skip that plane.

#include "mmath/mbox.h"
#include "mmath/mplane.h"
#include "mmath/msphere.h"

class mMatrix4;

class mFrustum {
public:
    enum ePlane { PLANE_NEAR, PLANE_FAR, PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, NUM_PLANES };
    // Clip flags: the start value of a test (inside nothing known yet), wholly outside
    // some plane, and wholly inside all six.
    enum eClip { CLIP_OUTSIDE = 0, CLIP_START = 64, CLIP_INSIDE = 127 };

    // Six zero planes.
    mFrustum() = default;
    mFrustum(const mFrustum&) = default;
    mFrustum& operator=(const mFrustum&) = default;

    // Plane i (ePlane).
    const mPlane& GetPlane(int i) const { return m_planes[i]; }
    mPlane& GetPlane(int i) { return m_planes[i]; }

    // Perspective planes from fields of view in degrees; warns "Field of view out of range"
    // for each field outside (0, 180) and "Near plane larger than far plane" when
    // far < near, and builds the planes anyway.
    void SetPerspective(float hfov, float vfov, float nearDist, float farDist);
    // Perspective planes through a rectangle on the near plane (left and right are x,
    // top and bottom z coordinates there).
    void SetPerspectiveOffCenter(float nearDist, float farDist, float left, float right, float top,
                                 float bottom);
    // Orthographic planes: a box from near to far along y, left to right in x, bottom to top in z.
    void SetOrtho(float nearDist, float farDist, float left, float right, float top, float bottom);
    // The near-plane rectangle of a local-space perspective frustum (inverse of
    // SetPerspectiveOffCenter). Asserts it is not orthographic nor transformed.
    void GetPerspective(float& nearDist, float& farDist, float& left, float& right, float& top,
                        float& bottom) const;
    // The six values of a local-space orthographic frustum. Asserts it is orthographic and
    // not transformed.
    void GetOrtho(float& nearDist, float& farDist, float& left, float& right, float& top,
                  float& bottom) const;
    // 2 asin(left normal.y) and 2 asin(top normal.y). Asserts it is not orthographic.
    void GetFieldOfView(float& hfov, float& vfov) const;
    // |right - left| and |top - bottom| of an orthographic frustum, from the planes' d.
    void GetSize(float& width, float& height) const;
    // True when the left and right normals are opposite (within 0.00001).
    bool IsOrtho() const;

    // f's six planes moved by m.
    void Transform(const mFrustum& f, const mMatrix4& m);
    // The eight corners: near then far; bottom-left, bottom-right, top-left, top-right.
    void GetPlaneCorners(mVector3 out[8]) const;
    // Distance from the origin to the near-top-left corner (0 when the planes do not meet).
    float GetNearCornerDistance() const;

    // Clip flags of the sphere, testing only the planes whose bit clipFlags lacks;
    // CLIP_OUTSIDE at the first plane it lies wholly behind. Asserts clipFlags is
    // neither CLIP_INSIDE nor CLIP_OUTSIDE.
    int ClipSphere(const mSphere& sphere, int clipFlags) const;
    // As ClipSphere, for a box.
    int ClipBox(const mBox& box, int clipFlags) const;

    // The point common to three planes; false, out untouched, when they have no single one.
    static bool IntersectPlanes(const mPlane& p, const mPlane& q, const mPlane& r, mVector3& out);

private:
    mPlane m_planes[NUM_PLANES];
};
