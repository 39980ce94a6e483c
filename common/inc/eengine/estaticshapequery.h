#pragma once
// The collision operations of the static geoms that collide through one shape (static models
// through their mesh's collision object, heightmaps through their template's shape): the query is
// brought into the geom's frame, handed to the shape with the collision info, and a hit is filed
// in the collector, labelled with the geom, its owner and the surface of the info's piece.

class eContactCollector;
class eGeom;
class eShape;
class mSegment;
class mSphere;
struct eCollisionInfo;

class eStaticShapeQuery {
public:
    // The shape's RayTest on the ray in the geom's frame; the hit as CT_NORMAL.
    static bool RayTest(eGeom& geom, const eShape* shape, const eCollisionInfo& info, const mSegment& ray,
                        eContactCollector& result);
    // The shape's SweepTest of the sphere along the sweep in the geom's frame; the hit as CT_NORMAL.
    static bool SweepTest(eGeom& geom, const eShape* shape, const eCollisionInfo& info, const mSphere& sphere,
                          const mSegment& sweep, eContactCollector& result);
};
