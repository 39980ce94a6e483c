#pragma once
// A camera-facing ribbon bent along a cubic B-spline from its geom to a target frame: it leaves
// along the geom's forward (Y) axis and arrives along the target's. The two inner control points
// wobble towards new random offsets every jiggle interval, every drawn sample gets fresh noise,
// one end may taper, and with collision on the curve stops at its first hit in the world. It is
// drawn only once it has a target and has been updated since. Primary thread only.
//
// Type "eGeomCurve", "Geom Curve", id 468, made with 16-byte alignment. Its record is a version-1
// block (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eGeomCurveTemplate;
class ePrimBuilder;
class eSurface;

class eGeomCurve : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int32_t CONTROL_POINTS = 4;
    static constexpr int32_t MAX_IGNORED = 4;
    // The drawn samples are built on the stack.
    static constexpr int32_t MAX_SAMPLES = 2048;

    static cType* Type();

    explicit eGeomCurve(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The bin mask from the template's material; nothing else is reset.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy and every member.
    void CopyFrom(const cBase* source) override;

    // Rebuilds the control points, moves the wobble and runs the collision test (profiler scope
    // "GeomCurve_Update"); a step of 0 ticks is processed like any other.
    void Update(cTime dt);
    // The same for a step in seconds, rounded to ticks.
    void Update(float timeStep) override;
    // One draw entry per pass stamp once visible, unless ribbons are off, the geom is transparent,
    // a redraw pass asks, or there is no template or ribbon material.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The strip along the curve (to the hit with collision), drawn through the entry's material.
    void Draw(const eDrawInfo& entry) override;
    // The strip into the builder; false when it cannot begin.
    bool BuildStrip(ePrimBuilder& builder, const eDrawInfo& entry);

    // The curve ends at the frame, arriving along its second row.
    void SetTarget(const mMatrix4& frame);
    // Clears the target and hides the curve until a target is set and it is updated.
    void ClearTarget();
    // The collision test's settings: at least one sample a segment, at most MAX_IGNORED geoms
    // (more are reported and cut); a null list with a count asserts and copies nothing.
    void SetCollision(bool collide, int32_t samples, int32_t ignoreCount, eGeom* const* ignoreList,
                      uint32_t collisionMask);

    // The drawn control points: the wobble added, and the hit's end with a hit.
    void GetDrawnControlPoints(mVector3 out[CONTROL_POINTS]) const;
    const mVector3* GetControlPoints() const { return m_controlPoints; }
    const mVector3* GetJiggleOffsets() const { return m_jiggleOffsets; }
    bool IsVisible() const { return m_bVisible; }
    bool HasHit() const { return m_bHit; }
    const mMatrix4& GetHitFrame() const { return m_hitFrame; }
    eGeom* GetHitGeom() const { return m_pHitGeom; }
    eSurface* GetHitSurface() const;
    int32_t GetCollisionSamples() const { return m_nCollisionSamples; }
    int32_t GetIgnoreCount() const { return m_nIgnoreCount; }
    const eGeomCurveTemplate* GetSettings() const;

private:
    struct Record;
    // The jiggle's new targets when its interval has passed, then one glide step.
    void UpdateJiggle(const eGeomCurveTemplate& settings, cTime dt);
    // Rays from sample to sample along the wobbling spline; the first hit ends the curve.
    void TestCollision();
    // One ray of the collision test; true on a hit, which fills the hit members.
    bool CastRay(const mVector3& from, const mVector3& to);
    // The N = 5 x D + 1 drawn samples with noise; N.
    int32_t BuildSamples(const eGeomCurveTemplate& settings, mVector3* samples) const;

    mMatrix4 m_targetFrame;
    mVector3 m_controlPoints[CONTROL_POINTS];
    cTime m_jiggleClock;
    mVector3 m_jiggleOffsets[2];
    mVector3 m_jiggleSteps[2];
    bool m_bCollide = false;
    int32_t m_nCollisionSamples = 1;
    bool m_bHit = false;
    mMatrix4 m_hitFrame;
    eGeom* m_pHitGeom = nullptr;
    cHandleT<eSurface> m_hHitSurface;
    bool m_bTargetSet = false;
    bool m_bVisible = false;
    uint32_t m_nCollisionMask = 0xFFFFFFFFu;
    int32_t m_nIgnoreCount = 0;
    eGeom* m_pIgnoreList[MAX_IGNORED] = {};
};
