/*
 * Places a convex shape against a BSP tree's solid or fluid volume, and against a portal's quad.
 * ClassifyShape walks the tree from node 0 through Classify, which collects two flags, and turns
 * them into outside, across or inside. FindFluidSurface starts from that answer and, unless the
 * shape is wholly inside, probes along the vertical for the plane that bounds the volume.
 * OverlapsShape doesn't use the tree: it collides the shape with the two triangles of the portal.
 */
#include "eengine/ephysics/eworldshapequery.h"

#include <cstdint>

#include "ccore/cassert.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/etriangleshape.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/eportal.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"
#include "mmath/mvector3.h"

namespace {

// A child byte is either a node index or, from NODE_INSIDE up, a leaf code, so it must pass this
// test before it indexes the node array.
bool IsLeaf(uint8_t child) { return child >= eBspNode::NODE_INSIDE; }

// From the node down: whether some part of the shape reaches an inside cell, and some an outside one.
void Classify(const eBspTree& tree, int node, const eShape& shape, const mMatrix4& shapeToTree,
              uint8_t* visited, bool& inside, bool& outside) {
    // A node shared by two paths answers the same for one shape: it is visited once.
    if (visited[node]) return;
    // Marked before the descent; the flags only ever go from false to true, so skipping a later
    // visit loses nothing.
    visited[node] = 1;
    const eBspNode& n = tree.GetNodes()[node];
    const mPlane& plane = tree.GetPlanes()[n.nPlane];
    float lo = 0.0f, hi = 0.0f;
    shape.GetProjectionInterval(plane.GetNormal(), shapeToTree, lo, hi);
    const float d = plane.GetD();
    // Both ends are compared, so the order of lo and hi doesn't matter. With lo 2 and hi 5, d = 1
    // is front and takes the right child only, d = 6 is back and takes the left only, and d = 3
    // takes both. A shape that merely touches the plane counts as on one side, and front wins when
    // lo, hi and d are all equal.
    const bool front = d <= lo && d <= hi;
    const bool back = !front && d >= lo && d >= hi;
    if (!back) {
        // An outside leaf may hang only on the left and an inside leaf only on the right; the
        // branches below rely on it, as they don't look at which leaf it is.
        cASSERTEXPR(n.nRight != eBspNode::NODE_OUTSIDE, "node.nRight != eBspNode::NODE_OUTSIDE", nullptr);
        if (IsLeaf(n.nRight))
            inside = true;
        else
            Classify(tree, n.nRight, shape, shapeToTree, visited, inside, outside);
    }
    if (!front) {
        cASSERTEXPR(n.nLeft != eBspNode::NODE_INSIDE, "node.nLeft != eBspNode::NODE_INSIDE", nullptr);
        if (IsLeaf(n.nLeft))
            outside = true;
        else
            Classify(tree, n.nLeft, shape, shapeToTree, visited, inside, outside);
    }
}

}  // namespace

int eWorldShapeQuery::ClassifyShape(const eBspTree& tree, const eShape& shape, const mMatrix4& shapeToTree) {
    bool inside = false, outside = false;
    // An empty tree leaves both flags false and so counts as outside.
    if (tree.GetNodes().GetSize() > 0) {
        uint8_t visited[eBspTree::MAX_NODES] = {};
        Classify(tree, 0, shape, shapeToTree, visited, inside, outside);
    }
    if (!inside) return eBspTree::SHAPE_OUTSIDE;
    return outside ? eBspTree::SHAPE_ACROSS : eBspTree::SHAPE_INSIDE;
}

int eWorldShapeQuery::FindFluidSurface(const eBspTree& tree, const mMatrix4& treeToWorld, const eShape& shape,
                                       const mMatrix4& bodyTransform, mPlane* surface) {
    // The body's transform relative to the tree, so that the planes can be used as they are
    // stored.
    mMatrix4 bodyToTree;
    bodyToTree.SetRelative(bodyTransform, treeToWorld);
    const int result = ClassifyShape(tree, shape, bodyToTree);
    // Without a surface to fill, or with the shape wholly inside, the classification alone is the
    // answer and surface stays untouched.
    if (!surface || result == eBspTree::SHAPE_INSIDE) return result;
    mBox bounds;
    shape.ComputeAABB(bounds, mMatrix4::Identity());
    mVector3 size;
    size.Sub(bounds.m_max, bounds.m_min);
    // Multiples of the box size: the body's position first, then one full box width to either side
    // in x and in y. A box 2 wide in x is probed at x offsets 0, 2 and -2.
    const float factors[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    mVector3 down;
    down.UnRotate(mVector3(0.0f, 0.0f, -1.0f), treeToWorld);
    mVector3 reach;
    reach.SetScaled(down, 2048.0f);
    const cArray<mPlane>& planes = tree.GetPlanes();
    for (const auto& f : factors) {
        const mVector3 offset(size.x * f[0], size.y * f[1], 0.0f);
        mVector3 turned;
        turned.UnRotate(offset, bodyTransform);
        mVector3 world;
        world.Add(bodyTransform.m_pos, turned);
        mVector3 probe;
        probe.InverseTransform(world, treeToWorld);
        mVector3 from, to;
        // The segment runs 2048 units to either side of the probe, from above to below.
        from.Sub(probe, reach);
        to.Add(probe, reach);
        bool found = false;
        float bestDistSq = 3.4028235e38f;
        int plane = -1;
        tree.FindSegmentExit(0, probe, from, to, -1, -1, found, bestDistSq, plane);
        if (found && plane >= 0 && plane < planes.GetSize()) {
            // The first probe that finds a plane decides; the plane is stored in tree space and is
            // handed out in world space.
            surface->Transform(planes[plane], treeToWorld);
            return result;
        }
    }
    // No probe met a surface: the shape is reported as inside, whatever the classification was,
    // and surface isn't written.
    return eBspTree::SHAPE_INSIDE;
}

bool eWorldShapeQuery::OverlapsShape(const ePortal& portal, const eShape& shape,
                                     const mMatrix4& shapeTransform, float margin, bool reversed) {
    mVector3 corners[4];
    if (margin != 0.0f) {
        portal.GetGrownCorners(margin, corners);
    } else {
        for (int i = 0; i < 4; ++i) corners[i] = portal.GetCorner(i);
    }
    // Both rows split the quad along the diagonal 0-2; the second has the opposite winding, which
    // turns the triangles to face the other way.
    const int order[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 2, 1}, {0, 3, 2}}};
    const mMatrix4 identity = mMatrix4::Identity();
    for (const auto& t : order[reversed ? 1 : 0]) {
        eTriangleShape triangle;
        triangle.SetVertices(corners[t[0]], corners[t[1]], corners[t[2]]);
        eCollisionResult result;
        if (shape.Collide(triangle, 0, 0, shapeTransform, identity, result)) return true;
    }
    return false;
}
