#pragma once
// Fixture for tests and benchmarks: a light grid's k-d tree built over samples, as the data
// tools would. Median splits on the widest axis, at most eight samples a leaf, the two children of
// a node adjacent; the samples are reordered so that each leaf's are contiguous.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "eengine/eworld/elightgrid.h"

class cLightGridBuilder {
public:
    static constexpr size_t LEAF_SIZE = 8;

    // Builds over the samples (reordered in place); the nodes come out with node 0 the root.
    static std::vector<eLightGridNode> Build(std::vector<eLightGridSample>& samples) {
        std::vector<eLightGridNode> nodes(1);
        Split(samples, nodes, 0, 0, samples.size());
        return nodes;
    }
    static bool Store(eLightGrid& grid, const std::vector<eLightGridNode>& nodes,
                      const std::vector<eLightGridSample>& samples) {
        return grid.SetData(nodes.data(), static_cast<int>(nodes.size()), samples.data(),
                            static_cast<int>(samples.size()));
    }

private:
    static int16_t Coord(const eLightGridSample& s, int axis) {
        return axis == 0 ? s.m_nX : (axis == 1 ? s.m_nY : s.m_nZ);
    }
    static void Split(std::vector<eLightGridSample>& samples, std::vector<eLightGridNode>& nodes, size_t at,
                      size_t first, size_t last) {
        if (last - first <= LEAF_SIZE) {
            nodes[at] =
                eLightGridNode::Leaf(static_cast<uint32_t>(last - first), static_cast<uint32_t>(first));
            return;
        }
        int axis = 0, widest = -1;
        for (int a = 0; a < 3; ++a) {
            auto [lo, hi] =
                std::minmax_element(samples.begin() + first, samples.begin() + last,
                                    [a](const auto& p, const auto& q) { return Coord(p, a) < Coord(q, a); });
            if (Coord(*hi, a) - Coord(*lo, a) > widest) {
                widest = Coord(*hi, a) - Coord(*lo, a);
                axis = a;
            }
        }
        std::sort(samples.begin() + first, samples.begin() + last,
                  [axis](const auto& p, const auto& q) { return Coord(p, axis) < Coord(q, axis); });
        size_t mid = (first + last) / 2;
        const int16_t split = Coord(samples[mid], axis);
        // Samples at the split go above it, as the search expects.
        while (mid > first && Coord(samples[mid - 1], axis) == split) --mid;
        if (mid == first) {
            nodes[at] = eLightGridNode::Leaf(static_cast<uint32_t>(std::min<size_t>(last - first, 63)),
                                             static_cast<uint32_t>(first));
            return;
        }
        const size_t child = nodes.size();
        nodes.resize(child + 2);
        nodes[at] =
            eLightGridNode::Internal(static_cast<uint32_t>(axis), static_cast<uint32_t>(child), split);
        Split(samples, nodes, child, first, mid);
        Split(samples, nodes, child + 1, mid, last);
    }
};
