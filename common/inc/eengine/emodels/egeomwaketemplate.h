#pragma once
// The settings of a wake: how many tracks it keeps and how many points each holds, how many points
// a step of movement lays, the new points' width and how fast they spread, the opaque share of a
// track, the texture's length along it, and the downward ray that finds the surface.
//
// Type "eGeomWakeTemplate", "Geom Wake Template", id 598, made with 4-byte alignment. Its record is
// a version-2 block (1 and 2 read) around eDynamicGeomTemplate's, with the settings in the order of
// the members below; version 1 has no spread rate. Tracks are held to 1..MAX_TRACKS, points per
// track to 1..MAX_POINTS and points per step to 1..points per track as they are read.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "eengine/eworld/egeomtemplate.h"

class eMaterial;

class eGeomWakeTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST = 1;
    // Every wake allocates tracks x (points + 1) points from these.
    static constexpr uint32_t MAX_TRACKS = 64;
    static constexpr uint32_t MAX_POINTS = 1024;

    static cType* Type();

    explicit eGeomWakeTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base part and every setting.
    void CopyFrom(const cBase* source) override;
    // cObject's visit, then the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    cType* GetInstanceType() const override;

    // The material when it resolves; null otherwise.
    eMaterial* GetMaterial() const { return m_hMaterial.Get(); }
    // The counts within their bounds, whatever was set since the read.
    int32_t GetTrackCount() const;
    int32_t GetPointsPerTrack() const;
    int32_t GetPointsPerStep() const;

    uint32_t m_nTrackCount = 10;
    cHandleT<eMaterial> m_hMaterial;
    uint32_t m_nPointsPerTrack = 20;  // each track holds one more
    uint32_t m_nPointsPerStep = 2;
    float m_fStartWidth = 0.25f;
    float m_fSolidFraction = 0.5f;
    float m_fTextureLength = 0.5f;
    float m_fSpreadRate = 12.0f;  // width a second and a unit moved
    float m_fRayLift = 0.1f;
    float m_fRayLength = 0.2f;
    eCollisionMask m_collisionMask{-1};

private:
    struct Record;
    // Reports and clamps what a file can make dangerous.
    void ClampSettings();
};
