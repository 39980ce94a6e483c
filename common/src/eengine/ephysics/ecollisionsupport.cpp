/*
 * Holds the feature of a shape that takes part in a contact, either as vertices with indices into
 * them or as a circle with a frame and a radius. The vertex setters store the type, copy the
 * vertices through CopyVerts and write nCount last. Refused input leaves the type set but both
 * counts at zero.
 */
#include "eengine/ephysics/ecollisionsupport.h"

#include "ccore/cassert.h"

bool eCollisionSupport::CopyVerts(int numVerts, const mVector3* verts) {
    cASSERT(numVerts <= MAX_VERTS);
    // A null pointer is accepted only with a count of zero, where nothing is read from it.
    if (numVerts < 0 || numVerts > MAX_VERTS || (numVerts > 0 && !verts)) {
        Refuse();
        return false;
    }
    for (int i = 0; i < numVerts; ++i) vVerts[i] = verts[i];
    nVerts = numVerts;
    return true;
}

void eCollisionSupport::Refuse() {
    nCount = 0;
    nVerts = 0;
}

void eCollisionSupport::SetPoint(int numVerts, const mVector3* verts, int index) {
    nType = TYPE_POINT;
    if (!CopyVerts(numVerts, verts)) return;
    // The index is stored as given, so the caller must keep it below numVerts.
    nIndices[0] = index;
    nCount = 1;
}

void eCollisionSupport::SetEdge(int numVerts, const mVector3* verts, int index0, int index1, int edgeMask) {
    nType = TYPE_EDGE;
    if (!CopyVerts(numVerts, verts)) return;
    nIndices[0] = index0;
    nIndices[1] = index1;
    nEdgeMask = edgeMask;
    nCount = 2;
}

void eCollisionSupport::SetTriangle(int numVerts, const mVector3* verts, int i0, int i1, int i2,
                                    int edgeMask) {
    nType = TYPE_TRI;
    if (!CopyVerts(numVerts, verts)) return;
    nIndices[0] = i0;
    nIndices[1] = i1;
    nIndices[2] = i2;
    nEdgeMask = edgeMask;
    nCount = 3;
}

void eCollisionSupport::SetQuad(int numVerts, const mVector3* verts, int i0, int i1, int i2, int i3,
                                int featureId) {
    nType = TYPE_FACE;
    nFeatureId = featureId;
    if (!CopyVerts(numVerts, verts)) return;
    nIndices[0] = i0;
    nIndices[1] = i1;
    nIndices[2] = i2;
    nIndices[3] = i3;
    nCount = 4;
}

void eCollisionSupport::SetFace(int numVerts, const mVector3* verts, int numIndices, const uint8_t* pIndex,
                                int featureId) {
    nType = TYPE_FACE;
    nFeatureId = featureId;
    cASSERT(pIndex);
    cASSERT(numIndices <= MAX_VERTS);
    // CopyVerts comes last, so no vertices are copied when the index arguments are bad. Refuse is
    // still needed for those cases, because the counts of an earlier feature would otherwise
    // remain.
    if (!pIndex || numIndices < 0 || numIndices > MAX_VERTS || !CopyVerts(numVerts, verts)) {
        Refuse();
        return;
    }
    for (int i = 0; i < numIndices; ++i) {
        cASSERT(pIndex[i] < numVerts);
        // With numVerts = 4, indices 0 to 3 pass. A single bad one drops the whole face, including
        // the vertices already copied.
        if (pIndex[i] >= numVerts) {
            Refuse();
            return;
        }
        nIndices[i] = pIndex[i];
    }
    nCount = numIndices;
}

void eCollisionSupport::SetCircle(const mMatrix4& frame, float radius, int featureId) {
    nType = TYPE_CIRCLE;
    mCircle = frame;
    fRadius = radius;
    nFeatureId = featureId;
}

void eCollisionSupport::Transform(const mMatrix4& matrix) {
    if (nType == TYPE_CIRCLE) return;
    for (int i = 0; i < nVerts; ++i) {
        // Copied first, so the transform does not read the vector it is writing.
        const mVector3 v = vVerts[i];
        vVerts[i].Transform(v, matrix);
    }
}
