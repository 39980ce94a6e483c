/*
 * Casts a ray or a moving sphere through the world and leaves the contact in m_result. RayCast
 * follows m_segment, given to a constructor, while SphereCast follows m_sweep and needs Init
 * first. SphereCast then either lets an iterator test the sphere directly or gathers nearby geoms
 * into bins and hands them to a collision handler. Ignored geoms have to be added before the cast,
 * because the iterators receive them just before iterating.
 */
#include "eengine/emodels/eraycast.h"

#include "ccore/cassert.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/emodels/ecollisioniterator.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esweptspherecollisionhandler.h"
#include "eengine/ephysics/etrianglecontact.h"

namespace {

// The handler's report: the first contact of each list overwrites the result.
void CopyFirstContact(eContactCollector*, void* userData, const eTriangleContact* contacts, int count) {
    if (count <= 0 || !contacts) return;
    // userData has to point to an eRayCastResult, as passed by SweptSphereCast.
    eRayCastResult& result = *static_cast<eRayCastResult*>(userData);
    const eTriangleContact& contact = contacts[0];
    result.vPoint = contact.vPoint;
    result.vNormal = contact.vNormal;
    result.fDistance = contact.fDistance;
    result.pGeom = contact.pGeom;
    result.nSubIndex = contact.nSubIndex;
    result.hSurface = contact.pSurface;
    result.nTriangle = 0;
}

}  // namespace

eRayCast::eRayCast(uint32_t collisionMask) : m_nCollisionMask(collisionMask) {}

eRayCast::eRayCast(const mVector3& from, const mVector3& to, uint32_t collisionMask, bool stopAtFirstHit)
    : m_nCollisionMask(collisionMask), m_segment(from, to), m_bStopAtFirstHit(stopAtFirstHit ? 1 : 0) {}

eRayCast::eRayCast(uint32_t collisionMask, bool stopAtFirstHit)
    : m_nCollisionMask(collisionMask), m_bStopAtFirstHit(stopAtFirstHit ? 1 : 0) {}

// Sets what SphereCast uses; m_segment, the skip flags and the ignore list are left alone, so
// geoms ignored for an earlier cast stay ignored.
void eRayCast::Init(const mVector3& start, const mVector3& end, float radius, uint32_t collisionMask,
                    bool swept) {
    m_nCollisionMask = collisionMask;
    m_bSwept = swept ? 1 : 0;
    m_start = start;
    m_end = end;
    m_fRadius = radius;
    m_sphere = mSphere(start, radius);
    m_sweep = mSegment(start, end);
}

void eRayCast::AddIgnoredGeom(eGeom* geom) {
    // A geom past the limit is reported and dropped, so a cast can still hit it.
    if (m_nIgnoredGeoms >= MAX_IGNORED_GEOMS) {
        cREPORT("SweptTest: Too many ignored geoms!");
        return;
    }
    m_pIgnoredGeoms[m_nIgnoredGeoms++] = geom;
}

// The stop flag is a parameter because the sphere casts pass false, whatever m_bStopAtFirstHit
// holds.
uint32_t eRayCast::GetFlags(bool stopAtFirstHit) const {
    using eFlags = eCastRayIterator;
    return (m_bSkipTriggers ? eFlags::CIF_SKIPTRIGGERS : 0) |
           (m_bSkipStaticModels ? eFlags::CIF_SKIPSTATIC : 0) |
           (m_bSkipDynamicModels ? eFlags::CIF_SKIPDYNAMIC : 0) |
           (m_bSkipHeightmaps ? eFlags::CIF_SKIPHEIGHTMAPS : 0) |
           (stopAtFirstHit ? eFlags::CIF_STOPATFIRSTHIT : 0);
}

template <class TIterator>
void eRayCast::AddIgnores(TIterator& iterator) const {
    for (int i = 0; i < m_nIgnoredGeoms; ++i) iterator.GetIgnore().Add(m_pIgnoredGeoms[i], true, -1);
}

bool eRayCast::RayCast(eWorld* world, eRoom* startRoom) {
    // A segment of zero length has no direction; the cast reports no hit and m_result is
    // untouched.
    if (m_segment.m_fLength == 0.0f) return false;
    static cProfileGroup s_profile("RayCast");
    cProfileScope scope(&s_profile);
    eCastRayIterator iterator(world, startRoom, m_nCollisionMask, GetFlags(m_bStopAtFirstHit != 0), nullptr);
    iterator.SetQuery(eCastRayQuery{m_segment});
    iterator.SetResult(&m_result);
    AddIgnores(iterator);
    iterator.Iterate();
    return iterator.HasHit();
}

bool eRayCast::SphereCast(eWorld* world, eRoom* startRoom) {
    // A zero radius is no hit either; it does not turn into a ray cast.
    if (m_sweep.m_fLength == 0.0f || m_fRadius == 0.0f) return false;
    static cProfileGroup s_profile("SphereCast");
    cProfileScope scope(&s_profile);
    cASSERTEXPR(world != nullptr, "pWorld != NULL", nullptr);
    if (!world) return false;
    return m_bSwept ? SweptSphereCast(world, startRoom) : PlainSphereCast(world, startRoom);
}

bool eRayCast::PlainSphereCast(eWorld* world, eRoom* startRoom) {
    eCastSphereIterator iterator(world, startRoom, m_nCollisionMask, GetFlags(false), nullptr);
    iterator.SetQuery(eCastSphereQuery{eCastRayQuery{m_sweep}, m_fRadius});
    iterator.SetResult(&m_result);
    AddIgnores(iterator);
    iterator.Iterate();
    return iterator.HasHit();
}

bool eRayCast::SweptSphereCast(eWorld* world, eRoom* startRoom) {
    eCollisionBins bins;
    eCullSphereIterator iterator(world, startRoom, m_nCollisionMask, GetFlags(false), &bins);
    // The sphere around the start covers the whole sweep: radius 0.5 and length 10 give 10.5, the
    // distance from the start to the far side of the sphere at its end.
    iterator.SetQuery(eCullSphereQuery{mSphere(m_sweep.m_start, m_fRadius + m_sweep.m_fLength)});
    AddIgnores(iterator);
    iterator.Iterate();
    eSweptSphereCollisionHandler handler;
    handler.SetSphere(m_sphere);
    handler.Init(eCollisionHandler::CHF_ITERATIVE, &bins, m_sweep, &CopyFirstContact, &m_result);
    const bool hit = handler.Process();
    // Replaces the contact point copied by the callback with the position the handler reports, and
    // does so without a hit as well.
    m_result.vPoint = handler.GetPosition();
    return hit;
}
