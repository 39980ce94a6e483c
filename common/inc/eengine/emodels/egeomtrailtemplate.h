#pragma once
// The settings of a trail: the material, the ribbon's mode, how many points it records and how
// finely they are drawn, its width, the tail fade, the texture tiling and the fade-in.
//
// Type "eGeomTrailTemplate", "Geom Trail Template", id 53, made with 4-byte alignment. Its record
// is a version-2 block (1 and 2 read) around eDynamicGeomTemplate's, with the settings in the order
// of the members below; version 1 has no fade-in time and takes segments / 30 seconds. Segments are
// held to 1..MAX_SEGMENTS and subdivisions to 1..MAX_SUBDIVISIONS as they are read.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/egeomtemplate.h"

class eMaterial;

class eGeomTrailTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST = 1;
    // The history and the strip's vertex count stay small whatever a file says.
    static constexpr uint32_t MAX_SEGMENTS = 1024;
    static constexpr uint32_t MAX_SUBDIVISIONS = 64;

    // m_nMode: any other value records two edges and draws facing the camera.
    enum : uint32_t { MODE_CAMERA_FACING, MODE_EDGES };

    static cType* Type();

    explicit eGeomTrailTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}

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
    // Segments and subdivisions within their bounds (0 counts as 1).
    int32_t GetSegments() const;
    int32_t GetSubdivisions() const;

    cHandleT<eMaterial> m_hMaterial;
    uint32_t m_nMode = MODE_CAMERA_FACING;
    uint32_t m_nSegments = 8;
    uint32_t m_nSubdivisions = 3;
    float m_fWidth = 0.25f;
    float m_fFadeLength = 0.8f;  // the tail's share of the trail over which alpha falls to 0
    bool m_bTileTexture = true;
    cTime m_fadeInTime;  // 0: at once

private:
    struct Record;
    // Version 1: segments / 30 seconds.
    void FadeInFromSegments();
    // Reports and clamps what a file can make dangerous.
    void ClampSettings();
};
