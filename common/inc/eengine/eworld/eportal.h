#pragma once
// A rectangular opening shared by two rooms. The portal walk looks through the active ones that face
// the eye, narrowing the frustum to what the opening shows; geoms and volumes spread through them
// whether active or not; collision queries pass through them.
//
// Type "ePortal", "Portal", id 542, folder "Portals", extension "prt", flags 3. Its record is a
// version-1 block: the cObject part, the four corners, the plane, the frame (twelve floats, the
// position row first), the width and the height. The rooms on its two sides are not stored: each
// room attaches itself when it enters the world and detaches when it leaves.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"
#include "mmath/mvector3.h"
#include "mmath/mvolume.h"

class eRoom;
class mBox;
class mFrustum;
class mSegment;
class mSphere;

// The largest polygon the clip of the four corners by the frustum's four sides may produce.
constexpr int EPORTAL_CLIP_MAXVERTS = 8;

class ePortal : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Portals";
    static constexpr const char* TYPE_EXTENSION = "prt";
    static constexpr uint32_t TYPE_FLAGS = 3;
    // The out count of a clip that would have needed more than EPORTAL_CLIP_MAXVERTS vertices.
    static constexpr int CLIP_OVERFLOW = -1;

    // The record of ePortal.
    static cType* Type();

    // Corners and plane at the origin, the identity frame, no extent, no rooms, active.
    explicit ePortal(cBase* owner = nullptr);
    // Asserts "hConnectedRoom[0] == NULL" and "hConnectedRoom[1] == NULL": rooms detach first.
    ~ePortal() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; a failed read keeps the portal as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the geometry, the connected rooms and the active flag.
    void CopyFrom(const cBase* source) override;

    void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }
    // On the front side (distance 0 or more) when not flipped, strictly behind when flipped.
    bool IsInFront(const mVector3& point, bool flipped) const;
    // The room on the other side from a room on the given side: the back room (slot 1) when not
    // flipped, the front room (slot 0) when flipped.
    const cHandleT<eRoom>& GetRoom(bool flipped) const { return m_hConnectedRoom[flipped ? 0 : 1]; }
    // Fills the side's slot (1 for the back side) when it is empty; otherwise reports "Attempting
    // to connect room [%s] to portal [%s] but portal is already connected to room [%s]." and keeps
    // the room there.
    void AttachRoom(const cHandleT<eRoom>& room, bool backSide);
    // Empties the side's slot when it holds the room; otherwise reports "Attempting to disconnect
    // room [%s] from portal [%s] but room was not previously connected." and changes nothing.
    void DetachRoom(const cHandleT<eRoom>& room, bool backSide);

    // The frustum narrowed to the part of the opening the eye sees through it (near and far kept):
    // false when the opening lies outside the frustum's sides or is seen edge-on. An opening whose
    // clip would overflow the vertex buffers gives the frustum unnarrowed.
    bool ClipFrustum(const mVector3& eye, const mFrustum& frustum, bool flipped, mFrustum& out) const;
    // One plane of that clip: the vertices strictly in front, those on the plane when any vertex is
    // in front, and the crossings of edges whose ends lie strictly on opposite sides. True when more
    // than 2 remain. A polygon that would need more than EPORTAL_CLIP_MAXVERTS asserts
    // "nOut <= EPORTAL_CLIP_MAXVERTS", writes nothing past the buffer and gives CLIP_OVERFLOW as its
    // count.
    static bool ClipPolygon(const mPlane& plane, const mVector3* in, int count, mVector3* out, int& outCount);
    // True when the sphere reaches the opening's rectangle, tested axis by axis in the portal's frame.
    bool TouchesSphere(const mSphere& sphere) const;
    // True when the box of the four corners overlaps the box (touching counts).
    bool OverlapsBox(const mBox& box) const;
    // The collision queries' portal tests: PARTIAL when the volume may pass the opening, else NONE.
    // The segment with a radius (0 for rays) counts when the part of it within the radius of the
    // portal's plane reaches the opening grown by the radius.
    mVolume TestSegment(const mSegment& segment, float radius) const;
    mVolume TestSphere(const mSphere& sphere) const {
        return TouchesSphere(sphere) ? mVolume::PARTIAL : mVolume::NONE;
    }
    mVolume TestBox(const mBox& box) const { return OverlapsBox(box) ? mVolume::PARTIAL : mVolume::NONE; }
    // The corners grown by the margin in the portal's frame, in corner order (physics tests shapes
    // against the grown opening: eWorldShapeQuery).
    void GetGrownCorners(float margin, mVector3* corners) const;

    const mVector3& GetCorner(int i) const { return m_corners[i & 3]; }
    const mPlane& GetPlane() const { return m_plane; }
    const mMatrix4& GetFrame() const { return m_frame; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }
    // For tools and tests: the opening from corner 0 along the frame's x (width) and z (height)
    // rows, with the plane through it facing along the frame's y row (the front room's side).
    void SetGeometry(const mMatrix4& frame, float width, float height);

private:
    mVector3 m_corners[4];
    mPlane m_plane;
    mMatrix4 m_frame;
    float m_fHeight = 0.0f;
    float m_fWidth = 0.0f;
    cHandleT<eRoom> m_hConnectedRoom[2];
    bool m_bActive = true;
};

// The group of ePortal: id 543, "PortalGroup".
cGROUP_CLASS(ePortalGroup, ePortal, 543);
