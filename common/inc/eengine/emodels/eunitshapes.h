#pragma once
// The unit tessellations the debug helpers scale into their shapes, built once on first use, each as
// a list of triangles (three corners each):
//   sphere      180 triangles of the unit sphere (10 slices, 10 stacks);
//   hemisphere  112 triangles of its z >= 0 half, the equator in z = 0 (16 slices, 4 stacks);
//   tube        32 triangles of the open unit cylinder from z = -1 to z = 1 (16 slices);
//   cylinder    64 triangles: the tube and its two end discs.

#include "mmath/mvector3.h"

class eUnitShapes {
public:
    static constexpr int SPHERE_TRIANGLES = 180;
    static constexpr int HEMISPHERE_TRIANGLES = 112;
    static constexpr int TUBE_TRIANGLES = 32;
    static constexpr int CYLINDER_TRIANGLES = 64;

    eUnitShapes() = delete;

    static const mVector3* GetSphere();
    static const mVector3* GetHemisphere();
    static const mVector3* GetTube();
    static const mVector3* GetCylinder();
};
