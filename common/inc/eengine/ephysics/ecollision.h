#pragma once
// Contact generation from support features. A pair routine that knows the normal and depth of two
// overlapping shapes asks each for its support feature and hands both to CollisionGenerateContact,
// which picks the contact function of the two feature types from a 5 x 5 table (filled once at
// start-up) and files the points it returns as contacts of the result. Every function writes at
// most MAX_FEATURE_CONTACTS contacts and gives none for a feature without vertices.

#include "eengine/ephysics/ecollisionfeaturecontact.h"

class eBoxShape;
class eCollisionResult;
class eCollisionSupport;
class eConvexHullShape;
class eShape;
class mBox;
class mMatrix4;
class mPlane;
class mVector3;

class eCollision {
public:
    static constexpr int MAX_FEATURE_CONTACTS = 64;
    // (first feature, second feature, out contacts) -> count.
    using ContactFunc = int (*)(const eCollisionSupport& a, const eCollisionSupport& b,
                                eCollisionFeatureContact* out);

    eCollision() = delete;

    // Clears the table, then fills the fifteen entries whose first type is not above the second.
    static void InitContactTable();
    // The entry for (first type, second type); null when empty or a type is out of range.
    static ContactFunc GetContactFunc(int typeA, int typeB);

    static int GetPointPointContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                     eCollisionFeatureContact* out);
    // None when B's edge mask is 0.
    static int GetPointEdgeContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                    eCollisionFeatureContact* out);
    static int GetPointTriContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                   eCollisionFeatureContact* out);
    static int GetPointFaceContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                    eCollisionFeatureContact* out);
    // The point's projection onto the circle's plane, not limited to the disc.
    static int GetPointCircleContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                      eCollisionFeatureContact* out);
    // One contact for crossing edges, two at the ends of the overlap for parallel ones; none when
    // either mask is 0 or parallel edges do not overlap (asserting "Never Here").
    static int GetEdgeEdgeContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                   eCollisionFeatureContact* out);
    // The edge clipped by the polygon, the edge's point first.
    static int GetEdgeTriContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                  eCollisionFeatureContact* out);
    static int GetEdgeFaceContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                   eCollisionFeatureContact* out);
    static int GetEdgeCircleContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                     eCollisionFeatureContact* out);
    // Not supported (mesh against mesh never collides): asserts and gives none.
    static int GetTriTriContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                 eCollisionFeatureContact* out);
    // B (a polygon or an edge) clipped by A, with A's edge mask / every edge.
    static int GetTriFaceContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                  eCollisionFeatureContact* out);
    static int GetFaceFaceContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                   eCollisionFeatureContact* out);
    static int GetTriCircleContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                    eCollisionFeatureContact* out);
    static int GetFaceCircleContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                     eCollisionFeatureContact* out);
    static int GetCircleCircleContacts(const eCollisionSupport& a, const eCollisionSupport& b,
                                       eCollisionFeatureContact* out);

    // Q's points clipped by the side planes of polygon P, edges whose mask bit is set adding their
    // crossings; first points projected onto P's plane, a point on a corner of P keyed as that
    // corner. At most MAX_FEATURE_CONTACTS entries.
    static int ClipPolygonContacts(const eCollisionSupport& p, const eCollisionSupport& q, int mask,
                                   eCollisionFeatureContact* out);
    // The parameters t0 <= t1 of the line o + u t whose projections lie in the disc (normal n,
    // centre c, radius r); false when it misses, or when u is along the normal.
    static bool IntersectLineCircle(const mVector3& n, const mVector3& c, float r, const mVector3& o,
                                    const mVector3& u, float& t0, float& t1);
    // The corners of polygon P inside the circle, the crossings of its enabled edges with the rim
    // and the circle's four rim points inside P, each paired with its projection onto P's plane.
    static int GetPolygonCircleContacts(const eCollisionSupport& p, int mask, const eCollisionSupport& c,
                                        eCollisionFeatureContact* out);

    // Separating axes. An axis test compares A's and B's intervals along the axis: false (and the
    // result marked separated along it) when they are apart; otherwise the smaller push-out
    // distance, when below bestDepth, becomes the best with the axis turned to point from A to B.
    static bool TestAxis(float minA, float maxA, float minB, float maxB, const mVector3& axis,
                         float& bestDepth, mVector3& bestAxis, eCollisionResult& result);
    // True when the triangle's bounding box overlaps the box.
    static bool TriangleOverlapsBox(const mVector3* triangle, const mBox& box);
    // The triangle's plane (normal unit((b - a) x (c - a))); true when the transform's position lies
    // behind it.
    static bool IsBehindTriangle(const mVector3* triangle, const mMatrix4& transform, mPlane& plane);
    // The smallest and largest projection of the three vertices.
    static void GetTriangleInterval(const mVector3* triangle, const mVector3& axis, float& minimum,
                                    float& maximum);
    // The axis through the point's Voronoi region of the box: a face row, the perpendicular from an
    // edge or the direction from a corner; a point inside the box gets the third row.
    static void GetBoxVoronoiAxis(const eBoxShape& box, const mMatrix4& transform, const mVector3& point,
                                  mVector3& axis);
    // The triangle tests: false when an axis separates the shape (A) from the triangle (B, unit
    // normal n); the triangle's unit edge directions (t_j - t_j+1) go to edges. The box test takes
    // the box's intervals on its own three rows, the capsule test its two end points.
    static bool TestTriangleBox(const mVector3* triangle, const mVector3& normal, const eShape& box,
                                const mMatrix4& transform, const float* rowMin, const float* rowMax,
                                float& bestDepth, mVector3& bestAxis, eCollisionResult& result,
                                mVector3* edges);
    static bool TestTriangleCapsule(const mVector3* triangle, const mVector3& normal, const eShape& capsule,
                                    const mMatrix4& transform, const mVector3* ends, float& bestDepth,
                                    mVector3& bestAxis, eCollisionResult& result, mVector3* edges);
    static bool TestTriangleSphere(const mVector3* triangle, const mVector3& normal, const eShape& sphere,
                                   const mMatrix4& transform, float& bestDepth, mVector3& bestAxis,
                                   eCollisionResult& result, mVector3* edges);
    // normals and directions: the hull's face normals and edge directions already turned by the
    // transform (the hull in the triangle's frame).
    static bool TestTriangleConvex(const mVector3* triangle, const mVector3& normal, const eShape& hull,
                                   const mMatrix4& transform, const mVector3* normals, int normalCount,
                                   const mVector3* directions, int directionCount, float& bestDepth,
                                   mVector3& bestAxis, eCollisionResult& result, mVector3* edges);
    // True with GJK's separating direction when GJK proves the shape and the box apart.
    static bool FindSeparatingAxis(const eShape& shape, const eShape& box, const mMatrix4& shapeTransform,
                                   const mMatrix4& boxTransform, mVector3& axis);
};

// Files the contacts of the two features' function into the result, all with the given normal
// and depth; with transform set, normals rotated and points transformed by the matrix. The points
// keep the function's order: after a swap for an empty entry, vPointA lies on the second feature.
void CollisionGenerateContact(const eCollisionSupport& first, const eCollisionSupport& second,
                              eCollisionResult& result, const mVector3& normal, float depth, bool transform,
                              const mMatrix4& matrix);
