#pragma once
// The shape queries against the world's partitions: a shape against a BSP tree's cells (inside,
// across or outside, and the fluid surface above a body in a fluid tree) and against a portal's
// opening. The trees and portals are the world's; the shapes and their collision are physics'.

class eBspTree;
class ePortal;
class eShape;
class mMatrix4;
class mPlane;

class eWorldShapeQuery {
public:
    eWorldShapeQuery() = delete;

    // eBspTree::SHAPE_INSIDE, SHAPE_ACROSS or SHAPE_OUTSIDE for the shape under the shape-to-tree
    // transform; an empty tree holds nothing, so every shape is outside.
    static int ClassifyShape(const eBspTree& tree, const eShape& shape, const mMatrix4& shapeToTree);
    // ClassifyShape of the body in the tree's frame; with an out plane and a result other than
    // SHAPE_INSIDE, the plane (in world space) that a line straight down through the body or one of
    // four points a body's size beside it leaves the inside by. No such plane answers SHAPE_INSIDE.
    static int FindFluidSurface(const eBspTree& tree, const mMatrix4& treeToWorld, const eShape& shape,
                                const mMatrix4& bodyTransform, mPlane* surface);
    // True when the shape under its transform meets the portal's opening as two triangles (0 1 2 and
    // 0 2 3, or 0 2 1 and 0 3 2 with reversed), the rectangle first grown by the margin on every side.
    static bool OverlapsShape(const ePortal& portal, const eShape& shape, const mMatrix4& shapeTransform,
                              float margin, bool reversed);
};
