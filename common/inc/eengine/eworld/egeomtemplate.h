#pragma once
// Geom templates: the named, versioned objects from which geoms are made. A template holds the
// settings shared by every geom of its kind and names the geom class it produces; CreateInstance
// turns it into a geom in an owner's slot, keeping, replacing or clearing what the slot held.
//
// Types (no creators; the concrete templates register their own):
//   "eGeomTemplate", "Geom Template", id 32, folder "GeomTemplates", extension "gt", flags 5: a
//       version-1 block around cObject's;
//   "eStaticGeomTemplate", "Static Geom Template", id 33: a version-1 block around eGeomTemplate's;
//   "eDynamicGeomTemplate", "Dynamic Geom Template", id 34: a version-5 block (read 2 to 5) around
//       eGeomTemplate's, then f32 far fade start (from 2), f32 near fade end and bool camera-y cull
//       (from 3), i32 fade axes (from 4) and f32 fade range (from 5); missing fields keep defaults.
// The group, "eGeomTemplateGroup", id 31, holds them.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"

class eGeom;

class eGeomTemplate : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "GeomTemplates";
    static constexpr const char* TYPE_EXTENSION = "gt";
    static constexpr uint32_t TYPE_FLAGS = 5;

    static cType* Type();

    explicit eGeomTemplate(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The type record of the geom class this template makes.
    virtual cType* GetInstanceType() const = 0;

    // Fills, keeps or clears the owner's slot: a null template deletes the slot's geom; a slot
    // whose geom came from another template (or an empty one) gets a new geom of the template's
    // instance class, made in the pool with the owner; then the slot's geom is initialised from the
    // template. The slot stays empty when the instance class is no geom or cannot be made.
    static void CreateInstance(cMemPool* pool, cBase* owner, eGeomTemplate* geomTemplate, eGeom** slot);

private:
    struct Record;
};

class eStaticGeomTemplate : public eGeomTemplate {
public:
    static cType* Type();

    explicit eStaticGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

private:
    struct Record;
};

// The distance-fade settings that eDynamicGeom::ComputeFade reads.
class eDynamicGeomTemplate : public eGeomTemplate {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST = 2;
    // m_nFadeAxes: the axes that count in the fade distance.
    enum : int32_t { FADE_XYZ, FADE_X, FADE_Y, FADE_Z, FADE_XY, FADE_XZ, FADE_YZ };

    static cType* Type();

    explicit eDynamicGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eGeomTemplate part and the five fade settings.
    void CopyFrom(const cBase* source) override;

    float m_fFarFadeStart = 1000.0f;  // fully visible up to here
    float m_fNearFadeEnd = 0.0f;      // the near fade-in ends here; 0 for none
    float m_fFadeRange = 44.0f;       // the far fade's length, and the most the near one spans
    bool m_bCameraYCull = false;      // hidden more than 2 below the camera's y
    int32_t m_nFadeAxes = FADE_XYZ;

private:
    struct Record;
};

// The group of geom templates: id 31, "GeomTemplateGroup".
cGROUP_CLASS(eGeomTemplateGroup, eGeomTemplate, 31);
