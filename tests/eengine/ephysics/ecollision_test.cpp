// Contact generation from support features: the table, the fifteen contact functions, the polygon
// clip and the polygon-circle contacts.
#include "eengine/ephysics/ecollision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/logcapture.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "mmath/mmatrix4.h"

namespace {

using Support = eCollisionSupport;
constexpr float PI = 3.14159265f;

::testing::AssertionResult Near3(const mVector3& got, const mVector3& want, float tol = 1e-5f) {
    // Returns an AssertionResult instead of a bool so that a failing EXPECT_TRUE prints both
    // points rather than just "false".
    if (got.ApproxEqual(want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") vs ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// Builds the expected half of a contact key. The tests below compare whole words, so the type and
// both numbers must match together.
uint16_t Word(int type, int a, int b) { return eCollisionFeatureKey::MakeFeature(type, a, b); }

// Uses the identity index list, so point k of the feature is verts[k] and a key that names point k
// can be checked against the input order. The local index array is gone once this returns, so the
// tests rely on the feature holding its own copy.
Support Face(const std::vector<mVector3>& verts, int featureId) {
    std::vector<uint8_t> indices;
    for (size_t i = 0; i < verts.size(); ++i) indices.push_back(uint8_t(i));
    Support f;
    f.SetFace(int(verts.size()), verts.data(), int(indices.size()), indices.data(), featureId);
    return f;
}

// A square of half-size h about (cx, cy) at height z, counter-clockwise seen from +z.
Support Square(float h, float z, int featureId, float cx = 0.0f, float cy = 0.0f) {
    // Corners run 0 (-,-), 1 (+,-), 2 (+,+), 3 (-,+). The expected keys depend on this numbering:
    // edge 0-1 is the one at low y, and reordering the list would change them.
    return Face({mVector3(cx - h, cy - h, z), mVector3(cx + h, cy - h, z), mVector3(cx + h, cy + h, z),
                 mVector3(cx - h, cy + h, z)},
                featureId);
}

// A regular n-gon of circumradius r about the origin at height z, turned by phase.
Support Polygon(int n, float r, float z, float phase) {
    std::vector<mVector3> verts;
    for (int i = 0; i < n; ++i) {
        // The step is a full turn divided by n, so a phase of half a step, PI / n, puts the
        // corners of one polygon over the edge middles of another.
        const float a = phase + 2.0f * PI * i / n;
        verts.push_back(mVector3(r * std::cos(a), r * std::sin(a), z));
    }
    return Face(verts, 0);
}

// A point feature: vertex index of a shape's vertices, all at p.
Support Point(const mVector3& p, int index = 0) {
    // Repeats p index + 1 times so that the index is in range: index 3 needs four vertices, and
    // the contact key can then be checked for a number other than 0.
    const std::vector<mVector3> verts(index + 1, p);
    Support f;
    f.SetPoint(index + 1, verts.data(), index);
    return f;
}

// The default mask of -1 has every bit set, which enables the edge whatever bit it is tested
// against; 0 disables it.
Support Edge(const mVector3& a, const mVector3& b, int mask = -1) {
    const mVector3 verts[2] = {a, b};
    Support f;
    f.SetEdge(2, verts, 0, 1, mask);
    return f;
}

// A circle in a plane of constant z, axes x and y, normal +z.
Support Circle(const mVector3& centre, float radius, int featureId) {
    // Only the position is changed, so the rows stay the unit axes and the circle keeps its +z
    // normal.
    mMatrix4 frame = mMatrix4::Identity();
    frame.m_pos = centre;
    Support f;
    f.SetCircle(frame, radius, featureId);
    return f;
}

// Looks the pair up without swapping, so the caller must pass the types in table order. An empty
// entry gives -1, which keeps "no function" apart from a function that ran and found 0 contacts.
int Contacts(const Support& a, const Support& b, eCollisionFeatureContact* out) {
    eCollision::ContactFunc func = eCollision::GetContactFunc(a.nType, b.nType);
    return func ? func(a, b, out) : -1;
}

TEST(eCollisionTable, FilledAtStartUpAboveTheDiagonal) {
    // A pair is stored in one order, lower type first. With five types that fills 5 + 4 + 3 + 2 +
    // 1 = 15 of the 25 entries, and the other ten must be null for the dispatcher to know it has
    // to swap.
    for (int a = 0; a < Support::TYPE_COUNT; ++a)
        for (int b = 0; b < Support::TYPE_COUNT; ++b)
            EXPECT_EQ(eCollision::GetContactFunc(a, b) != nullptr, a <= b) << a << " " << b;
    EXPECT_EQ(eCollision::GetContactFunc(Support::TYPE_FACE, Support::TYPE_FACE),
              &eCollision::GetFaceFaceContacts);
    // Types outside the table must give null and not index past its ends; 5 is the first value
    // beyond the last type.
    EXPECT_EQ(eCollision::GetContactFunc(-1, 0), nullptr);
    EXPECT_EQ(eCollision::GetContactFunc(0, 5), nullptr);
}

TEST(eCollisionFaceFace, SmallFaceInsideLargeGivesItsCornersEitherWay) {
    const Support large = Square(2.0f, 0.0f, 1), small = Square(1.0f, 0.1f, 2);
    eCollisionFeatureContact out[64];

    // The large face clips the small one: its corners, projected onto the large face.
    ASSERT_EQ(eCollision::GetFaceFaceContacts(large, small, out), 4);
    // Every corner of the small face survives the clip, so contact k is corner k in the original
    // order. Its partner drops straight down from z = 0.1 to z = 0.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Near3(out[k].vPointB, small.GetPoint(k)));
        EXPECT_TRUE(Near3(out[k].vPointA, mVector3(small.GetPoint(k).x, small.GetPoint(k).y, 0.0f)));
        EXPECT_EQ(out[k].key.GetFeatureA(), Word(Support::TYPE_FACE, 1, 0));
        EXPECT_EQ(out[k].key.GetFeatureB(), Word(Support::TYPE_POINT, k, 0));
    }

    // The small face clips the large one: crossings that fall on its corners, keyed as the corners.
    const Support smallBelow = Square(1.0f, 0.0f, 2), largeBelow = Square(2.0f, -0.1f, 1);
    ASSERT_EQ(eCollision::GetFaceFaceContacts(smallBelow, largeBelow, out), 4);
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        // Recovers the corner number from the packed word by shifting out the three low bits and
        // keeping the next six. The order in which the crossings come out is not assumed.
        const int m = out[i].key.GetFeatureA() >> 3 & 63;
        // Must stop the test on failure, because m is used next as a shift count and as a point
        // index.
        ASSERT_LT(m, 4);
        seen |= 1 << m;
        EXPECT_EQ(out[i].key.GetFeatureA(), Word(Support::TYPE_POINT, m, 0));
        EXPECT_EQ(out[i].key.GetFeatureB(), Word(Support::TYPE_FACE, 1, 0));
        EXPECT_TRUE(Near3(out[i].vPointA, smallBelow.GetPoint(m)));
        EXPECT_NEAR(out[i].vPointB.z, -0.1f, 1e-6f);
    }
    // 15 is 1 + 2 + 4 + 8. With exactly four contacts, all four bits set means that each corner
    // appeared once and none was doubled.
    EXPECT_EQ(seen, 15);
}

TEST(eCollisionGenerate, SwapsAnEmptyEntryAndFilesTheContactsWithTheNormalAndDepth) {
    const Support edge = Edge(mVector3(-1, 0, 0), mVector3(1, 0, 0)),
                  point = Point(mVector3(0.5f, 0, 0.2f), 3);
    eCollisionResult result;
    // Edge before point is the empty half of the table, so the features are exchanged before the
    // contact function runs. The stored contact keeps the exchanged order: side A is the point,
    // although it was passed second.
    CollisionGenerateContact(edge, point, result, mVector3(0, 0, 1), 0.2f, false, mMatrix4::Identity());
    ASSERT_EQ(result.GetNumContacts(), 1);
    const eCollisionContact& c = result.GetContact(0);
    EXPECT_TRUE(Near3(c.vPointA, mVector3(0.5f, 0, 0.2f)));  // on the point feature
    EXPECT_TRUE(Near3(c.vPointB, mVector3(0.5f, 0, 0)));
    EXPECT_EQ(c.key.GetFeatureA(), Word(Support::TYPE_POINT, 3, 0));
    EXPECT_EQ(c.key.GetFeatureB(), Word(Support::TYPE_EDGE, 0, 1));
    // Compared exactly, since the depth is handed through and not computed from the points, which
    // here also lie 0.2 apart.
    EXPECT_EQ(c.fDepth, 0.2f);

    // Local features and their frame: normals rotated, points transformed.
    mMatrix4 m = mMatrix4::Identity();
    // A quarter turn about z: x maps to +y and y maps to -x. The point (1, 0, 0) becomes (0, 1, 0)
    // and then (0, 1, 5) with the translation, while the normal (1, 0, 0) becomes (0, 1, 0)
    // without it.
    m.m_rows[0].Set(0, 1, 0);
    m.m_rows[1].Set(-1, 0, 0);
    m.m_pos.Set(0, 0, 5);
    CollisionGenerateContact(Point(mVector3(1, 0, 0)), Point(mVector3(1, 0, 1)), result, mVector3(1, 0, 0),
                             0.5f, true, m);
    // The same result object is used again, so this call appends: contact 0 is from the edge and
    // point above and contact 1 is the new one.
    ASSERT_EQ(result.GetNumContacts(), 2);
    EXPECT_TRUE(Near3(result.GetContact(1).vNormal, mVector3(0, 1, 0)));
    EXPECT_TRUE(Near3(result.GetContact(1).vPointA, mVector3(0, 1, 5)));
    EXPECT_TRUE(Near3(result.GetContact(1).vPointB, mVector3(0, 1, 6)));
}

TEST(eCollisionEdgeEdge, CrossingGivesOneContactParallelOverlapTwo) {
    eCollisionFeatureContact out[64];
    // The edges cross in plan at x = 0.25 but lie 0.5 apart in z, so the contact is the pair of
    // closest points, one on each edge.
    ASSERT_EQ(eCollision::GetEdgeEdgeContacts(Edge(mVector3(-1, 0, 0), mVector3(1, 0, 0)),
                                              Edge(mVector3(0.25f, -1, 0.5f), mVector3(0.25f, 1, 0.5f)), out),
              1);
    EXPECT_TRUE(Near3(out[0].vPointA, mVector3(0.25f, 0, 0)));
    EXPECT_TRUE(Near3(out[0].vPointB, mVector3(0.25f, 0, 0.5f)));

    // The second edge runs the other way, from x = 3 to x = 1. The overlap of [0, 2] and [1, 3] is
    // [1, 2], and its ends are expected in order along the first edge regardless of that reversal.
    ASSERT_EQ(eCollision::GetEdgeEdgeContacts(Edge(mVector3(0, 0, 0), mVector3(2, 0, 0)),
                                              Edge(mVector3(3, 0, 0.1f), mVector3(1, 0, 0.1f)), out),
              2);
    EXPECT_TRUE(Near3(out[0].vPointA, mVector3(1, 0, 0)));
    EXPECT_TRUE(Near3(out[0].vPointB, mVector3(1, 0, 0.1f)));
    EXPECT_TRUE(Near3(out[1].vPointA, mVector3(2, 0, 0)));
    EXPECT_TRUE(Near3(out[1].vPointB, mVector3(2, 0, 0.1f)));

    // The capture has to exist before the call to catch its assert. These edges lie on one line
    // but [0, 1] and [2, 3] do not overlap, which leaves neither a crossing nor a shared stretch.
    cLogCapture log;
    EXPECT_EQ(eCollision::GetEdgeEdgeContacts(Edge(mVector3(0, 0, 0), mVector3(1, 0, 0)),
                                              Edge(mVector3(2, 0, 0), mVector3(3, 0, 0)), out),
              0);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "Never Here"));
}

// An edge with mask 0 makes no contact against any type; with every edge enabled each of these does.
TEST(eCollisionEdgeMask, ZeroMaskGivesNothingAgainstEachType) {
    // Indexed by feature type in the loop below, so the order of the entries matters.
    const Support others[] = {
        Point(mVector3(0, 0, 0.1f)),
        Edge(mVector3(0, -0.5f, 0.1f), mVector3(0, 0.5f, 0.1f)),
        Face({mVector3(-2, -2, 0.1f), mVector3(2, -2, 0.1f), mVector3(0, 2, 0.1f)}, 0),
        Square(2.0f, 0.1f, 0),
        Circle(mVector3(0, 0, 0.1f), 1.0f, 0),
    };
    // The three-cornered face is relabelled by hand so that the lookup reaches the triangle
    // functions with valid points.
    Support tri = others[2];
    tri.nType = Support::TYPE_TRI;
    // The -1 pass is the control: it shows that the geometry does touch, so the zero counts under
    // mask 0 come from the mask and not from shapes that miss each other.
    for (int mask : {0, -1}) {
        const Support edge = Edge(mVector3(-0.5f, 0, 0), mVector3(0.5f, 0, 0), mask);
        for (int t = 0; t < Support::TYPE_COUNT; ++t) {
            const Support& other = t == Support::TYPE_TRI ? tri : others[t];
            // A fresh result for each pair, because contacts accumulate and would hide a type that
            // gave nothing.
            eCollisionResult result;
            CollisionGenerateContact(edge, other, result, mVector3(0, 0, 1), 0.1f, false,
                                     mMatrix4::Identity());
            if (mask == 0)
                EXPECT_EQ(result.GetNumContacts(), 0) << t;
            else
                EXPECT_GT(result.GetNumContacts(), 0) << t;
        }
    }
}

TEST(eCollisionFaceCircle, LargeFaceGivesTheRimPointsSmallerFacesTheirCornersAndCrossings) {
    eCollisionFeatureContact out[64];
    const Support cap = Circle(mVector3(0, 0, 0.05f), 0.5f, 1);
    ASSERT_EQ(eCollision::GetFaceCircleContacts(Square(2.0f, 0.0f, 4), cap, out), 4);
    // Rim points come in the order +y, -y, +x, -x, and k appears in both key words, so this order
    // is part of what is checked.
    const mVector3 rim[4] = {mVector3(0, 0.5f, 0.05f), mVector3(0, -0.5f, 0.05f), mVector3(0.5f, 0, 0.05f),
                             mVector3(-0.5f, 0, 0.05f)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Near3(out[k].vPointB, rim[k])) << k;
        EXPECT_TRUE(Near3(out[k].vPointA, mVector3(rim[k].x, rim[k].y, 0))) << k;
        EXPECT_EQ(out[k].key.GetFeatureA(), Word(Support::TYPE_FACE, 4, k));
        EXPECT_EQ(out[k].key.GetFeatureB(), Word(Support::TYPE_CIRCLE, 1, k));
    }

    // A face inside the cap: its four corners.
    const Support bigCap = Circle(mVector3(0, 0, 0), 1.0f, 1);
    // The corners lie sqrt(0.5) = 0.707 from the centre, inside radius 1, while the rim points at
    // distance 1 fall outside the square and add nothing.
    ASSERT_EQ(eCollision::GetFaceCircleContacts(Square(0.5f, 0.0f, 4), bigCap, out), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k].key.GetFeatureB(), Word(Support::TYPE_POINT, k, 0));

    // Half inside: two corners, the two rim crossings of the edges that leave, and the rim point (1, 0).
    const Support shifted = Square(0.5f, 0.0f, 4, 0.7f);
    // The square now spans x from 0.2 to 1.2. Corners at x = 0.2 are 0.539 from the centre and
    // stay; those at x = 1.2 are 1.3 away and go. The edges at y = -0.5 and y = 0.5 leave the
    // circle where x = sqrt(1 - 0.25) = 0.866.
    ASSERT_EQ(eCollision::GetFaceCircleContacts(shifted, bigCap, out), 5);
    const float x = std::sqrt(0.75f);
    // Contacts follow the outline from corner 0: the corner, the crossing on edge 0-1, the
    // crossing on edge 2-3, then corner 3. Rim points come after the outline.
    EXPECT_TRUE(Near3(out[0].vPointB, mVector3(0.2f, -0.5f, 0)));
    EXPECT_TRUE(Near3(out[1].vPointB, mVector3(x, -0.5f, 0)));
    EXPECT_EQ(out[1].key.GetFeatureB(), Word(Support::TYPE_EDGE, 0, 1));
    EXPECT_TRUE(Near3(out[2].vPointB, mVector3(x, 0.5f, 0)));
    EXPECT_TRUE(Near3(out[3].vPointB, mVector3(0.2f, 0.5f, 0)));
    EXPECT_TRUE(Near3(out[4].vPointB, mVector3(1, 0, 0)));
    // Index 2 is the +x rim point, the same numbering as in the first case.
    EXPECT_EQ(out[4].key.GetFeatureB(), Word(Support::TYPE_CIRCLE, 1, 2));
}

TEST(eCollisionCircleCircle, CoaxialCapsTouchOnTheSmallerRim) {
    eCollisionFeatureContact out[64];
    for (float gap : {0.0f, 0.01f}) {
        for (bool smallFirst : {true, false}) {
            const Support small = Circle(mVector3(0, 0, 0), 1.0f, 0),
                          large = Circle(mVector3(0, 0, gap), 2.0f, 1);
            const int n = smallFirst ? eCollision::GetCircleCircleContacts(small, large, out)
                                     : eCollision::GetCircleCircleContacts(large, small, out);
            ASSERT_EQ(n, 4) << gap << smallFirst;
            for (int k = 0; k < 4; ++k) {
                // Radius 1 is expected on both sides in either argument order, so even when the
                // large cap is A its points lie under the small rim and not on its own.
                const mVector3& rim = out[k].vPointA;
                EXPECT_NEAR(std::hypot(rim.x, rim.y), 1.0f, 1e-5f) << gap << smallFirst << k;
                EXPECT_NEAR(std::hypot(out[k].vPointB.x, out[k].vPointB.y), 1.0f, 1e-5f);
            }
        }
    }
    // Equal coaxial caps nest too, with finite points.
    ASSERT_EQ(eCollision::GetCircleCircleContacts(Circle(mVector3(0, 0, 0), 1.0f, 0),
                                                  Circle(mVector3(0, 0, 0), 1.0f, 1), out),
              4);
    // With the centres together there is no direction from one to the other, and dividing by that
    // zero distance would show up here as NaN.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::isfinite(out[k].vPointA.x) && std::isfinite(out[k].vPointB.y));
    // Apart and crossing rims.
    EXPECT_EQ(eCollision::GetCircleCircleContacts(Circle(mVector3(0, 0, 0), 1.0f, 0),
                                                  Circle(mVector3(3, 0, 0), 1.0f, 1), out),
              0);
    // Centres 1 apart with radii 1 cross at x = 0.5, y = +/-sqrt(1 - 0.25); contact 2 is the
    // crossing with positive y.
    ASSERT_EQ(eCollision::GetCircleCircleContacts(Circle(mVector3(0, 0, 0), 1.0f, 0),
                                                  Circle(mVector3(1, 0, 0), 1.0f, 1), out),
              4);
    EXPECT_TRUE(Near3(out[2].vPointA, mVector3(0.5f, std::sqrt(0.75f), 0)));
}

TEST(eCollisionFailures, UnsupportedPairsAndRefusedFeaturesGiveNothing) {
    eCollisionFeatureContact out[64];
    cLogCapture log;
    Support tri = Square(1.0f, 0.0f, 0);
    tri.nType = Support::TYPE_TRI;
    // Goes through the table on purpose: 0 rather than -1 shows that the entry is filled and that
    // its function reports the missing support itself.
    EXPECT_EQ(Contacts(tri, tri, out), 0);
    EXPECT_TRUE(log.Asserted(
        "gc_bAssertFalse",
        "eCollision::GetTriTriContacts not implemented, only needed if mesh-mesh collision is being added."));

    // More vertices than the feature holds, or an index past them: refused, count 0.
    std::vector<mVector3> many(65, mVector3(0, 0, 0));
    // Valid indices for all 65 vertices, though only four are passed, so the vertex count alone is
    // what gets the face refused.
    std::vector<uint8_t> indices(65);
    for (int i = 0; i < 65; ++i) indices[i] = uint8_t(i);
    Support tooMany;
    tooMany.SetFace(65, many.data(), 4, indices.data(), 0);
    EXPECT_EQ(tooMany.nCount, 0);
    EXPECT_TRUE(log.Asserted("numVerts <= MAX_VERTS"));
    Support badIndex;
    // Index 9 is past the three vertices declared to SetFace, although the array behind them is
    // longer, so the refusal must come from comparing with the count.
    const uint8_t wrong[3] = {0, 1, 9};
    badIndex.SetFace(3, many.data(), 3, wrong, 0);
    EXPECT_EQ(badIndex.nCount, 0);
    const Support face = Square(1.0f, 0.0f, 0);
    // A refused feature has count 0 and must work as either argument: as the clipping outline, as
    // the face being clipped, and against a circle.
    for (const Support* refused : {&tooMany, &badIndex}) {
        EXPECT_EQ(eCollision::GetFaceFaceContacts(face, *refused, out), 0);
        EXPECT_EQ(eCollision::GetFaceFaceContacts(*refused, face, out), 0);
        EXPECT_EQ(eCollision::GetFaceCircleContacts(*refused, Circle(mVector3(0, 0, 0), 1.0f, 0), out), 0);
    }
}

// A square turned across another is cut to an octagon, whose later crossings sit past the clipped
// face's four points: their keys must not read the face's unset index slots, whatever they hold.
TEST(eCollisionFaceFace, CrossingKeysIgnoreTheClippedFacesUnsetSlots) {
    // The turned square is |x| + |y| <= 1.3. It cuts off this square's corners, where the sum is
    // 2, and loses its own tips at 1.3, leaving the eight points (+/-1, +/-0.3) and (+/-0.3,
    // +/-1).
    const Support a = Square(1.0f, 0.0f, 1);
    const std::vector<mVector3> turned = {mVector3(0.0f, -1.3f, -0.01f), mVector3(1.3f, 0.0f, -0.01f),
                                          mVector3(0.0f, 1.3f, -0.01f), mVector3(-1.3f, 0.0f, -0.01f)};
    eCollisionFeatureContact out[2][64];
    int counts[2];
    for (int run = 0; run < 2; ++run) {
        Support b = Face(turned, 2);
        // Fills the slots past the four real indices with small negative numbers in one run and
        // large positive ones in the other. A key that read any of them would differ between the
        // runs.
        for (int k = 4; k < Support::MAX_VERTS; ++k) b.nIndices[k] = run ? 0x5A5A5A5A + k : -k;
        counts[run] = eCollision::GetFaceFaceContacts(a, b, out[run]);
    }
    ASSERT_EQ(counts[0], 8);
    ASSERT_EQ(counts[1], 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[0][i].key, out[1][i].key) << i;
}

// Two 64-gons meet in 128 corners and a 64-gon crosses a circle 128 times: the lists stop at 64.
TEST(eCollisionLimits, ClipAndCircleListsStopAt64) {
    eCollisionFeatureContact out[64];
    // The second polygon is turned by half a step, so each edge of one is crossed near both ends
    // by edges of the other.
    const Support a = Polygon(64, 1.0f, 0.0f, 0.0f), b = Polygon(64, 1.0f, 0.0f, PI / 64.0f);
    const int clipped = eCollision::GetFaceFaceContacts(a, b, out);
    // Just the bounds are checked, since which corners remain once the list fills up is left open.
    EXPECT_GT(clipped, 0);
    EXPECT_LE(clipped, 64);
    // Radius 0.9994 lies between the polygon's inner radius, cos(PI / 64) = 0.9988, and its
    // corners at 1. Each of the 64 edges therefore meets the circle twice, and the list must end
    // at exactly 64.
    EXPECT_EQ(eCollision::GetFaceCircleContacts(a, Circle(mVector3(0, 0, 0), 0.9994f, 0), out), 64);
    eCollisionResult result;
    // Sends the same pair through the dispatcher to check that the result takes every contact the
    // clip produced.
    CollisionGenerateContact(a, b, result, mVector3(0, 0, 1), 0.0f, false, mMatrix4::Identity());
    EXPECT_EQ(result.GetNumContacts(), clipped);
}

// 2D helpers for the property test.
bool InsideOutline(const std::vector<mVector3>& poly, const mVector3& p, float tol) {
    // Needs a counter-clockwise outline, where inside is to the left of each edge. Heights are
    // ignored, so points from either plane can be tested.
    for (size_t i = 0; i < poly.size(); ++i) {
        const mVector3 &a = poly[i], &b = poly[(i + 1) % poly.size()];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float cross = ex * (p.y - a.y) - ey * (p.x - a.x);
        // The cross product is the distance from the edge times its length, so scaling tol by the
        // length makes it a plain distance. For an edge from (0, 0) to (2, 0) and p = (1, -0.1)
        // the cross is -0.2: rejected with tol 0.05, accepted with tol 0.2.
        if (cross < -tol * std::hypot(ex, ey)) return false;
    }
    return true;
}

std::vector<mVector3> RandomConvex(std::mt19937& rng, float z) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int n = 3 + int(unit(rng) * 6.0f);
    std::vector<float> angles;
    for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 2.0f * PI);
    // Points on a circle taken in rising angle form a convex, counter-clockwise outline, which
    // InsideOutline needs.
    std::sort(angles.begin(), angles.end());
    // Centres stay within half a unit of the origin on each axis and radii start at 0.5, so many
    // pairs overlap while some still miss.
    const float cx = unit(rng) - 0.5f, cy = unit(rng) - 0.5f, r = 0.5f + unit(rng);
    std::vector<mVector3> poly;
    for (float a : angles) poly.push_back(mVector3(cx + r * std::cos(a), cy + r * std::sin(a), z));
    return poly;
}

// The corners of the intersection of two convex outlines, by brute force: corners of each inside
// the other and the crossings of their edges.
std::vector<mVector3> IntersectionCorners(const std::vector<mVector3>& a, const std::vector<mVector3>& b) {
    std::vector<mVector3> out;
    // Corners are flattened to z = 0, the plane of the first polygon, so they can be compared
    // directly with vPointA.
    for (const mVector3& p : a)
        if (InsideOutline(b, p, 0.0f)) out.push_back(mVector3(p.x, p.y, 0));
    for (const mVector3& p : b)
        if (InsideOutline(a, p, 0.0f)) out.push_back(mVector3(p.x, p.y, 0));
    for (size_t i = 0; i < a.size(); ++i) {
        const mVector3 &p = a[i], &p2 = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
            const mVector3 &q = b[j], &q2 = b[(j + 1) % b.size()];
            // Worked in double so that the reference is more exact than the float results it
            // judges.
            const double rx = p2.x - p.x, ry = p2.y - p.y, sx = q2.x - q.x, sy = q2.y - q.y;
            const double den = rx * sy - ry * sx;
            if (std::fabs(den) < 1e-12) continue;
            // Solves p + t*r = q + u*s. For p = (0, 0), r = (2, 0), q = (1, -1), s = (0, 2): den =
            // 4, t = 2 / 4 and u = 2 / 4, which gives the point (1, 0).
            const double t = ((q.x - p.x) * sy - (q.y - p.y) * sx) / den;
            const double u = ((q.x - p.x) * ry - (q.y - p.y) * rx) / den;
            // Strict bounds leave out crossings at edge ends, since the two corner loops above
            // already cover a corner lying on the other outline.
            if (t > 0 && t < 1 && u > 0 && u < 1)
                out.push_back(mVector3(float(p.x + rx * t), float(p.y + ry * t), 0));
        }
    }
    return out;
}

TEST(eCollisionFaceFace, RandomConvexPolygonsGiveTheCornersOfTheirIntersection) {
    // A fixed seed gives the same engine sequence on each run, so a trial number in a failure
    // message can be run again.
    std::mt19937 rng(31);
    int touching = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<mVector3> a = RandomConvex(rng, 0.0f), b = RandomConvex(rng, -0.01f);
        eCollisionFeatureContact out[64];
        const int n = eCollision::GetFaceFaceContacts(Face(a, 0), Face(b, 1), out);
        const std::vector<mVector3> corners = IntersectionCorners(a, b);
        touching += n > 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(InsideOutline(a, out[i].vPointA, 1e-5f) && InsideOutline(b, out[i].vPointA, 1e-5f))
                << trial;
            EXPECT_NEAR(out[i].vPointA.z, 0.0f, 1e-6f);
            EXPECT_NEAR(out[i].vPointB.z, -0.01f, 1e-6f);
            bool matched = false;
            // Every contact must be a true corner of the intersection; the loop after this one
            // asks the reverse, that no corner was missed. Together they compare the two sets
            // within 1e-4 without fixing order or forbidding duplicates.
            for (const mVector3& c : corners) matched |= out[i].vPointA.ApproxEqual(c, 1e-4f);
            EXPECT_TRUE(matched) << trial << " contact " << i;
        }
        for (const mVector3& c : corners) {
            bool matched = false;
            for (int i = 0; i < n; ++i) matched |= out[i].vPointA.ApproxEqual(c, 1e-4f);
            EXPECT_TRUE(matched) << trial << " corner (" << c.x << ", " << c.y << ")";
        }
    }
    // Pairs that miss pass the checks above with empty lists, so this makes sure that enough
    // trials really overlapped.
    EXPECT_GT(touching, 100);
}

TEST(eCollisionLineCircle, ParametersOfTheChordAndMisses) {
    float t0 = 0, t1 = 0;
    // The first line starts at height 2 above the circle's plane, which must not matter. At y =
    // 0.6 the half chord is sqrt(1 - 0.36) = 0.8, and the middle is 3 along the line, so the
    // parameters are 3 - 0.8 and 3 + 0.8.
    const mVector3 n(0, 0, 1), c(0, 0, 0);
    ASSERT_TRUE(
        eCollision::IntersectLineCircle(n, c, 1.0f, mVector3(-3, 0.6f, 2), mVector3(1, 0, 0), t0, t1));
    EXPECT_NEAR(t0, 2.2f, 1e-5f);
    EXPECT_NEAR(t1, 3.8f, 1e-5f);
    EXPECT_FALSE(
        eCollision::IntersectLineCircle(n, c, 1.0f, mVector3(-3, 1.5f, 0), mVector3(1, 0, 0), t0, t1));
    // This line passes through the centre but runs along the normal, so it has no direction within
    // the plane and no chord to report.
    EXPECT_FALSE(eCollision::IntersectLineCircle(n, c, 1.0f, mVector3(0, 0, 0), mVector3(0, 0, 1), t0, t1));
}

}  // namespace
