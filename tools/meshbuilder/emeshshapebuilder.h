#pragma once
// Builds mesh shapes (the collision form of triangle geometry) for tests, benchmarks, fuzz seeds and
// demo content. Triangles come in with a surface index each; those of one surface are split in
// space (at the median of the longest axis) into groups of at most the group size, and a box tree
// of at most three children per node, stored after their node, is built over the groups. A leaf
// holds a run of at most the leaf size of consecutive groups. Triangles are one-sided: the front is
// the side (v1 - v0) x (v2 - v0) points to.

#include <cstdint>
#include <vector>

#include "eengine/ephysics/emeshshape.h"
#include "mmath/mvector3.h"

class cMemPool;

class eMeshShapeBuilder {
public:
    eMeshShapeBuilder() = default;

    // The new vertex's index.
    int AddVertex(const mVector3& v);
    // A triangle of three vertex indices and a surface index (below 256).
    void AddTriangle(int a, int b, int c, int surface);
    // The two triangles of the quad a b c d (wound alike).
    void AddQuad(int a, int b, int c, int d, int surface);
    void SetGroupSize(int triangles) { m_nGroupSize = triangles; }
    void SetLeafSize(int groups) { m_nLeafSize = groups; }

    int GetNumTriangles() const { return int(m_triangles.size()); }
    const mVector3& GetVertex(int i) const { return m_vertices[size_t(i)]; }

    // Fills the shape (its surface count one more than the highest surface index); false, the shape
    // untouched, without triangles or past the format's limits (65,535 vertices or triangles,
    // 8,191 nodes, a leaf's first group past 8,191).
    bool Build(eMeshShape& shape) const;
    // A new shape in the pool, built; null when Build fails.
    eMeshShape* Build(cMemPool* pool) const;

private:
    struct Input {
        int v[3];
        int surface;
    };
    struct Out;

    std::vector<mVector3> m_vertices;
    std::vector<Input> m_triangles;
    int m_nGroupSize = eMeshShape::MAX_GROUP_TRIANGLES;
    int m_nLeafSize = 1;
};
