#pragma once
// Test helpers for the light, projector and shadow redraws: two material families, and a geom that
// redraws, as real geoms do, with the first redraw material of its own family (TestRedrawMtl) and
// submits nothing when the list holds none.

#include <vector>

#include "ccore/cclass.h"
#include "common/testtypeids.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/geomtestkit.h"

class TestRedrawMtl : public eGeomMtl {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestRedrawMtl, eGeomMtl>(
            "TestRedrawMtl", "Test Redraw Material", TESTTYPE_REDRAWMTL);
        return s_pType;
    }
    explicit TestRedrawMtl(cBase* owner = nullptr) : eGeomMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eGeomMtl::CopyFrom(source); }
    void Begin(eCamera*, eWorld*) override { ++m_nBegins; }
    void End() override {}

    int m_nBegins = 0;
};

// A material of another family: no test geom draws with it.
class TestOtherRedrawMtl : public eGeomMtl {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestOtherRedrawMtl, eGeomMtl>(
            "TestOtherRedrawMtl", "Test Other Redraw Material", TESTTYPE_OTHERREDRAWMTL);
        return s_pType;
    }
    explicit TestOtherRedrawMtl(cBase* owner = nullptr) : eGeomMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eGeomMtl::CopyFrom(source); }
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};

class TestRedrawGeom : public TestDynamicGeom {
public:
    // A redraw cull: the first TestRedrawMtl of the list, nothing without one; the list's nesting
    // depth is kept. An ordinary cull is the test geom's.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override {
        if (redrawCount == 0) {
            TestDynamicGeom::Cull(stamp, camera, frustum, bins, clipFlags, 0, nullptr, fade);
            return;
        }
        m_nRedrawCulls++;
        m_nDepthAtCull = eCameraBins::GetNestingDepth();
        m_pMaterial = nullptr;
        for (int i = 0; i < redrawCount && !m_pMaterial; ++i)
            if (redrawMaterials[i] && redrawMaterials[i]->IsA(TestRedrawMtl::Type()))
                m_pMaterial = static_cast<TestRedrawMtl*>(redrawMaterials[i]);
        if (m_pMaterial)
            TestDynamicGeom::Cull(stamp, camera, frustum, bins, clipFlags, redrawCount, redrawMaterials,
                                  fade);
    }
    // Visible, radius r, at the point, in the world.
    void Place(eWorld* world, const mVector3& at, float radius) {
        Initialize(nullptr, true);
        SetRadius(radius);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        SetLocalToWorld(m);
        SetGeomFlags(GF_VISIBLE, 0);
        if (world) SetWorld(world);
    }
    void SetTemplateForTest(eGeomTemplate* geomTemplate) { SetTemplatePointer(geomTemplate); }

    int m_nRedrawCulls = 0;
    int m_nDepthAtCull = -1;
};
