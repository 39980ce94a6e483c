// BSP trees: point and shape queries on a half-space and random trees (against the trees' cells
// by brute force), the fluid surface under a body, malformed leaves, and records: round trip, the
// platform block, and trees that do not stand (bad counts, indices and cycles), which are refused.
#include "eengine/eworld/ebsptree.h"

#include <gtest/gtest.h>

#include <cmath>

#include <random>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/eworldshapequery.h"
#include "mmath/mmatrix4.h"
#include "support/bsptreecells.h"

namespace {

// Stand in a node's child fields in place of a node index and end the walk there. A node is
// written as plane, back child, front child.
constexpr uint8_t IN = eBspNode::NODE_INSIDE;
constexpr uint8_t OUT = eBspNode::NODE_OUTSIDE;

// Builds trees either through SetData or as raw records, so that the queries and the reading can
// be tested apart, the latter also with contents that Write would not produce.
class BspTreeTest : public cRecordFileTest {
protected:
    template <class T>
    T* New() {
        return m_made.New<T>();
    }
    eBspTree* Tree(const std::vector<eBspNode>& nodes, const std::vector<mPlane>& planes) {
        // Meant for trees that SetData accepts; a refusal fails the test here and not later in a
        // puzzling query.
        eBspTree* tree = New<eBspTree>();
        EXPECT_TRUE(tree->SetData(nodes.data(), static_cast<int>(nodes.size()), planes.data(),
                                  static_cast<int>(planes.size())));
        return tree;
    }
    // Inside where z <= 0: the front of a plane facing down.
    eBspTree* Water() { return Tree({{0, OUT, IN}}, {mPlane(mVector3(0, 0, -1), 0.0f)}); }
    eBoxShape* Box(float h) {
        eBoxShape* box = New<eBoxShape>();
        // A cube reaching h to each side of its centre.
        box->SetHalfExtents(mVector3(h, h, h));
        return box;
    }
    static mMatrix4 At(float x, float y, float z) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos.Set(x, y, z);
        return m;
    }
    // A record laid by hand: the given version, the arrays, and a platform block unless -1.
    void WriteRecord(const char* name, uint32_t version, const std::vector<eBspNode>& nodes,
                     const std::vector<mPlane>& planes, int platformVersion, uint32_t nodeCount = ~0u) {
        WriteFile(name, [&](cFile& file) {
            cWriteBlock block(file, version);
            // An explicit count can differ from the nodes that really follow, which lets a record
            // claim more than it holds; ~0u stands for the true number.
            block.WriteU32(nodeCount != ~0u ? nodeCount : static_cast<uint32_t>(nodes.size()));
            for (const eBspNode& n : nodes) {
                block.WriteU8(n.nPlane);
                block.WriteU8(n.nLeft);
                block.WriteU8(n.nRight);
            }
            block.WriteU32(static_cast<uint32_t>(planes.size()));
            for (const mPlane& p : planes) p.Write(block);
            // The platform block is nested: it has to be written and ended before the outer block
            // ends.
            if (platformVersion >= 0) {
                cWriteBlock platform(file, static_cast<uint32_t>(platformVersion));
                platform.End();
            }
            block.End();
        });
    }

    cPooledObjects m_made{m_pool};
};

TEST_F(BspTreeTest, HalfSpacePointsAndShapes) {
    const eBspTree* tree = Water();
    EXPECT_TRUE(tree->IsPointInside(mVector3(3, 4, 0))) << "on the plane goes to the front";
    EXPECT_TRUE(tree->IsPointInside(mVector3(0, 0, -0.001f)));
    EXPECT_FALSE(tree->IsPointInside(mVector3(0, 0, 0.001f)));
    EXPECT_FALSE(New<eBspTree>()->IsPointInside(mVector3(0, 0, 0))) << "an empty tree holds nothing";

    const eBoxShape* box = Box(1.0f);
    // The cube reaches 1 up and down from z. At -1.5 it spans -2.5 to -0.5 and is inside; at -1
    // its top just touches the plane, and touching does not count as across.
    struct Case {
        float z;
        int expected;
    } cases[] = {{0.0f, eBspTree::SHAPE_ACROSS},
                 {-1.5f, eBspTree::SHAPE_INSIDE},
                 {1.5f, eBspTree::SHAPE_OUTSIDE},
                 {-1.0f, eBspTree::SHAPE_INSIDE}};
    for (const Case& c : cases)
        EXPECT_EQ(eWorldShapeQuery::ClassifyShape(*tree, *box, At(5, 5, c.z)), c.expected) << c.z;
}

TEST_F(BspTreeTest, FluidSurfaceUnderABody) {
    const eBspTree* water = Water();
    const eBoxShape* box = Box(1.0f);
    // Starts with values no tree here contains, so a plane that was written can be told from one
    // that was left alone.
    mPlane surface(mVector3(9, 9, 9), 9);
    EXPECT_EQ(
        eWorldShapeQuery::FindFluidSurface(*water, mMatrix4::Identity(), *box, At(2, 3, 0.0f), &surface),
        eBspTree::SHAPE_ACROSS);
    EXPECT_FLOAT_EQ(surface.GetNormal().z, -1.0f);
    EXPECT_FLOAT_EQ(surface.GetD(), 0.0f);

    // The tree placed 5 units up: the plane comes back in world space.
    EXPECT_EQ(eWorldShapeQuery::FindFluidSurface(*water, At(10, 0, 5), *box, At(2, 3, 5.5f), &surface),
              eBspTree::SHAPE_ACROSS);
    // The tree's plane at local z = 0 lies at world z = 5, and the cube spans 4.5 to 6.5 across
    // it. The point (0, 0, 5) must therefore be at distance 0 from the returned plane.
    EXPECT_FLOAT_EQ(surface.GetNormal().z, -1.0f);
    EXPECT_NEAR(surface.GetDistance(mVector3(0, 0, 5)), 0.0f, 1e-4f);
    // The plane is optional: with null the caller still gets the classification.
    EXPECT_EQ(eWorldShapeQuery::FindFluidSurface(*water, At(10, 0, 5), *box, At(2, 3, 5.5f), nullptr),
              eBspTree::SHAPE_ACROSS);
    // A body wholly under the surface, from -4 to -2, is inside and not across.
    EXPECT_EQ(eWorldShapeQuery::FindFluidSurface(*water, mMatrix4::Identity(), *box, At(0, 0, -3), &surface),
              eBspTree::SHAPE_INSIDE);

    // Inside where x >= 0: a vertical line never leaves the inside, so nothing is found.
    const eBspTree* wall = Tree({{0, OUT, IN}}, {mPlane(mVector3(1, 0, 0), 0.0f)});
    // The earlier calls have written to it, so the marker values are put back for the check below.
    surface.Set(mVector3(9, 9, 9), 9);
    // The cube spans x from -0.5 to 1.5 and does cross the wall, but the vertical line through its
    // centre at 0.5 stays inside. The two queries therefore answer differently for the same
    // position.
    EXPECT_EQ(eWorldShapeQuery::ClassifyShape(*wall, *box, At(0.5f, 0, 0)), eBspTree::SHAPE_ACROSS);
    EXPECT_EQ(eWorldShapeQuery::FindFluidSurface(*wall, mMatrix4::Identity(), *box, At(0.5f, 0, 0), &surface),
              eBspTree::SHAPE_INSIDE);
    EXPECT_FLOAT_EQ(surface.GetD(), 9.0f) << "untouched";
}

TEST_F(BspTreeTest, SegmentExitOfABoxIsTheNearestFace) {
    // The cube [-1, 1]^3 as six faces facing in, chained on their front sides.
    std::vector<eBspNode> nodes;
    std::vector<mPlane> planes;
    const mVector3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        // A point is in front where normal times point is at least the plane's distance. For the
        // first face that is -x >= -1, so x <= 1.
        planes.emplace_back(normals[i], -1.0f);
        // Falling behind any one face means outside; only a point in front of all six reaches the
        // last node's inside leaf.
        nodes.push_back({static_cast<uint8_t>(i), OUT, i < 5 ? static_cast<uint8_t>(i + 1) : IN});
    }
    const eBspTree* cube = Tree(nodes, planes);
    bool found = false;
    // Close to the largest float, so the first exit found is nearer than this.
    float best = 3.4e38f;
    int plane = -1;
    // The segment runs from x = 0.5 to -5 and leaves the cube at x = -1. The expected 1 fits that
    // exit's distance from the first point, the origin; from the segment's start it would be 1.5.
    cube->FindSegmentExit(0, mVector3(0, 0, 0), mVector3(0.5f, 0, 0), mVector3(-5, 0, 0), -1, -1, found, best,
                          plane);
    EXPECT_TRUE(found);
    EXPECT_EQ(plane, 1) << "the face at x = -1";
    EXPECT_NEAR(best, 1.0f, 1e-5f);
    // Passed by reference, so it is reset to keep the first call's true from being taken for the
    // second call's answer.
    found = false;
    cube->FindSegmentExit(0, mVector3(0, 0, 0), mVector3(0, 0, -0.5f), mVector3(0, 0, 0.5f), -1, -1, found,
                          best, plane);
    EXPECT_FALSE(found) << "a segment that stays inside";
}

TEST_F(BspTreeTest, RandomPointsAgreeWithTheInsideCells) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-12.0f, 12.0f);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        const cBspTreeCells::Tree built = cBspTreeCells::Random(40, 10.0f, seed);
        const eBspTree* tree = Tree(built.nodes, built.planes);
        // The cells are the tree's inside regions as a plain list, which gives an answer for each
        // point that doesn't depend on the tree's own query.
        const std::vector<cBspTreeCells::Cell> cells = cBspTreeCells::List(*tree);
        int inside = 0;
        for (int n = 0; n < 20000; ++n) {
            const mVector3 p(u(random), u(random), u(random));
            const bool expected = cBspTreeCells::Contains(cells, p);
            ASSERT_EQ(tree->IsPointInside(p), expected) << seed << " " << n;
            inside += expected;
        }
        // Some points must fall on each side, or a query that gave one constant answer could agree
        // everywhere.
        EXPECT_GT(inside, 0) << seed;
        EXPECT_LT(inside, 20000) << seed;
    }
}

// Small trees test every plane at once against their cells; the same tree with one unused plane
// more than that allows walks. Both answer alike: planes on integer steps and grid points put many
// points exactly on planes, nodes share planes (a plane met again on a walk) and subtrees.
TEST_F(BspTreeTest, TheCellTestAnswersAsTheWalk) {
    const mVector3 normals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1, 0}, {-1, 0, 2}, {0.5f, -0.25f, 1}};
    std::mt19937 random(21);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Keeps the random node structure but replaces the planes: six directions in turn, at
        // whole distances from -4 to 4.
        cBspTreeCells::Tree built = cBspTreeCells::Random(seed < 5 ? 40 : 12, 10.0f, seed);
        for (size_t i = 0; i < built.planes.size(); ++i)
            built.planes[i] = mPlane(normals[i % 6], static_cast<float>(static_cast<int>(random() % 9) - 4));
        // For even seeds the 40 nodes share planes 0 to 6, so a walk can come to a plane whose
        // side it already knows.
        if (seed % 2 == 0)
            for (eBspNode& node : built.nodes) node.nPlane = static_cast<uint8_t>(node.nPlane % 7);
        // Sharing can double the number of paths at each level, which is why this seed has only 12
        // nodes.
        if (seed == 5)  // every node's back side shares its front subtree
            for (eBspNode& node : built.nodes)
                if (node.nLeft == OUT && node.nRight != IN) node.nLeft = node.nRight;
        std::vector<mPlane> padded = built.planes;
        // Reaches 65 planes, one above the limit for the cell test. The nodes are unchanged and
        // none names an added plane, so the two trees describe the same space and differ only in
        // how they are queried.
        padded.resize(65, mPlane(mVector3(0, 0, 1), 100.0f));
        const eBspTree* cells = Tree(built.nodes, built.planes);
        const eBspTree* walk = Tree(built.nodes, padded);
        int inside = 0, points = 0;
        for (int x = -6; x <= 6; ++x)
            for (int y = -6; y <= 6; ++y)
                for (int z = -6; z <= 6; ++z) {
                    const mVector3 p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                    ASSERT_EQ(cells->IsPointInside(p), walk->IsPointInside(p)) << seed << " " << x << y << z;
                    inside += walk->IsPointInside(p);
                    ++points;
                }
        // Every comparison with NaN is false, so which side such a point falls on depends on how a
        // test is phrased; the two methods must agree there as well.
        const float nan = std::nanf("");
        EXPECT_EQ(cells->IsPointInside(mVector3(nan, 0, 0)), walk->IsPointInside(mVector3(nan, 0, 0)));
        EXPECT_GT(inside, 0) << seed;
        EXPECT_LT(inside, points) << seed;
    }
}

// Every point within a point's inside clearance is inside; points outside or on a plane have none.
TEST_F(BspTreeTest, EveryPointWithinTheClearanceIsInside) {
    const eBspTree* water = Water();
    // The point lies 2 below the surface. The clearance must come close to 2 but stay under it, to
    // leave room for rounding.
    EXPECT_NEAR(water->GetInsideClearance(mVector3(3, 1, -2)), 2.0f, 0.01f);
    EXPECT_LT(water->GetInsideClearance(mVector3(3, 1, -2)), 2.0f) << "short of the plane";
    EXPECT_EQ(water->GetInsideClearance(mVector3(0, 0, 2)), 0.0f) << "outside";
    EXPECT_EQ(water->GetInsideClearance(mVector3(0, 0, 0)), 0.0f) << "on the plane";
    EXPECT_EQ(New<eBspTree>()->GetInsideClearance(mVector3(0, 0, -1)), 0.0f) << "empty tree";
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-12.0f, 12.0f), unit(-1.0f, 1.0f);
    int cleared = 0;
    for (uint32_t seed : {1u, 2u, 3u}) {
        const cBspTreeCells::Tree built = cBspTreeCells::Random(40, 10.0f, seed);
        const eBspTree* tree = Tree(built.nodes, built.planes);
        for (int n = 0; n < 4000; ++n) {
            const mVector3 centre(u(random), u(random), u(random));
            const float clearance = tree->GetInsideClearance(centre);
            // Points outside have no clearance to test; the count at the end makes sure that
            // enough others remain.
            if (clearance <= 0.0f) continue;
            ++cleared;
            ASSERT_TRUE(tree->IsPointInside(centre)) << seed << " " << n;
            for (int k = 0; k < 16; ++k) {
                mVector3 d(unit(random), unit(random), unit(random));
                // A direction this short can't be scaled to a given length reliably, so it is
                // skipped.
                if (d.LengthSq() < 1e-6f) continue;
                mVector3 edge;  // on the clearance's edge
                // Dividing by the length puts the point exactly one clearance away from the
                // centre, up to rounding. This is the hardest place for the claim: nearer points
                // along the same line are further from leaving.
                edge.SetAddScaled(centre, d, clearance / std::sqrt(d.LengthSq()));
                ASSERT_TRUE(tree->IsPointInside(edge)) << seed << " " << n;
            }
        }
    }
    EXPECT_GT(cleared, 100);
}

TEST_F(BspTreeTest, MalformedLeavesAssertAndCountByTheirSide) {
    cLogCapture log;
    // Both leaves say outside, but the side decides: a point in front counts as inside, and the
    // assertion reports the leaf. Below, a point behind the plane counts as outside although that
    // leaf says inside.
    const eBspTree* frontOut = Tree({{0, OUT, OUT}}, {mPlane(mVector3(0, 0, 1), 0.0f)});
    EXPECT_TRUE(frontOut->IsPointInside(mVector3(0, 0, 1)));
    EXPECT_TRUE(log.Asserted("pNode->nRight != eBspNode::NODE_OUTSIDE"));
    const eBspTree* backIn = Tree({{0, IN, IN}}, {mPlane(mVector3(0, 0, 1), 0.0f)});
    EXPECT_FALSE(backIn->IsPointInside(mVector3(0, 0, -1)));
    EXPECT_TRUE(log.Asserted("pNode->nLeft != eBspNode::NODE_INSIDE"));
    // Cleared so that the next assertion can only come from the shape query, which has its own
    // check.
    log.Clear();
    EXPECT_EQ(eWorldShapeQuery::ClassifyShape(*backIn, *Box(1.0f), At(0, 0, 0)), eBspTree::SHAPE_ACROSS);
    EXPECT_TRUE(log.Asserted("node.nLeft != eBspNode::NODE_INSIDE"));

    // Subtrees shared by both sides of every node: a shape across all planes is still classified
    // in one visit per node.
    std::vector<eBspNode> nodes;
    // Both children of each node are the next node, so the number of paths doubles at every level.
    // A query that followed each path separately would not finish; visiting each node once takes
    // as many steps as there are nodes.
    for (int i = 0; i < eBspTree::MAX_NODES; ++i) {
        const uint8_t next = i + 1 < eBspTree::MAX_NODES ? static_cast<uint8_t>(i + 1) : IN;
        nodes.push_back({0, i + 1 < eBspTree::MAX_NODES ? next : OUT, next});
    }
    const eBspTree* shared = Tree(nodes, {mPlane(mVector3(0, 0, 1), 0.0f)});
    EXPECT_EQ(eWorldShapeQuery::ClassifyShape(*shared, *Box(1.0f), At(0, 0, 0)), eBspTree::SHAPE_ACROSS);
}

TEST_F(BspTreeTest, RecordRoundTripsWithItsPlatformBlock) {
    cLogCapture log;
    const cBspTreeCells::Tree built = cBspTreeCells::Random(12, 10.0f, 7);
    const eBspTree* tree = Tree(built.nodes, built.planes);
    WriteFile("tree", [&](cFile& file) { tree->Write(file); });
    eBspTree* back = New<eBspTree>();
    ASSERT_TRUE(ReadFile("tree", *back));
    ASSERT_EQ(back->GetNodes().GetSize(), 12);
    ASSERT_EQ(back->GetPlanes().GetSize(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(back->GetNodes()[i].nLeft, built.nodes[i].nLeft);
        EXPECT_EQ(back->GetNodes()[i].nRight, built.nodes[i].nRight);
        EXPECT_EQ(back->GetPlanes()[i].GetD(), built.planes[i].GetD());
    }
    eBspTree* copy = New<eBspTree>();
    copy->CopyFrom(back);
    EXPECT_EQ(copy->GetNodes().GetSize(), 12);
    // A tree written and read back whole must not trip the report for a missing platform block
    // that the next part provokes.
    EXPECT_TRUE(log.Assertions().empty());

    // A platform block of version 0, or none, is reported and the tree still answers.
    for (int platformVersion : {0, -1}) {
        log.Clear();
        WriteRecord("platform", 1, {{0, OUT, IN}}, {mPlane(mVector3(0, 0, -1), 0.0f)}, platformVersion);
        eBspTree* read = New<eBspTree>();
        EXPECT_TRUE(ReadFile("platform", *read)) << platformVersion;
        EXPECT_TRUE(log.Asserted("gc_bAssertFalse",
                                 "Platform read failed for object of type: [eBspTree]. FileVersion: [0/1]"));
        EXPECT_TRUE(read->IsPointInside(mVector3(0, 0, -1)));
    }

    log.Clear();
    // The platform block has the accepted version 1 here, so the outer version alone causes the
    // refusal. Unlike a bad platform block, it fails the read and leaves the tree empty.
    WriteRecord("v2", 2, {{0, OUT, IN}}, {mPlane(mVector3(0, 0, -1), 0.0f)}, 1);
    eBspTree* newer = New<eBspTree>();
    EXPECT_FALSE(ReadFile("v2", *newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eBspTree]. FileVersion: [2/1]"));
    EXPECT_EQ(newer->GetNodes().GetSize(), 0);
}

TEST_F(BspTreeTest, TreesThatDoNotStandAreRefused) {
    const mPlane z(mVector3(0, 0, 1), 0.0f);
    // Each record has one fault. The plane count says how many copies of one plane are written,
    // and ~0u as node count stores the true number.
    struct Case {
        const char* name;
        std::vector<eBspNode> nodes;
        size_t planeCount;
        uint32_t nodeCount;
        const char* message;
    };
    // Each node is well formed by itself, so only their number, one above the limit, can refuse
    // the tree. The 257 planes likewise exceed their limit by one. The count of 40 is within the
    // limit, but only one node follows it.
    std::vector<eBspNode> tooMany(255, eBspNode{0, OUT, IN});
    const Case cases[] = {
        {"too many nodes", tooMany, 1, ~0u, "[255] items where at most [254] fit"},
        {"too many planes", {{0, OUT, IN}}, 257, ~0u, "[257] items where at most [256] fit"},
        {"count beyond the bytes", {{0, OUT, IN}}, 1, 40, "[40] items where at most [254] fit"},
        {"plane index", {{1, OUT, IN}}, 1, ~0u, "node [0] names plane [1] of [1]"},
        {"child index", {{0, OUT, 1}}, 1, ~0u, "node [0] names child [1] of [1]"},
        {"cycle", {{0, OUT, 1}, {0, 2, IN}, {0, 1, IN}}, 1, ~0u, "node [2] leads back to node [1]"},
        {"self", {{0, 0, IN}}, 1, ~0u, "node [0] leads back to node [0]"},
    };
    for (const Case& c : cases) {
        cLogCapture log;
        // In the cycle case node 0 leads to 1, 1 to 2 and 2 back to 1, and the message names the
        // link that closes the loop. Without this check a walk could go round for ever.
        WriteRecord("bad", 1, c.nodes, std::vector<mPlane>(c.planeCount, z), 1, c.nodeCount);
        eBspTree* tree = New<eBspTree>();
        EXPECT_FALSE(ReadFile("bad", *tree)) << c.name;
        EXPECT_TRUE(log.Contains(std::string("BspTree rejected: ") + c.message)) << c.name;
        // A refused tree must not keep part of its nodes. Left empty, it holds no point, so a
        // query on it still has a defined answer.
        EXPECT_EQ(tree->GetNodes().GetSize(), 0) << c.name;
        EXPECT_FALSE(tree->IsPointInside(mVector3(0, 0, 1))) << c.name;
    }
    // A node reached from two parents is no cycle.
    EXPECT_NE(Tree({{0, 1, 1}, {0, OUT, IN}}, {z})->GetNodes().GetSize(), 0);
}

}  // namespace
