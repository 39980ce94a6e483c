// Static instances: geometry made from the template and kept when set up again, placement, scale
// and flags, entering and leaving the map's world, and the records of versions 9 and 10.
#include "gcgamecore/gcgame/gcstaticinstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ccore/cwriteblock.h"
#include "eengine/erender/grouptestfactory.h"
#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "support/testasserts.h"
#include "support/typetablecheck.h"

namespace {

// A plain static geom.
class tStaticGeom : public eStaticGeom {
public:
    // The function-local static registers the class on the first call, and later calls return the
    // same type.
    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<tStaticGeom, eStaticGeom>("tStaticGeom", "Static Test Geom", TESTTYPE_STATICGEOM);
        return s_pType;
    }
    explicit tStaticGeom(cBase* owner = nullptr) : eStaticGeom(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    // Culling and drawing do nothing, since these tests look only at the geometry's template,
    // placement, flags and world.
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
};

// A static geometry template whose instances are plain static geoms.
class tStaticTemplate : public eStaticGeomTemplate {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tStaticTemplate, eStaticGeomTemplate>(
            "tStaticTemplate", "Static Template", TESTTYPE_STATICTEMPLATE);
        return s_pType;
    }
    explicit tStaticTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}
    cType* GetType() const override { return Type(); }
    // Names the class of geometry that is made from this template.
    cType* GetInstanceType() const override { return tStaticGeom::Type(); }
    void CopyFrom(const cBase*) override {}
};

// A template of another kind.
class tOtherTemplate : public eDynamicGeomTemplate {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tOtherTemplate, eDynamicGeomTemplate>(
            "tOtherTemplate", "Other Template", TESTTYPE_OTHERTEMPLATE);
        return s_pType;
    }
    explicit tOtherTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    cType* GetType() const override { return Type(); }
    // Also yields the plain static geom, so an instance set up with this wrong kind of template
    // can still end up with geometry.
    cType* GetInstanceType() const override { return tStaticGeom::Type(); }
    void CopyFrom(const cBase*) override {}
};

// Keeps a pool of its own as the world, with a group factory installed in it. Templates are
// created in the factory's group and instances are allocated from the pool, so both live in the
// same memory.
class StaticInstanceTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        m_pFactory2 = cGroupTestFactoryLike();
    }
    // The factory is detached from the pool before it is destroyed. Its destructor is called
    // directly, without delete, because its memory belongs to the pool.
    void TearDown() override {
        m_world.SetFactory(nullptr);
        if (m_pFactory2) m_pFactory2->~cGroupTestFactory();
        GameDataTest::TearDown();
    }
    // Also sets m_pTemplates, which NewTemplate needs, so this must run before any template is
    // made.
    cGroupTestFactory* cGroupTestFactoryLike() {
        cGroupTestFactory* factory = cGroupTestFactory::Install(&m_world, cGUID(0x700, 1));
        m_pTemplates = factory->AddGroup<eGeomTemplateGroup>(&m_world);
        return factory;
    }
    // The GUID's second part must differ from 1, which the factory uses, and from that of other
    // templates in the same test.
    template <class T>
    T* NewTemplate(uint32_t guid, const char* name) {
        auto* made = static_cast<T*>(
            m_pTemplates->CreateObject(T::Type(), cGUID(0x700, guid), &m_world, false, false));
        made->SetName(name);
        return made;
    }
    // Builds the instance by placement new in the world pool, aligned to 16 bytes; the tests
    // release it with delete.
    gcStaticInstance* NewInstance() {
        void* memory = m_world.GetAllocator()->Alloc(sizeof(gcStaticInstance), 16, cSOURCE_FILE, __LINE__);
        return new (memory) gcStaticInstance();
    }
    // A file that does not open is reported as a test failure of its own, so the returned value is
    // the outcome of the read alone.
    bool LoadInWorld(gcStaticInstance& instance, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        return instance.Read(file, &m_world);
    }

    // 0x80000 bytes are 512 KiB, shared by the factory, templates, instances and their geometry.
    cStaticMemPool m_world{"StaticWorld", 0x80000, 0};
    cGroupTestFactory* m_pFactory2 = nullptr;
    eGeomTemplateGroup* m_pTemplates = nullptr;
};

TEST(StaticInstanceTypes, StartupRegistersTheRows) {
    // No fixture is involved, so the two types must already be registered when the test starts.
    for (int id : {103, 104}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST_F(StaticInstanceTest, TheTemplateMakesTheGeometryAndKeepsIt) {
    gcStaticInstance* bare = NewInstance();
    bare->Initialize(&m_world, false);
    EXPECT_EQ(bare->GetGeometry(), nullptr);
    bare->SetInWorld(true);  // nothing without geometry
    delete bare;

    tStaticTemplate* rock = NewTemplate<tStaticTemplate>(2, "Rock");
    gcStaticInstance* instance = NewInstance();
    instance->m_hTemplate = rock;
    // A scale other than 1 lets the test see the scale flags on the geometry; 670 compares against
    // the full mask because a plain truth test would pass with one of its bits.
    instance->m_fScale = 2.0f;
    instance->m_bFlag = true;
    instance->Initialize(&m_world, false);
    eGeom* geometry = instance->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetTemplate(), rock);
    EXPECT_STREQ(instance->GetName(), "Rock");
    EXPECT_TRUE(geometry->GetGeomFlags() & gcStaticInstance::GEOMETRY_FLAG);
    EXPECT_EQ(geometry->GetGeomFlags() & eGeom::GF_SCALEXYZ, eGeom::GF_SCALEXYZ);
    // The placement is set on the geometry directly, so it would be lost if the next Initialize
    // made a new object or reset the old one.
    mMatrix4 placed = mMatrix4::Identity();
    placed.m_pos = mVector3(4, 5, 6);
    geometry->SetLocalToWorld(placed);
    // Set up again from the same template: the same object, its placement kept.
    instance->m_bFlag = false;
    instance->Initialize(&m_world, false);
    EXPECT_EQ(instance->GetGeometry(), geometry);
    EXPECT_FLOAT_EQ(geometry->GetLocalToWorld().m_pos.y, 5.0f);
    EXPECT_FALSE(geometry->GetGeomFlags() & gcStaticInstance::GEOMETRY_FLAG);

    // A template of another kind asserts; the instance is still set up.
    tOtherTemplate* other = NewTemplate<tOtherTemplate>(3, "Other");
    gcStaticInstance* odd = NewInstance();
    // The handle is typed on the base template class, so the wrong kind compiles and is caught
    // only when the instance is set up.
    odd->m_hTemplate = cHandleT<eGeomTemplate>(other);
    EXPECT_ASSERTS(odd->Initialize(&m_world, false), "eStaticGeomTemplate::Type");
    EXPECT_NE(odd->GetGeometry(), nullptr);
    delete odd;
    delete instance;
}

TEST_F(StaticInstanceTest, InAndOutOfTheMapsWorld) {
    // The map has to exist first, because SetInWorld puts the geometry into the running map's
    // world.
    std::unique_ptr<gcMap> held(Make<gcMap>());
    gcMap& map = *held;
    tStaticTemplate* rock = NewTemplate<tStaticTemplate>(4, "Rock");
    gcStaticInstance* instance = NewInstance();
    instance->m_hTemplate = rock;
    instance->Initialize(&m_world, false);
    eGeom* geometry = instance->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    instance->SetInWorld(true);
    EXPECT_EQ(geometry->GetWorld(), map.GetWorld());
    // Comparing with 0x3 requires both low bits to be set; after leaving, both must be clear.
    EXPECT_EQ(geometry->GetGeomFlags() & 0x3u, 0x3u);
    instance->SetInWorld(false);
    EXPECT_EQ(geometry->GetWorld(), nullptr);
    EXPECT_EQ(geometry->GetGeomFlags() & 0x3u, 0u);
    delete instance;
}

TEST_F(StaticInstanceTest, RecordsOfVersionsNineAndTen) {
    tStaticTemplate* rock = NewTemplate<tStaticTemplate>(5, "Rock");
    gcStaticInstance* instance = NewInstance();
    instance->m_hTemplate = rock;
    instance->m_fScale = 3.0f;
    instance->m_bFlag = true;
    instance->Initialize(&m_world, false);
    const std::string path = Save(*instance);
    gcStaticInstance* read = NewInstance();
    ASSERT_TRUE(LoadInWorld(*read, path));
    ASSERT_NE(read->GetGeometry(), nullptr);
    EXPECT_EQ(read->GetGeometry()->GetTemplate(), rock);
    EXPECT_FLOAT_EQ(read->m_fScale, 3.0f);
    EXPECT_TRUE(read->m_bFlag);

    // Version 9 holds two floats more, dropped.
    const std::string nine = SaveRaw([&](cFile& file) {
        // Writes the fields in the order the read takes them: object data, template, geometry,
        // scale, the two extra floats and the flag.
        cWriteBlock block(file, 9);
        // The qualified call writes only the cObject part; the instance's own Write would add a
        // full record inside this block.
        static_cast<const cObject&>(*instance).cObject::Write(file);
        block << instance->m_hTemplate;
        block.WriteObjectRef(instance->GetGeometry());
        // The scale is 1.5, 7 and 8 are the values to be skipped, and the flag is false. If the
        // extra floats were not skipped, the flag would be read from the wrong bytes.
        block << 1.5f << 7.0f << 8.0f << false;
        block.End();
    });
    gcStaticInstance* old = NewInstance();
    ASSERT_TRUE(LoadInWorld(*old, nine));
    EXPECT_FLOAT_EQ(old->m_fScale, 1.5f);
    EXPECT_FALSE(old->m_bFlag);

    // A stored class that is not a geom fails the read, and the geometry the instance had stays.
    const std::string bad = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 10);
        static_cast<const cObject&>(*instance).cObject::Write(file);
        block << instance->m_hTemplate;
        // Stores the template where the geometry belongs: a valid object of the wrong class.
        block.WriteObjectRef(rock);
        block << 1.0f << false;
        block.End();
    });
    // Reuses an instance that already has geometry, so the test can show that a failed read does
    // not replace it.
    eGeom* kept = read->GetGeometry();
    cLogCapture log;
    EXPECT_FALSE(LoadInWorld(*read, bad));
    EXPECT_EQ(read->GetGeometry(), kept);
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcStaticInstance]. FileVersion: [10/9]"));

    gcStaticInstance* copy = NewInstance();
    // Takes over the template and the scale, but makes separate geometry, so the copy and its
    // source can be deleted independently.
    copy->CopyFrom(instance);
    ASSERT_NE(copy->GetGeometry(), nullptr);
    EXPECT_NE(copy->GetGeometry(), instance->GetGeometry());
    EXPECT_FLOAT_EQ(copy->m_fScale, 3.0f);
    EXPECT_FALSE(copy->m_bFlag);  // not copied
    // The instances go while the pool and its factory are still in place, before TearDown takes
    // the factory away.
    for (gcStaticInstance* object : {instance, read, old, copy}) delete object;
}

}  // namespace
