/*
 * Registers the test geom and template classes and gives the geom behaviour that a test can watch.
 * Initialize takes the radius from a test template when there is one; Cull counts its visits and
 * passes the geom's preset draw values to the bins. Draw then appends each entry it is handed to
 * s_drawn and calls the hook if one is set.
 */
#include "geomtestkit.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "common/testtypeids.h"

cCLASS(TestDynamicGeom, "Test Dynamic Geom", TESTTYPE_GEOM_FIRST,
       cRecord<TestDynamicGeom, eDynamicGeom, 1, 1, cField<&TestDynamicGeom::m_nKey>>);

cType* TestOtherGeom::Type() {
    static cType* s_pType = cRegisterClass<TestOtherGeom, TestDynamicGeom>("TestOtherGeom", "Test Other Geom",
                                                                           TESTTYPE_GEOM_FIRST + 1);
    return s_pType;
}
cType* TestOtherGeom::GetType() const { return Type(); }

cType* TestDynamicGeomTemplate::Type() {
    static cType* s_pType = cRegisterClass<TestDynamicGeomTemplate, eDynamicGeomTemplate>(
        "TestDynamicGeomTemplate", "Test Dynamic Geom Template", TESTTYPE_GEOM_FIRST + 2);
    return s_pType;
}
cType* TestDynamicGeomTemplate::GetType() const { return Type(); }

void TestDynamicGeom::Initialize(cMemPool* pool, bool callBase) {
    eDynamicGeom::Initialize(pool, callBase);
    ++m_nInitCount;
    const auto* settings = DynamicCast<TestDynamicGeomTemplate>(GetTemplate());
    SetRadius(settings ? settings->m_fTestRadius : 1.0f);
    SetBinMask(0x7F);
}

void TestDynamicGeom::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins, uint32_t, int,
                           eMaterial* const*, float fade) {
    // Stamp 0 never counts as already visited, so each cull with 0 adds an entry.
    if (stamp != 0 && stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    ++m_nCulls;
    bins->AddDrawInfo(m_pMaterial, m_pShader, m_nBinBits, m_nKey, camera, this, m_nSubIndex, m_fDepth,
                      m_fAlpha, fade);
}

void TestDynamicGeom::Draw(const eDrawInfo& entry) {
    s_drawn.push_back(entry);
    if (s_pDrawHook) s_pDrawHook(entry);
}

void TestDynamicGeom::UpdateLocalToWorld() {
    eDynamicGeom::UpdateLocalToWorld();
    // Queues the geom again from inside its own update, with the flag set first so that the next
    // update has a matrix to redo.
    if (m_bRequeue) {
        SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
        AddToUpdateList();
    }
}

void TestDynamicGeom::GetSubToWorld(int subIndex, mMatrix4& out) {
    out = GetLocalToWorld();
    // Only sub-part 0 is shifted; other indices get the geom's own matrix.
    if (subIndex == 0) out.m_pos += m_subOffset;
}
