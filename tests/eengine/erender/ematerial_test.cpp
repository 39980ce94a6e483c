// Materials: the current material and its selection, view-dependent textures per camera, the state
// block's copy and the geom material and material set records.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "ccore/cclass.h"
#include "ccore/cfactory.h"
#include "ccore/cguid.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "texturetestkit.h"

namespace {

// One log shared by the materials and the view texture, so that a single string shows the order of
// binds, begins and ends. SetUp empties it for each test.
std::string s_events;

// A geom material that logs its begin and end.
class cTestMaterial : public eGeomMtl {
public:
    // The function-local static registers the class on the first call only; later calls return the
    // same type.
    static cType* Type() {
        static cType* s_pType = cRegisterClass<cTestMaterial, eGeomMtl>("cTestMaterial", "Test Material",
                                                                        TESTTYPE_MATERIALS_FIRST);
        return s_pType;
    }
    explicit cTestMaterial(cBase* owner = nullptr) : eGeomMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void Begin(eCamera*, eWorld*) override { s_events += "+" + std::string(GetName()); }
    void End() override { s_events += "-" + std::string(GetName()); }
};

// A texture drawn at run time for the camera it is bound with.
class cViewTexture : public eTexture {
public:
    cViewTexture() { m_nTextureFlags = TEXTUREFLAG_VIRTUAL; }
    // Logs the stage and which camera was passed, "a" for m_pFirst and "b" for any other. It
    // touches no device, and the camera is compared but not dereferenced.
    void Bind(int stage, eCamera* camera, eWorld*) override {
        s_events += "bind" + std::to_string(stage) + (camera == m_pFirst ? "a" : "b");
    }
    void CopyFrom(const cBase* source) override { eTexture::CopyFrom(source); }
    eCamera* m_pFirst = nullptr;
};

class cMaterialTestFactory : public cFactory {
public:
    static cType* Type() {
        static cType* s_pType =
            cType::Register("cMaterialTestFactory", "Material Test Factory", TESTTYPE_MATERIALS_FIRST + 1,
                            cFactory::Type(), nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cMaterialTestFactory(cMemPool* pool) : cFactory(nullptr) {
        // The group's memory comes from the pool's allocator, so the pool has to outlive the
        // factory.
        void* memory = pool->GetAllocator()->Alloc(sizeof(eMaterialGroup), 16, "test", __LINE__);
        m_pGroup = new (memory) eMaterialGroup(this, true);
    }
    // The groups are deleted here, while this class's GetGroups override still applies. In the
    // base destructor virtual calls would no longer reach it.
    ~cMaterialTestFactory() override { DeleteGroups(); }
    void CopyFrom(const cBase*) override {}
    cGroup** GetGroups(int& count) const override {
        count = 1;
        // Presents the single member as an array of one group pointer. This holds only while the
        // cGroup base sits at the very start of eMaterialGroup.
        return const_cast<cGroup**>(reinterpret_cast<cGroup* const*>(&m_pGroup));
    }

private:
    eMaterialGroup* m_pGroup = nullptr;
};

class MaterialTest : public cTextureVideoTest {
protected:
    void SetUp() override {
        cTextureVideoTest::SetUp();
        s_events.clear();
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(cMaterialTestFactory), 16, "test", __LINE__);
        m_pFactory = new (memory) cMaterialTestFactory(&m_pool);
        m_pFactory->SetGUID(cGUID(0x4D544C00, 1));
        m_pool.SetFactory(m_pFactory);
        m_view.SetGUID(cGUID(0x4D544C00, 2));
        cManager::Add(&m_view);
    }
    // The order matters: the current material is forgotten and the pool let go of the factory
    // before the factory is deleted, so neither is left pointing at freed objects.
    void TearDown() override {
        eMaterial::ClearCurrent();
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
        cTextureVideoTest::TearDown();
    }
    // Creates a material in the factory's material group under a GUID not used before in this
    // test. The name is what the event log prints, so give each material its own. The result is
    // null if the creation fails.
    cTestMaterial* Make(const char* name) {
        auto* material = static_cast<cTestMaterial*>(
            m_pFactory->FindGroup(eMaterial::Type())
                ->CreateObject(cTestMaterial::Type(), cGUID(0x4D000000, ++m_nNext), &m_pool, false, true));
        if (material) material->SetName(name);
        return material;
    }

    // Declared first among the members and so destroyed last, after everything that may refer to
    // its memory.
    cStaticMemPool m_pool{"MaterialTest", 0x40000, 0};
    cMaterialTestFactory* m_pFactory = nullptr;
    cViewTexture m_view;
    uint32_t m_nNext = 0;
};

TEST_F(MaterialTest, SelectionBeginsAndEndsOnlyOnChange) {
    cTestMaterial* a = Make("a");
    cTestMaterial* b = Make("b");
    eVideoPlatform::BeginScene();
    a->Select(nullptr, nullptr);
    // Already current, so this neither ends nor begins anything.
    a->Select(nullptr, nullptr);
    b->Select(nullptr, nullptr);
    EXPECT_EQ(eMaterial::GetCurrent(), b);
    eMaterial::EndCurrent();
    // With nothing current the second call has no effect and logs no second "-b".
    eMaterial::EndCurrent();
    EXPECT_EQ(eMaterial::GetCurrent(), nullptr);
    // Left selected on purpose, so that the scene ends with a current material.
    a->Select(nullptr, nullptr);
    eVideoPlatform::EndScene();
    // A new scene forgets the current material without ending it.
    eVideoPlatform::BeginScene();
    EXPECT_EQ(eMaterial::GetCurrent(), nullptr);
    a->Select(nullptr, nullptr);
    eVideoPlatform::EndScene();
    // Step by step: a begins once, b replaces it, EndCurrent ends b, and a begins again. The new
    // scene then begins a once more with no "-a" in between.
    EXPECT_EQ(s_events, "+a-a+b-b+a+a");
}

TEST_F(MaterialTest, ViewTexturesAreUnboundOnlyForAnotherCamera) {
    cTestMaterial* a = Make("a");
    cTestMaterial* b = Make("b");
    a->m_hTextures[1] = &m_view;
    b->m_hTextures[1] = &m_view;
    // Invented addresses that stand for two cameras. They serve for comparison only and must not
    // be dereferenced.
    eCamera* first = reinterpret_cast<eCamera*>(0x1000);
    eCamera* second = reinterpret_cast<eCamera*>(0x2000);
    m_view.m_pFirst = first;
    eVideoPlatform::BeginScene();
    a->Select(first, nullptr);
    b->Select(first, nullptr);  // the stage still holds it for this camera
    a->Select(second, nullptr);
    b->Select(second, nullptr);
    a->Select(first, nullptr);
    eVideoPlatform::EndScene();
    // The texture is bound on the first select and whenever the camera changes, but not when b
    // follows a with the same camera. The old material ends first, then the texture is bound, then
    // the new material begins.
    EXPECT_EQ(s_events, "bind1a+a-a+b-bbind1b+a-a+b-bbind1a+a");
}

TEST_F(MaterialTest, CopiesTakeTheStateBlockContents) {
    cTestMaterial* source = Make("source");
    cTestMaterial* copy = Make("copy");
    cTestMaterial* bare = Make("bare");
    source->m_nBlendMode = 2;
    source->m_hTextures[0] = &m_view;
    source->m_nLayer = 5;
    ASSERT_NE(source->CreateStateBlock(), nullptr);
    source->GetStateBlock()->SetBlendMode(2);  // destination blend ONE
    // The destination lacks a block: it gets its own, with the source's contents.
    copy->CopyFrom(source);
    ASSERT_NE(copy->GetStateBlock(), nullptr);
    // Separate blocks, so a later change to one material cannot reach the other.
    EXPECT_NE(copy->GetStateBlock(), source->GetStateBlock());
    EXPECT_EQ(copy->GetStateBlock()->GetState(5).nValue, 2u);
    EXPECT_EQ(copy->m_nBlendMode, 2);
    EXPECT_EQ(copy->m_nLayer, 5);
    EXPECT_TRUE(copy->m_hTextures[0] == &m_view);
    // Changing the source after the copy shows that the contents were copied and not shared: the
    // copy still answers 2.
    source->GetStateBlock()->SetBlendMode(0);
    EXPECT_EQ(copy->GetStateBlock()->GetState(5).nValue, 2u);
    // A source without a block leaves the destination's as it is.
    copy->CopyFrom(bare);
    ASSERT_NE(copy->GetStateBlock(), nullptr);
    EXPECT_EQ(copy->GetStateBlock()->GetState(5).nValue, 2u);
    // The plain fields are copied even when the block is not: the layer falls from 5 to 2, the
    // value the untouched material has.
    EXPECT_EQ(copy->m_nLayer, 2);
}

TEST_F(MaterialTest, GeomMaterialRecords) {
    cTestMaterial* source = Make("source");
    cTestMaterial* over = Make("over");
    cTestMaterial* pass1 = Make("pass1");
    cTestMaterial* pass2 = Make("pass2");
    // The values written differ from one another where they can, so that a field read in the wrong
    // place is noticed.
    source->m_nLayer = 4;
    source->m_nFlags = eGeomMtl::GMF_ALPHATEST | eGeomMtl::GMF_DESTALPHA;
    source->m_nBinBits = 0x21;
    source->m_nDoubleSided = 1;
    source->m_nBlendMode = 3;
    source->m_hOverrides.Add(over);
    source->m_hMultipass.Add(pass1);
    source->m_hMultipass.Add(pass2);
    const std::string path = Path("mtl.bin");
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        source->Write(file);
        // Version 6 has no double-sided byte; versions 5 and 8 are refused.
        cWriteBlock six(file, 6);
        // The base record nests inside the hand-made block, ahead of the class's own fields. The 3
        // written next is the layer checked at the end.
        source->eMaterial::Write(file);
        six.WriteU8(3);
        six.WriteU8(0);
        six.WriteU8(1);
        six.WriteU32(0);
        six.WriteU32(0);
        six.End();
        // These blocks can stay empty because the version is refused before any field is needed.
        for (uint32_t version : {5u, 8u}) {
            cWriteBlock bad(file, version);
            bad.End();
        }
        cWriteBlock material(file, 2);
        material.End();
        file.Close();
    }
    cLogCapture log;
    cTestMaterial* seven = Make("seven");
    cTestMaterial* six = Make("six");
    // Starts at 1 so that the 0 expected below must come from the read, not from the default.
    six->m_nDoubleSided = 1;
    cTestMaterial* bad = Make("bad");
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    // The reads follow the order of writing. Each refused one must still leave the file at the
    // next block, or the reads after it would fail for the wrong reason.
    EXPECT_TRUE(seven->Read(file, &m_pool));
    EXPECT_TRUE(six->Read(file, &m_pool));
    EXPECT_FALSE(bad->Read(file, &m_pool));
    EXPECT_FALSE(bad->Read(file, &m_pool));
    // The qualified call reads the base record alone, to match the bare block of version 2 written
    // last.
    EXPECT_FALSE(bad->eMaterial::Read(file, &m_pool));
    file.Close();
    EXPECT_EQ(seven->m_nLayer, 4);
    EXPECT_EQ(seven->m_nFlags, source->m_nFlags);
    EXPECT_EQ(seven->m_nBinBits, 0x21);
    EXPECT_EQ(seven->m_nDoubleSided, 1);
    EXPECT_EQ(seven->m_nBlendMode, 3);
    ASSERT_EQ(seven->m_hOverrides.GetSize(), 1);
    // The reference leads back to the very same live object, not to a copy of it.
    EXPECT_TRUE(seven->m_hOverrides[0] == over);
    ASSERT_EQ(seven->m_hMultipass.GetSize(), 2);
    EXPECT_TRUE(seven->m_hMultipass[1] == pass2);
    EXPECT_EQ(six->m_nLayer, 3);
    EXPECT_EQ(six->m_nDoubleSided, 0);
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomMtl]. FileVersion: [5/6]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomMtl]. FileVersion: [8/6]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eMaterial]. FileVersion: [2/1]"));
}

TEST_F(MaterialTest, OverrideSlotsAnswerOnlyTheirType) {
    cTestMaterial* base = Make("base");
    cTestMaterial* over = Make("over");
    base->m_hOverrides.Add(over);
    // Adds an empty handle, so that slot 1 exists but holds nothing.
    base->m_hOverrides.Add(cHandleT<eMaterial>());
    EXPECT_EQ(base->GetOverride(0, cTestMaterial::Type()), over);
    EXPECT_EQ(base->GetOverride(0, eGeomMtl::Type()), over);  // a derived class counts
    EXPECT_EQ(base->GetOverride(0, eMaterialSet::Type()), nullptr);
    // One slot below the list, one with the empty handle and one past the end: all answer null.
    for (int slot : {-1, 1, 2}) EXPECT_EQ(base->GetOverride(slot, eGeomMtl::Type()), nullptr) << slot;
}

}  // namespace
