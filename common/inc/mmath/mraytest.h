#pragma once
// Ray tests against triangles, meshes, spheres, planes, boxes and capsules. Each
// looks as far as its own rule on the ray's length says (noted per test); the
// direction is taken as unit length where a test measures distances. A hit record
// is written only where the test says so; m_fT doubles as the best distance so far.

#include <cstdint>

#include "mmath/mbox.h"
#include "mmath/mcapsule.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mrayhit.h"
#include "mmath/msphere.h"
#include "mmath/mtriangle.h"

// Nearest hit among count triangles within the length (1000000 for a negative length);
// back faces only when twoSided. The normal is the unit winding normal whichever side
// was hit; u, v weigh vertices 1 and 2; the index is 0.
bool RayTriangles(const mRay& ray, const mTriangle* triangles, int count, bool twoSided, mRayHit& hit);
// As RayTriangles over an indexed mesh: three 16-bit indices per triangle into the
// vertices, which the indices must not overrun. The index is 3 x the triangle's number.
bool RayMesh(const mRay& ray, const mVector3* vertices, const uint16_t* indices, int triangleCount,
             bool twoSided, mRayHit& hit);
// Whether the ray meets the sphere within its length (unbounded when <= 0); a length of
// exactly 0 misses, an origin inside or on the sphere hits.
bool RaySphere(const mRay& ray, const mSphere& sphere);
// The entry point within the length (1000000 for a negative length) with the outward
// normal. An origin inside or on the sphere sets inside and gives false; hit.t is set to
// the limit first.
bool RaySphereHit(const mRay& ray, const mSphere& sphere, mRayHit& hit, bool& inside);
// The entry distance t; true when t <= the length. An origin inside sets inside and gives false.
bool RaySphereDistance(const mRay& ray, const mSphere& sphere, bool& inside, float& t);
// The crossing with the plane: hit.t always holds the crossing's t when the ray is not
// parallel; false when t < 0 (unless allowBehind) or t > the length. The normal is the
// plane's, whichever side, when wantNormal.
bool RayPlane(const mRay& ray, const mPlane& plane, mRayHit& hit, bool wantNormal, bool allowBehind);
// Slab test: true when the origin is in the box or the ray enters it within the length
// (unbounded when the length is <= 0).
bool RayBox(const mRay& ray, const mBox& box);
// The same test, with the reciprocals of the direction's components (1 / d on each axis) worked out
// once for the many boxes of one ray.
bool RayBox(const mRay& ray, const mVector3& reciprocal, const mBox& box);
// Slab test with the entry face's normal, for an entry strictly between 0 and the length
// (1000000 for a negative length). An origin in the box sets inside and gives false.
bool RayBoxHit(const mRay& ray, const mBox& box, mRayHit& hit, bool& inside);
// The first hit on the capsule's cylinder or, unless noCaps, its end spheres, within the
// length (1000000 for a length of exactly -1). closest is the axis point the normal
// leaves from. An origin within the radius of the axis sets inside and gives false.
bool RayCapsule(const mRay& ray, const mCapsule& capsule, mRayHit& hit, bool& inside, mVector3& closest,
                bool noCaps);

// The triangle tests on each kernel set; the plain forms above call the build's set.
// Both give the same hits bit for bit.
namespace mScalar {
bool RayTriangles(const mRay& ray, const mTriangle* triangles, int count, bool twoSided, mRayHit& hit);
bool RayMesh(const mRay& ray, const mVector3* vertices, const uint16_t* indices, int triangleCount,
             bool twoSided, mRayHit& hit);
}  // namespace mScalar
#if mMATH_HAS_SSE
namespace mSimd {
bool RayTriangles(const mRay& ray, const mTriangle* triangles, int count, bool twoSided, mRayHit& hit);
bool RayMesh(const mRay& ray, const mVector3* vertices, const uint16_t* indices, int triangleCount,
             bool twoSided, mRayHit& hit);
}  // namespace mSimd
#endif
