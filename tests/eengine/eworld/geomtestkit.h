#pragma once
// A small concrete dynamic geom and its template, so the geom bases and the draw bins can be
// driven without model code. The geom's Cull adds one draw entry with the settings below and its
// Draw records the entry it is given; its radius comes from the template.

#include <cstdint>
#include <vector>

#include "ccore/cmanager.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/edynamicgeom.h"
#include "eengine/eworld/egeomtemplate.h"

class eGeomMtl;
class eVertexShader;

class TestDynamicGeom : public eDynamicGeom {
public:
    static cType* Type();

    explicit TestDynamicGeom(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Counts the calls; the radius from the template (1 without one), bins 0x7F.
    void Initialize(cMemPool* pool, bool callBase) override;
    // One entry with the fields below, once per stamp.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // Records the entry in s_drawn.
    void Draw(const eDrawInfo& entry) override;
    void Update(float) override {}
    // With m_bRequeue the update queues the geom again (a faulty subclass).
    void UpdateLocalToWorld() override;
    // Index 0 is the geom's transform moved by m_subOffset; others the geom's own.
    void GetSubToWorld(int subIndex, mMatrix4& out) override;

    int m_nInitCount = 0;
    bool m_bRequeue = false;
    mVector3 m_subOffset = mVector3::Zero();
    eGeomMtl* m_pMaterial = nullptr;
    eVertexShader* m_pShader = nullptr;
    uint32_t m_nBinBits = 0x7F;
    uint16_t m_nKey = 0;
    uint16_t m_nSubIndex = 0;
    float m_fDepth = 0.0f;
    float m_fAlpha = 1.0f;
    int m_nCulls = 0;

    // What Draw was given, in order; the hook, when set, sees each entry as it is drawn.
    static inline std::vector<eDrawInfo> s_drawn;
    static inline void (*s_pDrawHook)(const eDrawInfo& entry) = nullptr;

private:
    struct Record;
};

// Another geom class, for templates of the wrong instance class.
class TestOtherGeom : public TestDynamicGeom {
public:
    static cType* Type();
    explicit TestOtherGeom(cBase* owner = nullptr) : TestDynamicGeom(owner) {}
    cType* GetType() const override;
};

class TestDynamicGeomTemplate : public eDynamicGeomTemplate {
public:
    static cType* Type();

    explicit TestDynamicGeomTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}

    cType* GetType() const override;
    cType* GetInstanceType() const override {
        return m_pInstanceType ? m_pInstanceType : TestDynamicGeom::Type();
    }
    void CopyFrom(const cBase* source) override { eDynamicGeomTemplate::CopyFrom(source); }

    // Registers the template in the handle table under a GUID of its own.
    void Register() {
        static uint32_t s_nNext = 0x6E0;
        SetGUID(cGUID(0x6E0E0E0E, ++s_nNext));
        cManager::Add(this);
    }

    cType* m_pInstanceType = nullptr;  // TestDynamicGeom when null
    float m_fTestRadius = 1.0f;
};
