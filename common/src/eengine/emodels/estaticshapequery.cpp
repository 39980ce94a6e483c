/*
 * Passes collision queries on to a shape and turns a null shape into a plain miss, so callers need
 * not check for one. Each query returns the shape's own answer, and on a null shape the output
 * arguments and the collector are left untouched.
 */
#include "eengine/emodels/estaticshapequery.h"

#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

bool eStaticShapeQuery::RayTest(const eShape* shape, const eCollisionInfo& info, const mSegment& segment,
                                mVector3& point, mVector3& normal, float& distance) {
    return shape && shape->RayTest(segment, info, point, normal, distance);
}

bool eStaticShapeQuery::SweepTest(const eShape* shape, const eCollisionInfo& info, const mSegment& segment,
                                  float radius, mVector3& point, mVector3& normal, float& distance) {
    // The swept sphere is built at the segment's start, so the caller gives only a path and a
    // radius.
    return shape &&
           shape->SweepTest(mSphere(segment.m_start, radius), segment, info, point, normal, distance);
}

bool eStaticShapeQuery::SweepTriangles(const eShape* shape, const eCollisionInfo& info, int count,
                                       const mSphere* spheres, const mSegment* sweeps,
                                       eContactCollector& collector) {
    // Spheres and sweeps are passed as parallel arrays sharing one count.
    return shape && shape->SweepSpheres(count, spheres, sweeps, info, collector);
}

bool eStaticShapeQuery::CollideTriangles(const eShape* shape, const eCollisionInfo& info, int count,
                                         const mSphere* spheres, eContactCollector& collector) {
    return shape && shape->EmbedSpheres(count, spheres, info, collector);
}
