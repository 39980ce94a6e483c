#pragma once
// The collision operations of the static geoms that collide through one shape (static models
// through their mesh's collision object, heightmaps through their template's shape): the query, in
// the geom's frame already, is handed to the shape with the collision info. A missing shape hits
// nothing.

class eContactCollector;
class eShape;
class mSegment;
class mSphere;
class mVector3;
struct eCollisionInfo;

class eStaticShapeQuery {
public:
    static bool RayTest(const eShape* shape, const eCollisionInfo& info, const mSegment& segment,
                        mVector3& point, mVector3& normal, float& distance);
    // The sphere of the radius moving from the segment's start along it.
    static bool SweepTest(const eShape* shape, const eCollisionInfo& info, const mSegment& segment,
                          float radius, mVector3& point, mVector3& normal, float& distance);
    static bool SweepTriangles(const eShape* shape, const eCollisionInfo& info, int count,
                               const mSphere* spheres, const mSegment* sweeps, eContactCollector& collector);
    static bool CollideTriangles(const eShape* shape, const eCollisionInfo& info, int count,
                                 const mSphere* spheres, eContactCollector& collector);
};
