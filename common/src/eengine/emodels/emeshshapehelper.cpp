/*
 * Draws a physics mesh as coloured triangles, one group at a time. Draw walks the groups once, or
 * twice when surfaces are given, so that opaque surfaces come before triggers and translucent
 * ones. GroupColour decides the colour and whether the group belongs to the current pass, and
 * DrawGroup then builds and draws its triangles.
 */
#include "eengine/emodels/emeshshapehelper.h"

#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/erender/eprimbuilder_pc.h"

void eMeshShapeHelper::Draw() const {
    if (!m_pMesh) return;
    const int passes = m_pSurfaces ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int g = 0; g < m_pMesh->GetNumGroups(); ++g) {
            mColor colour;
            if (GroupColour(pass, m_pMesh->GetGroup(uint32_t(g))->nSurface, colour)) DrawGroup(g, colour);
        }
    }
}

bool eMeshShapeHelper::GroupColour(int pass, uint32_t surfaceIndex, mColor& colour) const {
    colour = mColor(m_nColour);
    if (!m_pSurfaces || surfaceIndex >= uint32_t(m_nSurfaces)) return true;
    const eSurface* surface = m_pSurfaces[surfaceIndex].Get();
    if (!surface || !IsSurfaceShown(surface)) return false;
    uint32_t packed = surface->GetColor().GetPacked();
    // The shift binds before the OR, so only the top byte, the alpha, is replaced and the surface
    // keeps its own red, green and blue bits.
    if (surface->IsTrigger()) packed = (packed & 0x00FFFFFFu) | TRIGGER_ALPHA << 24;
    colour = mColor(packed);
    const int surfacePass = surface->IsTrigger() || (packed >> 24) != 0xFFu ? 1 : 0;
    return pass == surfacePass;
}

void eMeshShapeHelper::DrawGroup(int g, mColor colour) const {
    const eMeshShape::Group& group = *m_pMesh->GetGroup(uint32_t(g));
    // Only the masked bits are the triangle count; the raw field could run the loop past the end
    // of the group.
    const int count = group.nCount & eMeshShape::GROUP_COUNT_MASK;
    ePrimBuilder builder;
    if (count == 0 || !builder.BeginTriangles(count)) return;
    const mVector3 light = GetLocalLight();
    for (int t = group.nFirst; t < group.nFirst + count; ++t) {
        mVector3 corners[3];
        m_pMesh->GetTriangleVertices(t, corners);
        const mColor shaded =
            IsShaded() ? Shade(m_pMesh->GetPlane(m_pMesh->GetTriangle(t).nPlane).GetNormal(), light, colour)
                       : colour;
        for (const mVector3& corner : corners) builder.AddVertex(corner, shaded, mVector2(0.0f, 0.0f));
    }
    builder.End();
    builder.Draw();
}
