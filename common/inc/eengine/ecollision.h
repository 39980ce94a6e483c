#pragma once
// Contact generation from support features. A pair routine that knows the normal and depth of two
// overlapping shapes asks each for its support feature and hands both to CollisionGenerateContact,
// which picks the contact function of the two feature types from a 5 x 5 table (filled once at
// start-up) and files the points it returns as contacts of the result. Every function writes at
// most MAX_FEATURE_CONTACTS contacts and gives none for a feature without vertices.

#include "eengine/ecollisionfeaturecontact.h"

class eCollisionResult;
class eCollisionSupport;
class mMatrix4;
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
};

// Files the contacts of the two features' function into the result, all with the given normal
// and depth; with transform set, normals rotated and points transformed by the matrix. The points
// keep the function's order: after a swap for an empty entry, vPointA lies on the second feature.
void CollisionGenerateContact(const eCollisionSupport& first, const eCollisionSupport& second,
                              eCollisionResult& result, const mVector3& normal, float depth, bool transform,
                              const mMatrix4& matrix);
