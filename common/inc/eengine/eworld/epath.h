#pragma once
// A path: a named poly-line of points, each with a position, a roll (degrees) and its distance
// along the path. A parameter t names a place on it: the integer part the segment's first point,
// the fraction the way along that segment, from 0 at the first point to GetLastParam() at the
// last. Every query clamps t to [0, last] (NaN to 0) before indexing, so parameters from the
// network cannot reach past the points.
//
// Type "ePath", "Path", id 24, folder "Paths", extension "pth", made by id. Its record is a
// version-1 block (read 1 only): the cObject part, u32 point count and per point its position
// (three floats), roll and distance; then the length. A roll outside [-180, 180] reads as 0.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"
#include "mmath/mvector3.h"

class mMatrix4;
class cReadBlock;
class cWriteBlock;

struct alignas(16) ePathPoint {
    // Stored as position, roll and distance: five floats.
    static constexpr uint32_t STREAM_MIN_BYTES = 20;

    mVector3 m_position = mVector3::Zero();
    float m_fRoll = 0.0f;
    float m_fDistance = 0.0f;

    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};
static_assert(sizeof(ePathPoint) == 32, "32 bytes in memory");

// A request to move a parameter towards another at a speed over a time step.
struct ePathStep {
    cTime m_step;
    float m_fFrom = 0.0f;
    float m_fTo = 0.0f;
    float m_fSpeed = 0.0f;  // units per tick
    bool m_bNoReverse = false;
};

class ePath : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Paths";
    static constexpr const char* TYPE_EXTENSION = "pth";
    static constexpr float EPSILON = 0.00001f;

    static cType* Type();

    explicit ePath(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the points and the length.
    void CopyFrom(const cBase* source) override;

    int GetNumPoints() const { return points.GetSize(); }
    float GetLastParam() const { return static_cast<float>(GetNumPoints() - 1); }
    float GetLength() const { return m_fLength; }
    const ePathPoint& GetPoint(int index) const { return points[index]; }

    float GetDistanceAt(float t) const;
    void GetPositionAt(float t, mVector3& out) const;
    float GetRollAt(float t) const;
    // The rotation rows of a follower at t (the position row is left as it is).
    void GetTransformAt(float t, mMatrix4& out, bool reverse) const;
    // The parameter at the distance, searched from tStart forward or backward.
    float GetParamAtDistance(float distance, float tStart, bool forward) const;
    // The parameter of the path's point nearest the point; 0 for fewer than two points.
    float GetClosestParam(const mVector3& point) const;
    // The same in the x-y plane.
    float GetClosestParam2D(const mVector3& point) const;
    // The parameter moved from m_fFrom towards m_fTo by at most the step's ticks times the speed.
    float StepParam(const ePathStep& request) const;
    // The first parameter from tFrom towards tTo where the path leaves the sphere about the point.
    float FindParamInRange(float tFrom, float tTo, float radius, const mVector3& point) const;
    // The unit direction from point 0 to point 1 (zero for a zero-length segment) and the length.
    float GetSegmentDirection(int nPoint0, int nPoint1, mVector3* pDir) const;

    // Appends a copy of the last point moved the distance on along the path; its index.
    int ExtendPath(float distance);
    // Distances and length from the positions.
    void RecomputeLengths();
    // Appends a point (distances are not recomputed).
    void AddPoint(const mVector3& position, float roll);

private:
    struct Record;

    // t clamped to [0, last]; NaN gives 0.
    float Clamp(float t) const;
    float GetClosest(const mVector3& point, bool flat) const;

    cArray<ePathPoint> points;
    float m_fLength = 0.0f;
};

// The group of ePath: id 25, "PathGroup".
cGROUP_CLASS(ePathGroup, ePath, 25);
