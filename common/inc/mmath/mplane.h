#pragma once
// Plane: the normal in x, y, z and d in the fourth lane of one vector. The signed
// distance of p is normal . p - d, positive on the side the normal points to.

#include "mmath/mvector3.h"
#include "mmath/mvolume.h"

class mMatrix4;

class mPlane {
public:
    // Normal (0, 0, 0), d = 0.
    mPlane() { m_v.Set(0.0f, 0.0f, 0.0f, 0.0f); }
    mPlane(const mVector3& normal, float d) { Set(normal, d); }
    mPlane(const mPlane&) = default;
    mPlane& operator=(const mPlane&) = default;

    // Sets the normal (x, y, z of normal) and d.
    void Set(const mVector3& normal, float d) { m_v.Set(normal.x, normal.y, normal.z, d); }
    // The normal in x, y, z; the fourth lane is d.
    const mVector3& GetNormal() const { return m_v; }
    // Sets the normal; d stays.
    void SetNormal(float nx, float ny, float nz) { m_v.Set(nx, ny, nz); }
    // d.
    float GetD() const { return m_v.w; }
    // Sets d; the normal stays.
    void SetD(float d) { m_v.w = d; }
    // Normal and d as one vector (d in w), for lane-wise code and reflections.
    const mVector3& GetVector() const { return m_v; }

    // Stored as the normal's three floats, then d.
    static constexpr uint32_t STREAM_MIN_BYTES = 16;
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);

    // The plane through a, b, c: normal = unit((b - a) x (c - b)), d = normal . a.
    void SetFromPoints(const mVector3& a, const mVector3& b, const mVector3& c);
    // normal . p - d.
    float GetDistance(const mVector3& p) const { return m_v.Dot(p) - m_v.w; }
    // NONE when p lies behind the plane (d > normal . p), else FULL: on the plane counts as inside.
    mVolume ClassifyPoint(const mVector3& p) const {
        return m_v.w > m_v.Dot(p) ? mVolume::NONE : mVolume::FULL;
    }
    // plane moved by m: the normal rotated, d grown by the new normal . m's position.
    void Transform(const mPlane& plane, const mMatrix4& m);
    // plane moved into m's local space: d less normal . m's position, the normal unrotated.
    void InverseTransform(const mPlane& plane, const mMatrix4& m);

private:
    mVector3 m_v;
};

static_assert(sizeof(mPlane) == 16, "normal and d in one register");
