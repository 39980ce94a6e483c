/*
 * Gathers the wetted triangles of a body in a fixed-size array and sums the area they show towards
 * a direction. Fans and polyhedra are split into triangles by AddTriangle, which drops whatever
 * exceeds MAX_TRIANGLES. Round shapes can add to m_fExtraArea instead, which counts the same for
 * every direction.
 */
#include "eengine/ephysics/esubmergedsurface.h"

eSubmergedSurface::eSubmergedSurface() : m_fExtraArea(0.0f), m_nTriangles(0) { m_frame.SetIdentity(); }

void eSubmergedSurface::AddTriangle(const mVector3& a, const mVector3& b, const mVector3& c) {
    if (m_nTriangles >= MAX_TRIANGLES) return;
    mVector3* t = m_triangles[m_nTriangles++];
    t[0] = a;
    t[1] = b;
    t[2] = c;
}

void eSubmergedSurface::AddFan(const mVector3* points, int count) {
    // A fan of n points makes n - 2 triangles around points[0]; fewer than three points add
    // nothing.
    for (int i = 0; i + 2 < count; ++i) AddTriangle(points[0], points[i + 1], points[i + 2]);
}

void eSubmergedSurface::AddPolyhedron(const mVector3* verts, int vertCount, const int* indices,
                                      const int* faceSizes, int faceCount) {
    int first = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int size = faceSizes[f] > 0 ? faceSizes[f] : 0;
        const int* run = indices + first;
        // Advanced before the index check, so a skipped face does not shift the faces after it.
        first += size;
        bool inside = true;
        for (int k = 0; k < size && inside; ++k) inside = run[k] >= 0 && run[k] < vertCount;
        if (!inside) continue;
        for (int i = 0; i + 2 < size; ++i) AddTriangle(verts[run[0]], verts[run[i + 1]], verts[run[i + 2]]);
    }
}

float eSubmergedSurface::GetProjectedArea(const mVector3& direction) const {
    mVector3 d;
    // Triangles are stored in the space of m_frame, so the direction is brought there once.
    d.InverseRotate(direction, m_frame);
    float sum = 0.0f;
    for (int i = 0; i < m_nTriangles; ++i) {
        const mVector3* t = m_triangles[i];
        mVector3 e0, e1, n;
        e0.Sub(t[1], t[0]);
        e1.Sub(t[2], t[1]);
        // The cross product is twice the triangle's area long: legs 2 and 3 seen head-on give 6,
        // halved below to 3.
        n.Cross(e0, e1);
        // 1/2 |n| max(0, n^ . d) without the square root.
        const float facing = n.Dot(d);
        if (facing > 0.0f) sum += 0.5f * facing;
    }
    return sum + m_fExtraArea;
}
