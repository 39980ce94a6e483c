#pragma once
// A moving body of fluid: a dynamic geom whose fluid BSP tree, in the geom's own frame, is wet.
// TODO(models): the dynamic fluid geom (type 601) comes with the models; until then no geom is one.

class eGeom;
class mVector3;

class eDynamicFluid {
public:
    // The geom as a dynamic fluid; null when it is none.
    static const eDynamicFluid* FromGeom(const eGeom* geom);
    // True when the world point, carried into the geom's local frame, lies in its fluid tree.
    bool IsPointInFluid(const mVector3& point) const;
};
