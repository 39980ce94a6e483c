#pragma once
// Builds navigation meshes for tests, benchmarks and demo content. From a list of world-space
// triangles it stores the vertices relative to an origin, links the triangles that share an edge,
// marks as corners the boundary vertices where the walkable area turns inward (interior angle above
// 180 degrees), and fills the routing table with the first edge of the shortest route between every
// pair of triangles (Dijkstra over triangle centres joined through edge midpoints; ties go to the
// lowest edge number). Separate meshes whose boundary edges coincide are linked by portals.

#include <cstdint>
#include <vector>

#include "mmath/mvector3.h"

class eNavMesh;

class eNavMeshBuilder {
public:
    // World-space vertices and three indices per triangle.
    struct Input {
        std::vector<mVector3> m_verts;
        std::vector<int> m_indices;
    };

    // Fills an empty mesh; false (the mesh left empty) when the counts exceed the mesh's limits, an
    // index is out of range or a vertex lies beyond the fixed-point range around the origin.
    static bool Build(eNavMesh& mesh, const Input& input, const mVector3& origin);
    // The cost of leaving the triangle across the edge to its neighbour: centre to edge midpoint to
    // the neighbour's centre; the routing table's graph weights.
    static double CrossingCost(const eNavMesh& mesh, int tri, int edge);
    // Portals both ways across every boundary edge of a that coincides with one of b; the count.
    static int LinkPortals(eNavMesh& a, eNavMesh& b);

    // A flat floor of nx by ny unit cells from the corner, two triangles a cell, leaving out the cells
    // for which hole(x, y) is true.
    template <class Hole>
    static Input Grid(const mVector3& corner, int nx, int ny, float cell, Hole hole);
    static Input Grid(const mVector3& corner, int nx, int ny, float cell) {
        return Grid(corner, nx, ny, cell, [](int, int) { return false; });
    }

private:
    static void FillNeighbours(eNavMesh& mesh);
    static void MarkCorners(eNavMesh& mesh);
    static void FillRoutingTable(eNavMesh& mesh);
};

template <class Hole>
eNavMeshBuilder::Input eNavMeshBuilder::Grid(const mVector3& corner, int nx, int ny, float cell, Hole hole) {
    Input input;
    std::vector<int> index((nx + 1) * (ny + 1), -1);
    auto vertex = [&](int x, int y) {
        int& slot = index[y * (nx + 1) + x];
        if (slot < 0) {
            slot = static_cast<int>(input.m_verts.size());
            input.m_verts.emplace_back(corner.x + x * cell, corner.y + y * cell, corner.z);
        }
        return slot;
    };
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            if (hole(x, y)) continue;
            const int a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1), d = vertex(x, y + 1);
            input.m_indices.insert(input.m_indices.end(), {a, b, c, a, c, d});
        }
    }
    return input;
}
