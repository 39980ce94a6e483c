#pragma once
// Test helpers for the screen effects (camera effects, sprite and water filters): a texture map
// that draws only a sub-rectangle of itself, the sprite tests' fixture with camera effects made in
// its pool and a draw list over a viewport camera, and the frames of the OpenGL backend.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ccore/cclass.h"
#include "common/testtypeids.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/eworld/ecamerabins.h"
#include "etexturewriter.h"
#include "rendertargettestkit.h"
#include "spritetestkit.h"

// A texture map whose image is the rectangle m_rect of it.
class TestSubRectTexture : public eTextureMap {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestSubRectTexture, eTextureMap>(
            "TestSubRectTexture", "Test Sub-Rectangle Texture", TESTTYPE_SUBRECTTEXTURE);
        return s_pType;
    }
    explicit TestSubRectTexture(cBase* owner = nullptr) : eTextureMap(owner) {}
    cType* GetType() const override { return Type(); }
    void GetTexCoordRect(float rect[4]) const override {
        for (int i = 0; i < 4; ++i) rect[i] = m_rect[i];
    }

    float m_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

class cScreenEffectTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        if (HasFatalFailure()) return;
        eCameraEffect::InstallSlotHooks();
        m_camera.Reset();
        m_pBins = std::make_unique<eCameraBins>(eCameraBins::BIN_SCREEN, nullptr);
    }
    void TearDown() override {
        m_pBins.reset();
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        cSpriteTest::TearDown();
    }
    // An effect of one layer per material, in the layer given, networked so that slots replicate it.
    eCameraEffect* Effect(std::initializer_list<eSpriteMtl*> materials, int layer = 3) {
        eCameraEffect* effect = Make<eCameraEffect>();
        effect->AddFlags(cObject::OF_NETWORKED);
        for (eSpriteMtl* material : materials) {
            auto* l = new (m_pool.GetAllocator()->Alloc(sizeof(eCameraEffectLayer), 16, "test", __LINE__))
                eCameraEffectLayer(effect);
            l->m_nLayer = layer;
            l->m_hMaterial = material;
            effect->m_layers.Add(l);
        }
        return effect;
    }
    // The list with the camera as viewport camera 0.
    eCameraBins& Bins() {
        if (m_pBins->GetCameraCount() == 0) m_pBins->AddCamera(&m_camera, 0);
        return *m_pBins;
    }

    eCamera m_camera;
    std::unique_ptr<eCameraBins> m_pBins;
};

// Frames of the OpenGL backend on the path of the parameter: textures with texels, the sprite tests'
// material, and the back buffer read back.
class cScreenFrameTest : public cGLRenderTargetTest {
protected:
    void SetUp() override {
        TestSpriteMtl::PixelShader();  // made with the device's shaders
        cGLRenderTargetTest::SetUp();
        if (HasFatalFailure()) return;
        eCameraEffect::InstallSlotHooks();
    }
    void TearDown() override {
        eMaterial::EndCurrent();
        cGLRenderTargetTest::TearDown();
    }
    // A texture of class T (an eTextureMap) with the texels, point sampled, read back through its
    // record; the lock is free.
    template <class T = eTextureMap>
    T* Texture(const eImageRGBA& image, const char* name) {
        eTextureMap source;
        source.SetName(name);
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        cFile file;
        EXPECT_TRUE(file.Create(Path(name).c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        T* map = Make<T>();
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        EXPECT_TRUE(map->Read(file, &m_pool));
        file.Close();
        return map;
    }
    TestSpriteMtl* Material(eTexture* texture) {
        TestSpriteMtl* material = Make<TestSpriteMtl>();
        material->m_hTextures[0] = texture;
        return material;
    }
    // An image of one colour (r, g, b, a bytes).
    static eImageRGBA Solid(int width, int height, uint32_t rgba) {
        eImageRGBA image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) image.At(x, y)[c] = uint8_t(rgba >> (24 - 8 * c));
        return image;
    }
    // Every texel its own colour, opaque.
    static eImageRGBA Distinct(int width, int height) {
        eImageRGBA image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* t = image.At(x, y);
                t[0] = uint8_t(x * 255 / std::max(1, width - 1));
                t[1] = uint8_t(y * 255 / std::max(1, height - 1));
                t[2] = uint8_t((x * 7 + y * 13) * 37 % 256);
                t[3] = 255;
            }
        return image;
    }
    // The texel as A8R8G8B8.
    static uint32_t Packed(const eImageRGBA& image, int x, int y) {
        const uint8_t* t = image.At(x, y);
        return uint32_t(t[3]) << 24 | uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2];
    }
    // The back buffer as A8R8G8B8 rows from the top; outside a scene, the lock free.
    std::vector<DWORD> Frame(int width, int height) {
        std::vector<DWORD> pixels(size_t(width) * height);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), width * 4));
        back->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }
    // The largest difference of one channel.
    static int Difference(uint32_t a, uint32_t b) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        return most;
    }
};
