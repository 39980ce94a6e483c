#pragma once
// What lies along a line in a world: a thin ray, or a sphere moved from one point to another
// (plainly, or moving and sliding along what it touches). The caller sets the collision mask, up to
// four geoms to look through (each with everything attached below it; dynamic models only) and the
// option bytes, casts, and reads m_result: a cast writes it only when it hits (a swept sphere cast
// also always sets vPoint, to where the sphere came to rest). A plain value, main thread only.

#include <cstdint>

#include "eengine/emodels/eraycastresult.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

class eGeom;
class eRoom;
class eWorld;

class eRayCast {
public:
    static constexpr int MAX_IGNORED_GEOMS = 4;

    // The common part: the mask, nothing ignored, triggers skipped, the result at its defaults.
    explicit eRayCast(uint32_t collisionMask);
    // The ray form from the from point towards the to point.
    eRayCast(const mVector3& from, const mVector3& to, uint32_t collisionMask, bool stopAtFirstHit);
    // The ray form with a zero-length segment (a cast of it misses) until SetSegment.
    eRayCast(uint32_t collisionMask, bool stopAtFirstHit);

    // The sphere form: the sphere of the radius moved from start to end, swept (moving and sliding)
    // or not.
    void Init(const mVector3& start, const mVector3& end, float radius, uint32_t collisionMask, bool swept);
    // The ray form's segment from two points.
    void SetSegment(const mVector3& from, const mVector3& to) { m_segment = mSegment(from, to); }

    // Appends a geom to look through; a fifth reports "SweptTest: Too many ignored geoms!" and is
    // not added.
    void AddIgnoredGeom(eGeom* geom);
    // Sets m_bSkipTriggers (0 lets the cast hit trigger surfaces).
    void SetQueryFlag(uint8_t skipTriggers) { m_bSkipTriggers = skipTriggers; }

    // The nearest hit of the segment (the first with stop-at-first-hit); false, nothing changed,
    // for a segment of length 0.
    bool RayCast(eWorld* world, eRoom* startRoom);
    // The sphere form's cast; false, nothing changed, for a length or a radius of 0. A null world
    // asserts "pWorld != NULL".
    bool SphereCast(eWorld* world, eRoom* startRoom);

    const mSegment& GetSegment() const { return m_segment; }
    const mSegment& GetSweep() const { return m_sweep; }
    int GetNumIgnoredGeoms() const { return m_nIgnoredGeoms; }

    uint32_t m_nCollisionMask;
    uint8_t m_bSkipTriggers = 1;
    uint8_t m_bSkipStaticModels = 0;
    uint8_t m_bSkipDynamicModels = 0;
    uint8_t m_bSkipHeightmaps = 0;
    eRayCastResult m_result;

private:
    // The iterator flags of the option bytes.
    uint32_t GetFlags(bool stopAtFirstHit) const;
    bool PlainSphereCast(eWorld* world, eRoom* startRoom);
    bool SweptSphereCast(eWorld* world, eRoom* startRoom);
    template <class TIterator>
    void AddIgnores(TIterator& iterator) const;

    int32_t m_nIgnoredGeoms = 0;
    eGeom* m_pIgnoredGeoms[MAX_IGNORED_GEOMS] = {};
    // The ray form.
    mSegment m_segment;
    uint8_t m_bStopAtFirstHit = 0;
    // The sphere form.
    int32_t m_bSwept = 0;
    mVector3 m_start = mVector3(0.0f, 0.0f, 0.0f);
    mVector3 m_end = mVector3(0.0f, 0.0f, 0.0f);
    float m_fRadius = 0.0f;
    mSphere m_sphere;
    mSegment m_sweep;
};
