#pragma once
// Test and benchmark helper: an n-sided prism about z as convex-hull data (vertex i on the top rim,
// i + n below it; faces counter-clockwise from outside), and the hull made from it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "eengine/ephysics/econvexhullshape.h"
#include "mmath/mvector3.h"

struct Prism {
    std::vector<mVector3> vertices;
    std::vector<uint8_t> edges, indices, sizes;
    explicit Prism(int n, float radius = 1.0f, float halfHeight = 1.0f) {
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < n; ++i) {
                const float a = -2.0f * 3.14159265f * float(i) / float(n);
                vertices.emplace_back(radius * std::cos(a), radius * std::sin(a),
                                      z == 0 ? halfHeight : -halfHeight);
            }
        for (int i = 0; i < n; ++i) {
            const int next = (i + 1) % n;
            const int pairs[3][2] = {{i, next}, {i + n, next + n}, {i, i + n}};
            for (auto& p : pairs) {
                edges.push_back(uint8_t(p[0]));
                edges.push_back(uint8_t(p[1]));
            }
            for (int v : {i, next, next + n, i + n}) indices.push_back(uint8_t(v));
            sizes.push_back(4);
        }
        for (int i = n - 1; i >= 0; --i) indices.push_back(uint8_t(i));
        for (int i = 0; i < n; ++i) indices.push_back(uint8_t(n + i));
        sizes.push_back(uint8_t(n));
        sizes.push_back(uint8_t(n));
    }
    // Hands the prism to the hull.
    void SetOn(eConvexHullShape& hull) const {
        hull.SetData(int(vertices.size()), int(edges.size() / 2), int(indices.size()), int(sizes.size()),
                     vertices.data(), edges.data(), indices.data(), sizes.data());
    }
};
