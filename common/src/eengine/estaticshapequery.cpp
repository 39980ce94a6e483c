/*
 * Tests a ray or a swept sphere against one static shape of a geom and reports a hit to the
 * contact collector. Both queries move the segment into the geom's local space, let the shape do
 * the test and hand its result to File, which adds the geom, its owner and its surface.
 */
#include "eengine/estaticshapequery.h"

#include "eengine/ecollisioninfo.h"
#include "eengine/econtactcollector.h"
#include "eengine/egeom.h"
#include "eengine/eshape.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

namespace {

mSegment ToLocal(const mSegment& segment, const mMatrix4& localToWorld) {
    mVector3 start, end;
    start.InverseTransform(segment.m_start, localToWorld);
    end.InverseTransform(segment.m_end, localToWorld);
    return mSegment(start, end);
}

void File(eGeom& geom, const eCollisionInfo& info, const mVector3& point, const mVector3& normal,
          float distance, eContactCollector& result) {
    result.AddContact(eContactCollector::CT_NORMAL, point, normal, distance, &geom, info.nSubIndex,
                      geom.GetOwner(), geom.GetSurface(info.nSurface), false);
}

}  // namespace

bool eStaticShapeQuery::RayTest(eGeom& geom, const eShape* shape, const eCollisionInfo& info,
                                const mSegment& ray, eContactCollector& result) {
    // Without a shape the query is a miss; the collector is touched after the shape has reported a
    // hit, not before.
    if (!shape) return false;
    mVector3 point, normal;
    float distance;
    if (!shape->RayTest(ToLocal(ray, geom.GetLocalToWorld()), info, point, normal, distance)) return false;
    File(geom, info, point, normal, distance, result);
    return true;
}

bool eStaticShapeQuery::SweepTest(eGeom& geom, const eShape* shape, const eCollisionInfo& info,
                                  const mSphere& sphere, const mSegment& sweep, eContactCollector& result) {
    if (!shape) return false;
    const mSegment local = ToLocal(sweep, geom.GetLocalToWorld());
    // The moving sphere starts at the local start of the sweep, so of the sphere passed in just
    // the radius counts.
    const mSphere moving(local.m_start, sphere.GetRadius());
    mVector3 point, normal;
    float distance;
    if (!shape->SweepTest(moving, local, info, point, normal, distance)) return false;
    File(geom, info, point, normal, distance, result);
    return true;
}
