#pragma once
// Swept and overlap tests of spheres and capsules against spheres, segments, capsules,
// boxes and triangles: the continuous collision that physics shapes build on.
//
// A sweep moves the shape from where it is (a sphere's centre, a capsule's first end A)
// by the segment's unit direction times its length; the segment's start is taken to be
// there. Swept tests report the first contact within the length, or an overlap at the
// start (t = 0, overlapping set). Overlap tests report the penetration depth in t.
// The record (and a triangle test's feature code) is written only when a test answers
// true. None allocates or asserts; degenerate input (a zero-length segment, a triangle
// without area, no usable root) gives false. Triangle tests read the triangle's plane,
// which its builder sets, and honour its feature mask: the face is always allowed, edges
// and vertices only where their bits are set.

#include <cstdint>

#include "mmath/mbox.h"
#include "mmath/mcapsule.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweephit.h"
#include "mmath/mtriangle.h"

// ---- swept sphere ---------------------------------------------------------------------

// First contact with another sphere; false while the spheres do not approach, even when
// they overlap. Touching or overlapping at the start reports t = 0.
bool SweepSphereSphere(const mSphere& sphere, const mSegment& sweep, const mSphere& other, mSweepHit& hit);
// First contact with the inside of segment a-b (its end points are the callers' vertices);
// a sphere already around the line reports where it would leave it.
bool SweepSphereSegment(const mSphere& sphere, const mSegment& sweep, const mVector3& a, const mVector3& b,
                        mSweepHit& hit);
// First contact with a capsule, caps included; a start overlap is reported only while the
// centre is outside the capsule itself (a centre inside it gives false).
bool SweepSphereCapsule(const mSphere& sphere, const mSegment& sweep, const mCapsule& capsule,
                        mSweepHit& hit);
// First contact with an axis-aligned box: the first face met (x, y, z; min before max),
// else the nearest edge or corner; overlaps at the start are reported.
bool SweepSphereBox(const mSphere& sphere, const mSegment& sweep, const mBox& box, mSweepHit& hit);
// First contact with the front of a triangle moving towards it: face (code 1), else the
// nearest allowed edge (2, 4, 8) or vertex (16, 32, 64).
bool SweepSphereTriangle(const mSphere& sphere, const mSegment& sweep, const mTriangle& triangle,
                         mSweepHit& hit, int32_t& code);

// ---- sphere overlap (t = depth) ---------------------------------------------------------

// True when the spheres overlap (touching is not overlapping); point on the other sphere.
bool OverlapSphereSphere(const mSphere& sphere, const mSphere& other, mSweepHit& hit);
// True when the sphere reaches into the capsule; point = the sphere's point deepest in it.
bool OverlapSphereCapsule(const mSphere& sphere, const mCapsule& capsule, mSweepHit& hit);
// The first face (in the sweep's order) that the sphere reaches into from outside; a centre
// inside the box reports nothing.
bool OverlapSphereBox(const mSphere& sphere, const mBox& box, mSweepHit& hit);
// True when the sphere, centre in front of the plane, reaches an allowed feature of the triangle.
bool OverlapSphereTriangle(const mSphere& sphere, const mTriangle& triangle, mSweepHit& hit, int32_t& code);

// ---- swept capsule (the capsule keeps its axis direction; position = A at contact) ------

// First contact of the capsule's side with the inside of segment p0-p1 as it approaches,
// else the nearer of its two end spheres.
bool SweepCapsuleSegment(const mCapsule& capsule, const mSegment& sweep, const mVector3& p0,
                         const mVector3& p1, mSweepHit& hit);
// As SweepSphereTriangle for a capsule: start overlap, face (or the line along which a
// parallel capsule lands), nearest allowed edge, then nearest allowed vertex.
bool SweepCapsuleTriangle(const mCapsule& capsule, const mSegment& sweep, const mTriangle& triangle,
                          mSweepHit& hit, int32_t& code);
// First contact with a sphere; a centre within the grown capsule at the start is an overlap
// whatever the motion. point = the sphere's point facing the capsule.
bool SweepCapsuleSphere(const mCapsule& capsule, const mSegment& sweep, const mSphere& sphere,
                        mSweepHit& hit);
// First contact with another capsule (its side, then its end points); start overlaps reported.
bool SweepCapsuleCapsule(const mCapsule& capsule, const mSegment& sweep, const mCapsule& other,
                         mSweepHit& hit);
// The box's twelve triangles: the nearest face hit, else the nearest edge, else the nearest
// vertex hit, whatever their distances.
bool SweepCapsuleBox(const mCapsule& capsule, const mSegment& sweep, const mBox& box, mSweepHit& hit);

// ---- capsule overlap (position = A, t = depth) ------------------------------------------

// True when an end in front of the plane lies within the radius and the nearer end's
// feature is allowed and reached.
bool OverlapCapsuleTriangle(const mCapsule& capsule, const mTriangle& triangle, mSweepHit& hit,
                            int32_t& code);
// True when the sphere reaches the capsule; point on the capsule's surface.
bool OverlapCapsuleSphere(const mCapsule& capsule, const mSphere& sphere, mSweepHit& hit);
// True when the capsules overlap, measured from the moving axis point of the axis lines'
// closest approach (B when they are parallel); point on the other capsule's surface.
bool OverlapCapsuleCapsule(const mCapsule& capsule, const mCapsule& other, mSweepHit& hit);
// The box's twelve triangles: the deepest face contact, else edge, else vertex.
bool OverlapCapsuleBox(const mCapsule& capsule, const mBox& box, mSweepHit& hit);
