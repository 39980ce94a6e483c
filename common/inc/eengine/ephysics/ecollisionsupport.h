#pragma once
// The extreme feature of a shape along a direction: a point, an edge, a triangle, a face polygon or
// a circle. Shapes fill it through the setters; the contact functions (eCollision) intersect two.
// Built on the caller's stack.

#include <cstdint>

#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eCollisionSupport {
public:
    static constexpr int MAX_VERTS = 64;
    enum : int {
        TYPE_POINT = 0,
        TYPE_EDGE = 1,
        TYPE_TRI = 2,
        TYPE_FACE = 3,
        TYPE_CIRCLE = 4,
        TYPE_COUNT = 5
    };

    // A point feature with no vertices, every edge enabled.
    eCollisionSupport()
        : fRadius(0.0f), nFeatureId(0), nType(TYPE_POINT), nCount(0), nVerts(0), nEdgeMask(-1) {}

    // A point: the vertices copied, the feature vertex index.
    void SetPoint(int numVerts, const mVector3* verts, int index);
    // An edge from index0 to index1; an edge mask of 0 makes no contact.
    void SetEdge(int numVerts, const mVector3* verts, int index0, int index1, int edgeMask);
    // A triangle of three of the vertices; bit i of the edge mask enables edge i (from vertex i to
    // vertex i + 1).
    void SetTriangle(int numVerts, const mVector3* verts, int i0, int i1, int i2, int edgeMask);
    // A four-sided face.
    void SetQuad(int numVerts, const mVector3* verts, int i0, int i1, int i2, int i3, int featureId);
    // A face of numIndices vertices. More than MAX_VERTS vertices or indices, a missing index list
    // or an index past the vertices asserts and refuses the feature (count 0: it makes no contact).
    void SetFace(int numVerts, const mVector3* verts, int numIndices, const uint8_t* pIndex, int featureId);
    // A circle: rows 0 and 1 of frame are unit axes in its plane, row 2 its normal, row 3 its centre.
    void SetCircle(const mMatrix4& frame, float radius, int featureId);
    // The stored vertices transformed by the matrix; a circle is never transformed.
    void Transform(const mMatrix4& matrix);

    // Vertex k of the feature (in winding order).
    const mVector3& GetPoint(int k) const { return vVerts[nIndices[k & (MAX_VERTS - 1)] & (MAX_VERTS - 1)]; }
    // The feature's vertex count bounded by the arrays.
    int GetCount() const { return nCount < 0 ? 0 : (nCount > MAX_VERTS ? MAX_VERTS : nCount); }
    // The vertex index of feature vertex k (below the count: slots past it are never set), as keys
    // record it.
    int GetIndex(int k) const { return nIndices[k & (MAX_VERTS - 1)]; }

    mVector3 vVerts[MAX_VERTS];
    int nIndices[MAX_VERTS];
    mMatrix4 mCircle;
    float fRadius;
    int nFeatureId;
    int nType;
    int nCount;
    int nVerts;
    int nEdgeMask;

private:
    // Copies the vertices; false (asserted, the feature refused) when there are more than MAX_VERTS.
    bool CopyVerts(int numVerts, const mVector3* verts);
    void Refuse();
};
