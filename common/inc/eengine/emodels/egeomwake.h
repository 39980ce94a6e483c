#pragma once
// A flat ribbon laid on the surface below a moving geom. Every update casts a short ray down from
// the geom, records the surface point and its normal as the head of the active track, shifts the
// older points back and widens them; a lost contact or a jump ends the track, which then shrinks by
// one point per update while the next contact starts another. Each track is drawn as one strip
// across the geom's path, transparent at both ends. Nothing of the tracks is stored. Primary thread
// only.
//
// Type "eGeomWake", "Geom Wake", id 599, made with 16-byte alignment. Its record is a version-1
// block (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/ctime.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eGeomWakeTemplate;
class ePrimBuilder;

class eGeomWake : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // A head further than this from the last one ends the track.
    static constexpr float MAX_STEP = 4.0f;
    // Points sit this far above the surface.
    static constexpr float SURFACE_LIFT = 0.02f;
    // A new track's head coordinate.
    static constexpr float START_U = -4.0f;

    // One point of a track: the frame on the surface (third row its normal), the texture
    // coordinate along the track and the width across it.
    struct Point {
        mMatrix4 m_frame = mMatrix4::Identity();
        float m_fU = 0.0f;
        float m_fWidth = 0.0f;
    };

    static cType* Type();

    explicit eGeomWake(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    ~eGeomWake() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Track count tracks of points per track + 1 points, none live (none without a template); the
    // bin mask from the material. The active track, last position and first update stay.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy, the active track, the tracks, the last position and the flag.
    void CopyFrom(const cBase* source) override;

    // Lays the active track after dt; nothing for 0 ticks or outside a world.
    void Update(cTime dt);
    // The same for a step in seconds, rounded to ticks.
    void Update(float timeStep) override;
    // One draw entry per pass stamp, unless ribbons are off, a redraw pass asks, or there is no
    // template or ribbon material.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // One strip per track of two or more points, for entries of the base pass only.
    void Draw(const eDrawInfo& entry) override;

    int32_t GetTrackCount() const { return m_counts.GetSize(); }
    int32_t GetActiveTrack() const { return m_nActiveTrack; }
    // The live points of the track, newest first.
    int32_t GetPointCount(int32_t track) const;
    const Point& GetPoint(int32_t track, int32_t index) const;
    const eGeomWakeTemplate* GetSettings() const;

private:
    struct Record;
    // The track's first point; its points follow.
    Point* TrackPoints(int32_t track);
    // Shifts the active track and lays the head at frame, with moved distance and dt.
    void Advance(const eGeomWakeTemplate& settings, const mMatrix4& head, float moved, cTime dt);
    // The frame on the surface below the point (H's axes at the point on a miss); true on a hit.
    bool FrameBelow(const eGeomWakeTemplate& settings, const mVector3& from, mMatrix4& frame);
    // The downward ray of the template from the point; the surface point and normal on a hit.
    bool CastDown(const eGeomWakeTemplate& settings, const mVector3& from, mVector3& point, mVector3& normal);
    void UpdateBounds(const eGeomWakeTemplate& settings, const mVector3& position);
    bool DrawTrack(ePrimBuilder& builder, const eGeomWakeTemplate& settings, int32_t track);

    int32_t m_nActiveTrack = -1;
    int32_t m_nTrackSize = 0;  // points per track + 1
    cArray<int32_t> m_counts;  // live points of each track
    cArray<Point> m_points;    // the tracks one after another
    mVector3 m_lastPosition = mVector3::Zero();
    bool m_bFirstUpdate = true;
};
