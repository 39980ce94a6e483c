#pragma once
// The base of every object placed in a world: drawn through the draw bins and hit by collision
// queries. A geom keeps its local-to-world transform lazily: a change only marks it and queues it
// once in the process-wide pending-update ring, which UpdateAll (or the next GetLocalToWorld or
// GetRoom) drains, placing the geom in the world by its sphere. Collision labels its contacts with
// the geom, its owner (the entity or room) and the surface of a sub part. Primary thread only.
//
// Type "eGeom", "Geom", id 22, no creator. Its record is a version-1 block (read 1 only) around the
// cBase part: placement comes from the owner at run time, never from files.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "eengine/ebase/eobjectserial.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eCamera;
class eCameraBins;
class eContactCollector;
class eDrawInfo;
class eGeomTemplate;
class eMaterial;
class eRoom;
class eRoomGeomLink;
class eSurface;
class eWorld;
class mFrustum;
class mSegment;
class mSphere;
struct eCollisionInfo;

class eGeom : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // m_nGeomFlags.
    static constexpr uint32_t GF_VISIBLE = 0x01;
    static constexpr uint32_t GF_COLLIDABLE = 0x02;
    static constexpr uint32_t GF_NEEDSLOCALTOWORLDUPDATE = 0x04;
    static constexpr uint32_t GF_CAMERACENTERED = 0x08;
    static constexpr uint32_t GF_WORLDBIN = 0x10;
    static constexpr uint32_t GF_SCALEX = 0x20;
    static constexpr uint32_t GF_SCALEY = 0x40;
    static constexpr uint32_t GF_SCALEZ = 0x80;
    static constexpr uint32_t GF_SCALEXYZ = 0xE0;
    static constexpr uint32_t GF_MASK = 0xFF;
    static constexpr float MIN_SCALE = 0.00001f;
    // The world places a geom by a sphere this much larger than its own, so small moves stay put.
    static constexpr float LOCATION_SLACK = 2.0f;

    static cType* Type();

    // Identity, not placed (radius -1), no template, world, room or ring; radius -1, scale 1, flags
    // 0xE0, bin mask 0; a fresh serial.
    explicit eGeom(cBase* owner = nullptr);
    eGeom(const eGeom&) = delete;
    // The transform, placement centre, template, radius, scale, visit stamp, flags, bin mask and
    // material flags; never the source's world, room, lists, ring or hierarchy links. A geom
    // outside a world takes the placement unplaced (radius -1).
    eGeom& operator=(const eGeom& source);
    // Leaves the ring, then its room or the world's lists.
    ~eGeom() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

    // (flags | on) & ~off; nothing when unchanged. Turning GF_VISIBLE on with a positive scaled
    // radius places the geom at once; turning it off (or on without a radius) takes it out of its
    // room or the world's lists and unplaces it.
    virtual void SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff);
    // The collision operations of the world's walks, each given one piece (the info) and the query in
    // the geom's own frame; false (no hit) here. The ray and the sphere sweep give the nearest hit
    // within the segment's length: point, normal and distance along it, in that frame.
    virtual bool RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point,
                         mVector3& normal, float& distance);
    virtual bool SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius, mVector3& point,
                           mVector3& normal, float& distance);
    // Spheres moving along their sweeps, and spheres overlapping the geom, all in the geom's frame
    // (the collision handlers' volumes); the hits go to the collector.
    virtual bool SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                const mSegment* sweeps, eContactCollector& collector);
    virtual bool CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  eContactCollector& collector);
    // Adds the geom's draw entries to the camera's list; once per pass stamp.
    virtual void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins,
                      uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials, float fade) = 0;
    // Draws one of the entries Cull added.
    virtual void Draw(const eDrawInfo& entry) = 0;
    // The surface of the sub part with the surface index; null for none.
    virtual eSurface* GetSurface(uint32_t surfaceIndex) const;
    // The transform into m_localToWorld, then marked for update.
    virtual void ApplyLocalToWorld(const mMatrix4& matrix);
    // Clears the update mark, leaves the ring and, when visible in a world, is placed by the world.
    virtual void UpdateLocalToWorld();
    virtual void OnAddedToWorld() {}
    virtual void OnRemovedFromWorld() {}

    uint32_t GetGeomFlags() const { return m_nGeomFlags; }
    // The transform, brought up to date first.
    const mMatrix4& GetLocalToWorld();
    // The primary room, the placement brought up to date first.
    eRoom* GetRoom();
    eWorld* GetWorld() const { return m_pWorld; }
    // The first of the geom's room links; null when it is linked into no room.
    eRoomGeomLink* GetFirstRoomLink() const { return m_pFirstRoomLink; }
    // True while the geom is in one of the world's rings of room-less geoms.
    bool IsInWorldRing() const { return m_pWorldNext != nullptr; }
    // The next geom of the world's ring of room-less geoms (circular); null outside it.
    eGeom* GetWorldNext() const { return m_pWorldNext; }
    eGeomTemplate* GetTemplate() const { return m_pTemplate; }
    float GetRadius() const { return m_fRadius; }
    float GetScale() const { return m_fScale; }
    float GetScaledRadius() const { return m_fRadius * m_fScale; }
    // The placement sphere: centre in x, y, z, radius in w (-1 when not placed).
    const mVector3& GetLocationSphere() const { return m_locationSphere; }
    uint32_t GetBinMask() const { return m_nBinMask; }
    // The union of the flag bytes of the materials the geom draws with (and of their passes).
    uint32_t GetMaterialFlags() const { return m_nMaterialFlags; }
    void SetMaterialFlags(uint32_t flags) { m_nMaterialFlags = static_cast<uint8_t>(flags); }
    // The stamp of the last cull or query that visited the geom (one counter, eWorld::NextQueryStamp).
    int GetVisitStamp() const { return m_nVisitStamp; }
    void SetVisitStamp(int stamp) { m_nVisitStamp = stamp; }
    // Process-wide construction order; sorts use it where addresses would vary between runs.
    uint32_t GetSerial() const { return m_nSerial; }

    // ApplyLocalToWorld only when an update is pending or the matrix differs in x, y or z of a row.
    void SetLocalToWorld(const mMatrix4& matrix);
    // Scale at least 0.00001; the scale-axis bits replaced. No update, no re-placement.
    void SetScaleAndFlags(float scale, uint32_t axisBits);
    // The template the handle names when its instance type is exactly this geom's (null otherwise,
    // and for a null or stale handle); then Initialize when asked.
    void SetTemplate(cHandle hTemplate, bool initialize);
    // Joins the world (nothing for the same one; refused for null or while in another) and queues.
    void SetWorld(eWorld* world);
    // Leaves the world.
    void ClearWorld();

    // Joins the ring's end: only in a world, on the primary thread, and once.
    void AddToUpdateList();
    // Leaves the ring; nothing when not in it.
    void RemoveFromUpdateList();
    bool IsInUpdateList() const { return m_pUpdateNext != nullptr; }
    eGeom* GetNextUpdate() const { return m_pUpdateNext; }
    eGeom* GetPrevUpdate() const { return m_pUpdatePrev; }
    // Updates the ring's geoms until it is empty; a geom whose update leaves it queued is taken out.
    static void UpdateAll();
    static eGeom* GetFirstUpdate() { return s_pFirstUpdate; }

protected:
    // A changed radius marks the geom for a local-to-world update, so the world places it again.
    void SetRadius(float radius) {
        if (radius == m_fRadius) return;
        m_fRadius = radius;
        eGeom::SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
    }
    void SetBinMask(uint32_t mask) { m_nBinMask = static_cast<uint8_t>(mask); }
    void SetTemplatePointer(eGeomTemplate* geomTemplate) { m_pTemplate = geomTemplate; }

private:
    friend class eWorld;
    friend class eDynamicGeom;
    friend class eRoom;
    friend class eGeomTemplate;
    struct Record;

    // Out of the room or the world's lists, off the ring, unplaced.
    void Unplace();

    mMatrix4 m_localToWorld;
    mVector3 m_locationSphere;
    eGeomTemplate* m_pTemplate = nullptr;
    eWorld* m_pWorld = nullptr;
    eRoom* m_pPrimaryRoom = nullptr;
    eGeom* m_pWorldPrev = nullptr;
    eGeom* m_pWorldNext = nullptr;
    float m_fRadius = -1.0f;
    float m_fScale = 1.0f;
    eRoomGeomLink* m_pFirstRoomLink = nullptr;
    eGeom* m_pUpdatePrev = nullptr;
    eGeom* m_pUpdateNext = nullptr;
    int m_nVisitStamp = 0;
    uint8_t m_nGeomFlags = GF_SCALEXYZ;
    uint8_t m_nBinMask = 0;
    uint8_t m_nMaterialFlags = 0;
    // 1 + a radius about m_locationSphere's centre, in 1/256 units rounded down, inside which every
    // point is in m_pPrimaryRoom, so a small move there needs no point lookup; 0 when not yet
    // known. Cleared whenever the room, the sphere or the room's shape changes.
    uint16_t m_nLocationClearance = 0;
    static constexpr float CLEARANCE_UNITS = 256.0f;
    uint32_t m_nSerial;

    static inline eGeom* s_pFirstUpdate = nullptr;
};

// Type "eStaticGeom", "Static Geom", id 26, no creator: the base of room and heightmap geometry.
// Its record is a version-1 block around eGeom's.
class eStaticGeom : public eGeom {
public:
    static cType* Type();

    explicit eStaticGeom(cBase* owner = nullptr) : eGeom(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

private:
    struct Record;
};
