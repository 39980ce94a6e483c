#pragma once
// Fixture for tests and benchmarks: random well-formed BSP trees, and the inside cells of a tree
// listed as plain lists of half-spaces, so that a point can be tested against the region by brute
// force without the tree.

#include <cstdint>
#include <random>
#include <vector>

#include "eengine/eworld/ebsptree.h"
#include "mmath/mplane.h"
#include "mmath/mvector3.h"

class cBspTreeCells {
public:
    // One side of one plane: the front (distance 0 or more) or the back (below 0).
    struct HalfSpace {
        mPlane plane;
        bool front;
    };
    using Cell = std::vector<HalfSpace>;

    struct Tree {
        std::vector<eBspNode> nodes;
        std::vector<mPlane> planes;
    };

    // A tree of nodeCount nodes over as many random planes that cut the cube [-extent, extent]^3;
    // each node's subtree sizes are chosen at random, front leaves inside, back leaves outside.
    static Tree Random(int nodeCount, float extent, uint32_t seed) {
        std::mt19937 random(seed);
        Tree tree;
        tree.nodes.resize(static_cast<size_t>(nodeCount));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < nodeCount; ++i) {
            mVector3 n(unit(random), unit(random), unit(random));
            const float length = n.Length();
            if (length < 0.1f)
                n.Set(0.0f, 0.0f, 1.0f);
            else
                n.Scale(1.0f / length);
            tree.planes.emplace_back(n, 0.8f * extent * unit(random));
        }
        int next = 0;
        Grow(tree, random, next, nodeCount);
        return tree;
    }

    // Every inside cell of the tree as the half-spaces on the path from node 0 to its leaf.
    static std::vector<Cell> List(const eBspTree& tree) {
        std::vector<Cell> cells;
        Cell path;
        if (tree.GetNodes().GetSize() > 0) Walk(tree, 0, path, cells);
        return cells;
    }

    // True when the point lies in some cell.
    static bool Contains(const std::vector<Cell>& cells, const mVector3& point) {
        for (const Cell& cell : cells) {
            bool in = true;
            for (const HalfSpace& h : cell) {
                if ((h.plane.GetDistance(point) >= 0.0f) != h.front) {
                    in = false;
                    break;
                }
            }
            if (in) return true;
        }
        return false;
    }

private:
    // Lays out a subtree of count nodes at index next (pre-order); its root's index.
    static uint8_t Grow(Tree& tree, std::mt19937& random, int& next, int count) {
        const int self = next++;
        eBspNode& node = tree.nodes[static_cast<size_t>(self)];
        node.nPlane = static_cast<uint8_t>(self);
        const int rest = count - 1;
        const int front = rest > 0 ? std::uniform_int_distribution<int>(0, rest)(random) : 0;
        const uint8_t right = front > 0 ? Grow(tree, random, next, front) : eBspNode::NODE_INSIDE;
        const uint8_t left =
            rest - front > 0 ? Grow(tree, random, next, rest - front) : eBspNode::NODE_OUTSIDE;
        tree.nodes[static_cast<size_t>(self)].nRight = right;
        tree.nodes[static_cast<size_t>(self)].nLeft = left;
        return static_cast<uint8_t>(self);
    }

    static void Walk(const eBspTree& tree, int index, Cell& path, std::vector<Cell>& cells) {
        const eBspNode& node = tree.GetNodes()[index];
        const mPlane& plane = tree.GetPlanes()[node.nPlane];
        path.push_back({plane, true});
        if (node.nRight == eBspNode::NODE_INSIDE)
            cells.push_back(path);
        else if (node.nRight < eBspNode::NODE_INSIDE)
            Walk(tree, node.nRight, path, cells);
        path.back().front = false;
        if (node.nLeft < eBspNode::NODE_INSIDE) Walk(tree, node.nLeft, path, cells);
        path.pop_back();
    }
};
