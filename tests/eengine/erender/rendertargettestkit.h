#pragma once
// Test helper for render targets and the textures drawn into them: the video layer of the texture
// tests, a pool with its video child pool, objects made in it with handles, and the device's call
// counts whether or not the test holds the lock.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cthread.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/efilteredtexture.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo.h"
#include "texturetestkit.h"

class cRenderTargetTest : public cTextureVideoTest {
protected:
    void SetUp() override {
        cTextureVideoTest::SetUp();
        m_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_videoPool);
        m_pDevice = Device();
    }
    void TearDown() override {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        m_objects.clear();
        cTextureVideoTest::TearDown();
    }
    // An object of the pool with a GUID and a handle, destroyed after the test.
    template <class T>
    T* Make() {
        T* object = new (m_pool.GetAllocator()->Alloc(sizeof(T), alignof(T), "test", __LINE__)) T;
        object->SetGUID(cGUID(0x52540000, ++m_nNext));
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }
    eRenderTarget* MakeTarget(int width, int height, bool depth = false, bool stencil = false) {
        eRenderTarget* target = Make<eRenderTarget>();
        target->m_nWidth = static_cast<int16_t>(width);
        target->m_nHeight = static_cast<int16_t>(height);
        target->m_bDepthBuffer = depth;
        target->m_bUseStencilTarget = stencil;
        target->CreateSurfaces();
        return target;
    }
    eFilteredTexture* MakeFiltered(eRenderTarget* target) {
        eFilteredTexture* texture = Make<eFilteredTexture>();
        texture->m_hRenderTarget = target;
        return texture;
    }
    // Render target 0 now (its reference let go); the test holds the lock.
    IDirect3DSurface9* CurrentTarget() {
        IDirect3DSurface9* surface = nullptr;
        m_pDevice->GetRenderTarget(0, &surface);
        if (surface) surface->Release();
        return surface;
    }
    // Level 0 of the target as A8R8G8B8 texels, row by row from the top; the lock is free.
    std::vector<DWORD> Texels(eRenderTarget* target) {
        std::vector<DWORD> texels(size_t(target->m_nWidth) * target->m_nHeight);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* level = nullptr;
        target->GetD3DTexture()->GetSurfaceLevel(0, &level);
        EXPECT_TRUE(PlatD3D9ReadSurface(level, texels.data(), target->m_nWidth * 4));
        level->Release();
        eVideoPlatform::Lock(false);
        return texels;
    }
    UINT Calls(const char* method) { return PlatD3D9CountCalls(m_pDevice, method); }
    void ClearCalls() { PlatD3D9ClearCallLog(m_pDevice); }

    cStaticMemPool m_pool{"RenderTargetTest", 0x20000, 0};
    cStaticMemPool m_videoPool{"RenderTargetTestVideo", 0x4000, 0};
    IDirect3DDevice9* m_pDevice = nullptr;
    std::vector<cBase*> m_objects;
    uint32_t m_nNext = 0;
};

// The OpenGL backend's two drawing paths, for tests run on each: the options added to the command
// line and the instance's name.
struct cDrawPath {
    const char* options;
    const char* name;
};
inline auto DrawPaths() { return ::testing::Values(cDrawPath{"", "Shaders"}, cDrawPath{"/ffp", "Fixed"}); }
inline std::string DrawPathName(const ::testing::TestParamInfo<cDrawPath>& info) { return info.param.name; }

// Render targets on the OpenGL backend, on the path of the parameter (or of m_sOptions, which a
// test may change before it starts the layer again), with the screen size the test chooses.
class cGLRenderTargetTest : public cRenderTargetTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    const char* CommandLine() const override {
        m_sLine = std::string(ScreenSize()) + " " + m_sOptions;
        return m_sLine.c_str();
    }
    virtual const char* ScreenSize() const { return "/width 64 /height 64"; }
    bool Shaders() const { return m_sOptions.empty(); }

    std::string m_sOptions = GetParam().options;
    mutable std::string m_sLine;
};
