#pragma once
// A trigger shape placed in the world: a sphere, a box or a one-way plane gate with a transform.
// The world keeps active volumes in the rooms their bounding sphere reaches (or in its own ring)
// and asks them, through an eVolumeQuery, which of them a move entered, stayed inside or left.
// Primary thread only.
//
// Type "eVolume", "Volume", id 56, made by id. Its record is a version-1 block (read 1 only) around
// the cBase part: the shape (32-bit), the radius, the size (three floats) and the transform (the
// position row, then the three rotation rows). Placement, flags, mask, filter and links are not
// stored.

#include <cstdint>

#include "ccore/cbase.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eRoom;
class eRoomVolumeLink;
class eVolumeQuery;
class eWorld;

class alignas(16) eVolume : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // m_nType.
    static constexpr int VOLUME_SPHERE = 0;
    static constexpr int VOLUME_BOX = 1;
    static constexpr int VOLUME_PLANE = 2;
    static constexpr int VOLUME_INVALID = 4;
    // m_nVolumeFlags: placed in the world.
    static constexpr uint32_t VF_ACTIVE = 0x01;

    static cType* Type();

    // A plane of width 1 and height 1 with the bounding radius sqrt(0.5); inactive, in no world.
    explicit eVolume(cBase* owner = nullptr);
    eVolume(const eVolume&) = delete;
    eVolume& operator=(const eVolume&) = delete;
    // Leaves its primary room, or else the world's ring.
    ~eVolume() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The shape, transform, filter, flags, mask and visit stamp; never the source's world, room,
    // ring or links.
    void CopyFrom(const cBase* source) override;

    // Asserts a valid shape and a positive radius; a placed volume is placed again.
    void SetTransform(const mMatrix4& transform);
    // (flags | on) & ~off; nothing when unchanged. Turning VF_ACTIVE on places the volume in its
    // world; turning it off takes it out of its room or the world's ring.
    void SetVolumeFlags(uint32_t flagsOn, uint32_t flagsOff);
    // One volume's step of a world query: once per stamp, matching mask and filter (a filter id of
    // 0 answers every query), then ClassifyMove when the bounding spheres meet.
    void TestQuery(int stamp, eVolumeQuery* query, uint64_t filterId);
    // Adds the volume to the lists of the query whose move it entered, stayed inside or left.
    void ClassifyMove(eVolumeQuery* query);

    // A volume belongs to one world for its life: the same world again changes nothing, and another
    // asserts "m_pWorld == NULL" ("World set multiple times!!"); the volume then leaves the old
    // world before it takes the new one, and an active volume is placed in the new one.
    void SetWorld(eWorld* world);
    void SetShape(int type, float radius, const mVector3& size);
    void SetVolumeMask(uint32_t mask) { m_nVolumeMask = static_cast<uint8_t>(mask); }
    // The handle value of the only object whose queries this volume answers; 0 for every object.
    void SetFilterId(uint64_t filterId) { m_nFilterId = filterId; }

    int GetVolumeType() const { return m_nType; }
    float GetRadius() const { return m_fRadius; }
    const mVector3& GetSize() const { return m_size; }
    const mMatrix4& GetTransform() const { return m_transform; }
    uint64_t GetFilterId() const { return m_nFilterId; }
    uint32_t GetVolumeFlags() const { return m_nVolumeFlags; }
    uint32_t GetVolumeMask() const { return m_nVolumeMask; }
    eWorld* GetWorld() const { return m_pWorld; }
    eRoom* GetPrimaryRoom() const { return m_pPrimaryRoom; }
    eRoomVolumeLink* GetFirstRoomLink() const { return m_pFirstRoomLink; }
    bool IsInWorldRing() const { return m_pWorldNext != nullptr; }
    int GetVisitStamp() const { return m_nVisitStamp; }

private:
    friend class eWorld;
    friend class eRoom;
    struct Record;

    // 2 when the world point lies in the shape, 0 when not; 1 for a shape that cannot tell.
    int ContainsPoint(const mVector3& point) const;
    // True when the segment meets the sphere or box.
    bool SegmentTouches(const mVector3& from, const mVector3& to) const;
    // For a plane: the containments of both ends, false when the move does not cross the gate.
    bool CrossesGate(const eVolumeQuery& query, int& prev, int& cur) const;
    // Out of the room or the world's ring.
    void Unplace();

    int m_nType = VOLUME_PLANE;
    float m_fRadius = 0.70710677f;
    mVector3 m_size;
    eWorld* m_pWorld = nullptr;
    eRoom* m_pPrimaryRoom = nullptr;
    mMatrix4 m_transform;
    uint64_t m_nFilterId = 0;
    uint8_t m_nVolumeFlags = 0;
    uint8_t m_nVolumeMask = 0;
    eVolume* m_pWorldPrev = nullptr;
    eVolume* m_pWorldNext = nullptr;
    eRoomVolumeLink* m_pFirstRoomLink = nullptr;
    int m_nVisitStamp = 0;
};
