/*
 * Lets a test draw sprites and then check them from two sides: the arguments that reached the
 * material, and the vertices left in the stream. Begin sets the states that a batch shares,
 * BeginSprite the transform and tint of one sprite, and End puts back the depth and blend
 * switches; each of the first two has a shader and a fixed-function branch. The fixture holds the
 * video lock and an open scene around the test body. Materials from Make belong to the base
 * fixture, grouped ones go with the factory, which must be installed first.
 */
#pragma once
// Test helpers for sprites and fonts: a sprite material that draws texture x vertex colour x its
// colour with source-alpha blending and no depth writes, and records what BeginSprite was given; the
// video layer of the render-target tests with textures made in its pool; and the vertices that the
// draws wrote into the dynamic stream.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ccore/cclass.h"
#include "common/testtypeids.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "grouptestfactory.h"
#include "mmath/mmatrix44.h"
#include "rendertargettestkit.h"

class TestSpriteMtl : public eSpriteMtl {
public:
    // The arguments as the caller gave them; camera stays null for a sprite drawn in screen space.
    struct Call {
        eCamera* camera;
        mMatrix4 world;
        uint32_t color;
        float alpha;
    };

    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestSpriteMtl, eSpriteMtl>(
            "TestSpriteMtl", "Test Sprite Material", TESTTYPE_SPRITEMTL);
        return s_pType;
    }
    explicit TestSpriteMtl(cBase* owner = nullptr) : eSpriteMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eSpriteMtl::CopyFrom(source); }

    void Begin(eCamera* camera, eWorld* world) override {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        eVideoPlatform::SetCullMode(0);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
        eVertexShader::Set(camera, ePassThroughShader::GetVertexShader());
        if (eVideoPlatform::HasPixelShaders()) {
            ePixelShader::Set(PixelShader());
        } else {
            // Without pixel shaders the same product takes two stages: stage 0 multiplies texture
            // by vertex colour, stage 1 multiplies that by the texture factor BeginSprite sets.
            // Disabling stage 2 ends the chain, so settings left there by another material have no
            // effect.
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
            device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
            device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
            device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        }
        ++m_nBegins;
    }
    // Restores only these three switches. Cull mode, lighting, blend factors, shaders and texture
    // stay as Begin set them, so the next user of the device must set what it needs.
    void End() override {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    void BeginSprite(eCamera* camera, const mMatrix4& world, const mColor& color, float alphaScale) override {
        // Recorded before a null camera is replaced below, so a test can tell screen sprites from
        // world sprites.
        m_calls.push_back({camera, world, color.GetPacked(), alphaScale});
        // Declared outside the if because camera may point to it until the transforms are set.
        eCamera screen;
        if (!camera) {
            screen.SetScreenOrtho(nullptr);
            camera = &screen;
        }
        float a, r, g, b;
        color.GetARGB(a, r, g, b);
        float ta, tr, tg, tb;
        m_color.GetARGB(ta, tr, tg, tb);
        // Sprite colour times material colour, in the order r, g, b, a of a shader constant. Only
        // alpha takes the extra scale: a sprite alpha of 0.5, a material alpha of 0.5 and a scale
        // of 0.5 give 0.125.
        const float tint[4] = {r * tr, g * tg, b * tb, a * ta * alphaScale};
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        const mMatrix44 local(world);
        if (eVideoPlatform::HasVertexShaders()) {
            mMatrix44 clip;
            // Matrices here use row vectors, so the transpose puts the factors of one clip
            // coordinate in each of the registers c0 to c3.
            clip.SetMultiplyTranspose(local, camera->GetViewProjection());
            device->SetVertexShaderConstantF(0, clip.Floats(), 4);
        } else {
            eVideoPlatform::SetTransforms(camera);
            eVideoPlatform::SetWorldTransform(local);
        }
        if (eVideoPlatform::HasPixelShaders()) {
            device->SetPixelShaderConstantF(0, tint, 1);
        } else {
            // SetFloat takes alpha first, hence tint[3] in front. The packed factor has eight bits
            // a channel, so this path is coarser than the float constant.
            mColor factor;
            factor.SetFloat(tint[3], tint[0], tint[1], tint[2]);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, factor.GetPacked());
        }
    }

    // texture x vertex colour x c0.
    static ePixelShader* PixelShader() {
        using namespace eShaderTokens;
        static constexpr auto TOKENS =
            eShaderTokens::PixelShader(tex(t(0)), mul(r(0), t(0), v(0)), mul(r(0), r(0), c(0)));
        // Built on the first call, which is why the fixture calls this before it starts the video
        // layer. The tokens are static too, so the pointer passed here stays valid as long as the
        // shader.
        static ePixelShader s_shader(TOKENS.Data());
        return &s_shader;
    }

    // One entry for each BeginSprite, in drawing order; nothing here clears it between batches.
    std::vector<Call> m_calls;
    int m_nBegins = 0;
};

// One vertex of the dynamic stream.
struct SpriteVertex {
    // The layout must match the stream's vertices byte for byte, 24 bytes each, since WrittenSince
    // copies them raw.
    float x, y, z;
    uint32_t color;
    float u, v;
};

class cSpriteTest : public cRenderTargetTest {
protected:
    // Follows each record in its file, so a Read that takes too few or too many bytes is caught
    // when the trailer does not match.
    static constexpr uint32_t RECORD_TRAILER = 0x5EA1ED00;

    void SetUp() override {
        TestSpriteMtl::PixelShader();  // made with the device's shaders
        cRenderTargetTest::SetUp();
        eVideoPlatform::Lock(true);
        m_pDevice->BeginScene();
    }
    void TearDown() override {
        // Comes first, while the scene is open, the lock is held and the materials still exist.
        eMaterial::EndCurrent();
        m_pDevice->EndScene();
        eVideoPlatform::Lock(false);
        if (m_pFactory) {
            // The pool must not keep a pointer to the factory once it is deleted.
            m_pool.SetFactory(nullptr);
            delete m_pFactory;  // and the grouped materials
        }
        cRenderTargetTest::TearDown();
    }
    // A factory on the pool with a material group, so that records' material references resolve.
    void InstallMaterialGroup() {
        m_pFactory = cGroupTestFactory::Install(&m_pool, cGUID(0x53505200, 1));
        // A failure returns from this function only; the test has to check for it before it uses
        // the factory.
        ASSERT_NE(m_pFactory, nullptr);
        m_pFactory->AddGroup<eMaterialGroup>(&m_pool);
    }
    // A material in that group under a fresh GUID.
    TestSpriteMtl* GroupedMaterial(eTexture* texture) {
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(TestSpriteMtl), 16, "test", __LINE__);
        TestSpriteMtl* material = new (memory) TestSpriteMtl();
        material->m_hTextures[0] = texture;
        // Needs InstallMaterialGroup first. The material is not added to m_objects, so the base
        // fixture does not delete it a second time.
        cGroup* group = m_pFactory->FindGroup(material->GetType());
        EXPECT_TRUE(group && group->AddObject(material, cGUID(0x53505000, ++m_nGrouped), false, true));
        return material;
    }
    // What the function writes, then a trailer block; the record read back, the trailer checked.
    template <class F>
    void WriteRecord(const char* name, F&& content) {
        cFile file;
        ASSERT_TRUE(file.Create(Path(name).c_str()));
        content(file);
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(RECORD_TRAILER);
        trailer.End();
        file.Close();
    }
    bool ReadRecord(const char* name, cBase& object) {
        cFile file;
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        const bool ok = object.Read(file, &m_pool);
        // Checked even when Read returned false, so a test of a refused record still expects the
        // whole record to be consumed.
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), RECORD_TRAILER);
        trailer.End();
        file.Close();
        return ok;
    }
    // A texture of the size without texels, for what only reads its size.
    eTextureMap* MakeTexture(int width, int height, uint8_t filter = 1) {
        eTextureMap* texture = Make<eTextureMap>();
        // The size fields are signed 16-bit, so keep sizes at or below 32767.
        texture->m_nWidth = static_cast<int16_t>(width);
        texture->m_nHeight = static_cast<int16_t>(height);
        texture->m_bFilter = filter;
        return texture;
    }
    // The standard sprite material of the texture, as content would use it.
    eStandardSpriteMtl* StandardMaterial(eTexture* texture) {
        eStandardSpriteMtl* material = Make<eStandardSpriteMtl>();
        material->m_hTextures[0] = texture;
        return material;
    }
    TestSpriteMtl* MakeMaterial(eTexture* texture) {
        TestSpriteMtl* material = Make<TestSpriteMtl>();
        material->m_hTextures[0] = texture;
        return material;
    }
    // Where the next batch will start (no wrap in these tests).
    int32_t StreamMark() const { return eVertexBuffer::GetStream(0).nPosition; }
    // The vertices written since the mark.
    std::vector<SpriteVertex> WrittenSince(int32_t mark) const {
        const eVertexBuffer::Stream& s = eVertexBuffer::GetStream(0);
        UINT size = 0;
        const auto* bytes = static_cast<const uint8_t*>(PlatD3D9GetBufferBytes(s.pVB, &size));
        std::vector<SpriteVertex> out;
        // Positions count vertices, not bytes: a mark of 4 and a position of 10 give six vertices,
        // the first at byte 96. The result is empty if nothing was drawn or the buffer has no
        // bytes to show.
        for (int32_t i = mark; i < s.nPosition && bytes; ++i) {
            SpriteVertex v;
            std::memcpy(&v, bytes + size_t(i) * sizeof(SpriteVertex), sizeof(v));
            out.push_back(v);
        }
        return out;
    }

    // Null unless the test installed a material group; TearDown relies on that.
    cGroupTestFactory* m_pFactory = nullptr;
    uint32_t m_nGrouped = 0;
};
