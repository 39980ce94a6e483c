#pragma once
// A mesh-shape helper: the triangles of a mesh shape, group by group. Given the surface list that
// the groups' surface indices name, it draws in two passes: a group naming a surface is drawn only
// when IsSurfaceShown accepts it (then in the surface's debug colour: in the first pass when opaque
// and no trigger, else in the second, triggers at alpha 0x80); a group naming none is drawn in the
// helper colour in every pass. Shading uses each triangle's stored plane normal. The mesh and the
// list are not owned and must outlive the frame's DrawAll.

#include "ccore/chandle.h"
#include "eengine/emodels/egeomhelper.h"

class eMeshShape;
class eSurface;

class eMeshShapeHelper : public eGeomHelper {
public:
    static constexpr uint32_t TRIGGER_ALPHA = 0x80;

    eMeshShapeHelper() = default;
    eMeshShapeHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags, const eMeshShape* mesh,
                     const cHandleT<eSurface>* surfaces = nullptr, int surfaceCount = 0)
        : eGeomHelper(transform, colour, flags),
          m_pMesh(mesh),
          m_pSurfaces(surfaces),
          m_nSurfaces(surfaceCount) {}

    eGeomHelper* Clone() const override { return new eMeshShapeHelper(*this); }
    // Nothing without a mesh.
    void Draw() const override;

    const eMeshShape* m_pMesh = nullptr;
    const cHandleT<eSurface>* m_pSurfaces = nullptr;
    int m_nSurfaces = 0;

private:
    // The group's colour in the pass; false when it is not drawn in it.
    bool GroupColour(int pass, uint32_t surfaceIndex, mColor& colour) const;
    void DrawGroup(int group, mColor colour) const;
};
