#pragma once
// The part of a shape's surface below a fluid plane, as triangles in the shape's frame plus an area
// without triangles (a sphere's submerged silhouette), for the drag of a flow.

#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eSubmergedSurface {
public:
    static constexpr int MAX_TRIANGLES = 256;

    // The identity frame, no area, no triangles.
    eSubmergedSurface();

    // Appends one triangle; ignored when MAX_TRIANGLES are stored.
    void AddTriangle(const mVector3& a, const mVector3& b, const mVector3& c);
    // The fan (0, i + 1, i + 2) for i from 0 to count - 3.
    void AddFan(const mVector3* points, int count);
    // Every face of an indexed polyhedron as a fan, the faces' index runs following each other; a
    // face that names a vertex past the vertices is left out.
    void AddPolyhedron(const mVector3* verts, int vertCount, const int* indices, const int* faceSizes,
                       int faceCount);
    // The area shown to a flow along the direction (world space): half of each triangle's (b - a) x
    // (c - b) dotted with the direction in the frame, where positive, plus the extra area.
    float GetProjectedArea(const mVector3& direction) const;

    int GetNumTriangles() const { return m_nTriangles; }
    const mVector3* GetTriangle(int i) const { return m_triangles[i]; }

    mMatrix4 m_frame;  // set by the user: the frame the triangles are stored in
    float m_fExtraArea;

private:
    int m_nTriangles;
    mVector3 m_triangles[MAX_TRIANGLES][3];
};
