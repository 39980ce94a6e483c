#pragma once
// A ribbon that follows a moving geom. Every update records where the geom is (one point, or two
// edge points across its Z axis) into a short history, newest first; the drawing runs a cubic
// B-spline through the history and emits one strip that fades towards the tail and, in mode 0,
// faces the camera. The trail shrinks from its tail while the geom rests. Nothing of the history is
// stored. Primary thread only.
//
// Type "eGeomTrail", "Geom Trail", id 52, made with 16-byte alignment. Its record is a version-1
// block (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/ctime.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mvector3.h"

class eGeomTrailTemplate;
class ePrimBuilder;

class eGeomTrail : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Edges within this on every axis count as the place of the last update.
    static constexpr float REST_TOLERANCE = 0.00001f;

    // One recorded place: the two edges, equal in mode 0.
    struct Point {
        mVector3 m_edgeA = mVector3::Zero();
        mVector3 m_edgeB = mVector3::Zero();
    };

    static cType* Type();

    explicit eGeomTrail(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    ~eGeomTrail() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Age and update count 0, the history sized to segments + 1 (emptied without a template), the
    // point count held within the segments, the bin mask from the material.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy, the counts, the history and the age.
    void CopyFrom(const cBase* source) override;

    // Records the geom's place after dt (profiler scope "GeomTrail_Update"); nothing for 0 ticks.
    void Update(cTime dt);
    // The same for a step in seconds, rounded to ticks.
    void Update(float timeStep) override;
    // One draw entry per pass stamp, unless ribbons are off, a redraw pass asks, or there is no
    // template or ribbon material.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The strip through the history, drawn through the entry's material; nothing below two points.
    void Draw(const eDrawInfo& entry) override;
    // The strip into the builder; false below two points or when it cannot begin.
    bool BuildStrip(ePrimBuilder& builder, const eDrawInfo& entry);

    // Vertices of the strip of count points with D subdivisions.
    static int32_t GetStripVertexCount(int32_t count, int32_t subdivisions) {
        return (2 * count + 2) * subdivisions + 2;
    }
    // The alpha of the first pair before the fade's steps: the fade-in and the shrinking factor.
    float GetStartAlpha() const;

    int32_t GetPointCount() const { return m_nPointCount; }
    int32_t GetUpdateCount() const { return m_nUpdateCount; }
    cTime GetAge() const { return m_age; }
    const cArray<Point>& GetHistory() const { return m_history; }
    const eGeomTrailTemplate* GetSettings() const;

private:
    struct Record;
    struct StripState;
    // The bounding radius of the live edges about the position.
    void UpdateBounds(const mVector3& position, bool widened);
    // The sample of the edge A (or B) spline with the weights of its t.
    void Sample(int segment, const float weights[4], bool edgeB, mVector3& out) const;
    void EmitPair(ePrimBuilder& builder, StripState& state, const mVector3& a, const mVector3& b,
                  bool transparent) const;

    int32_t m_nPointCount = 0;
    int32_t m_nUpdateCount = 0;
    cArray<Point> m_history;
    cTime m_age;
};
