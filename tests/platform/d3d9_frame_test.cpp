/*
 * Clears, presents and copies surfaces on a 64 x 48 Direct3D 9 device, then compares the result as
 * dumped PNG files, raw depth words or pixels read back. The dump tests share one path: a fresh
 * temporary folder, a setting that points the device at it, some presents, and a look at which
 * numbered files exist. Settings taken from the environment must be in place before CreateDevice
 * and can be dropped right after it. Folders are emptied before they are removed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../platform/src/d3d9/d3d9surface.h"
#include "d3d9fixture.h"
#include "d3d9png.h"
#include "d3d9testkit.h"

namespace {

TEST_F(D3D9Test, PresentWritesTheClearedFrameAsPng) {
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/kg_d3d9_frames_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The fixture's device exists by now, so the call has to reach a device that was created
    // without a dump folder.
    PlatD3D9SetFrameDump(folder);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Png png;
    ASSERT_TRUE(ReadPng(std::string(folder) + "/frame-000001.png", &png));
    ASSERT_EQ(png.width, 64u);
    ASSERT_EQ(png.height, 48u);
    // Three bytes a pixel, red first and no alpha: the clear colour 0xFF336699 must read back as
    // 0x33, 0x66, 0x99.
    for (size_t i = 0; i < png.rgb.size(); i += 3) {
        ASSERT_EQ(png.rgb[i], 0x33) << i;
        ASSERT_EQ(png.rgb[i + 1], 0x66) << i;
        ASSERT_EQ(png.rgb[i + 2], 0x99) << i;
    }
    EXPECT_TRUE(ReadPng(std::string(folder) + "/frame-000002.png", &png));
    // Null ends the dump. The third present must therefore succeed without leaving a
    // frame-000003.png.
    PlatD3D9SetFrameDump(nullptr);
    ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(ReadPng(std::string(folder) + "/frame-000003.png", &png));
    for (const char* name : {"/frame-000001.png", "/frame-000002.png"})
        std::remove((std::string(folder) + name).c_str());
    // rmdir takes an empty folder, so the frames have to go first.
    rmdir(folder);
}

// Without a call, the folder comes from KG_FRAMEDUMP when the device is created.
TEST_F(D3D9Test, FrameDumpFolderFromTheEnvironment) {
    char folder[] = "/tmp/kg_d3d9_env_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("KG_FRAMEDUMP", folder, 1);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters(8, 4, FALSE);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    // Unset before the first present, so the frame below shows that the device kept the folder it
    // found at creation.
    unsetenv("KG_FRAMEDUMP");
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF010203, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Png png;
    std::string file = std::string(folder) + "/frame-000001.png";
    ASSERT_TRUE(ReadPng(file, &png));
    EXPECT_EQ(png.width, 8u);
    // The third byte is the blue of the first pixel, the low byte of 0xFF010203.
    EXPECT_EQ(png.rgb[2], 0x03);
    device->Release();
    std::remove(file.c_str());
    rmdir(folder);
}

// In a test run KG_FRAMEDUMP_FIRST names the first frame written; the ones before are still counted.
TEST_F(D3D9Test, FrameDumpFromTheFirstFrameNamed) {
    char folder[] = "/tmp/kg_d3d9_first_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* testRun = std::getenv("KG_TEST_RUN");
    // Copied because setenv may invalidate the pointer getenv gave. The pointer itself serves
    // afterwards just to tell a variable that was unset from one that was set.
    const std::string wasTestRun = testRun ? testRun : "";
    setenv("KG_TEST_RUN", "1", 1);
    setenv("KG_FRAMEDUMP", folder, 1);
    setenv("KG_FRAMEDUMP_FIRST", "3", 1);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters(8, 4, FALSE);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    unsetenv("KG_FRAMEDUMP");
    unsetenv("KG_FRAMEDUMP_FIRST");
    if (testRun)
        setenv("KG_TEST_RUN", wasTestRun.c_str(), 1);
    else
        unsetenv("KG_TEST_RUN");
    // Nothing is cleared here, as the test asks which files exist and not what they show. The
    // third present is the first one to write.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    Png png;
    const std::string path = std::string(folder) + "/frame-00000";
    EXPECT_FALSE(ReadPng(path + "1.png", &png));
    EXPECT_FALSE(ReadPng(path + "2.png", &png));
    EXPECT_TRUE(ReadPng(path + "3.png", &png));
    std::remove((path + "3.png").c_str());
    rmdir(folder);
}

// Rectangles are clipped to the viewport; the colour-write mask does not apply to a clear.
TEST_F(D3D9Test, RectangleClearCoversExactlyItsRectangle) {
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Right and bottom are exclusive: columns 10 to 19 and rows 5 to 8, 40 pixels.
    const D3DRECT rect = {10, 5, 20, 9};
    ASSERT_EQ(m_pDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The viewport cuts the next rectangle, (30, 0)-(64, 48), to columns 30 and 31 of rows 0 to
    // 23.
    D3DVIEWPORT9 v = {0, 0, 32, 24, 0.0f, 1.0f};
    m_pDevice->SetViewport(&v);
    const D3DRECT beyond = {30, 0, 64, 48};  // only its part inside the viewport
    ASSERT_EQ(m_pDevice->Clear(1, &beyond, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    std::vector<DWORD> pixels = D3D9ReadBackBuffer(m_pDevice);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The two rectangles share no pixel, so the order of the two tests below does not
            // matter.
            DWORD expected = 0xFF000000;
            if (x >= 10 && x < 20 && y >= 5 && y < 9) expected = 0xFFFF0000;
            if (x >= 30 && x < 32 && y < 24) expected = 0xFF00FF00;
            ASSERT_EQ(pixels[y * 64 + x], expected) << x << ", " << y;
        }
}

// The depth surface's words (depth in the high 24 bits, stencil in the low byte) after a run of
// clears of the whole surface and of a part, each keeping what it does not clear. The words are
// read only at the end of a run, as a whole clear that nothing reads is written late. The null
// backend keeps depth in the surface's own bytes.
TEST_F(D3D9Test, DepthClearsKeepWhatTheyDoNotClear) {
    PlatD3D9SetBackend("null");
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    auto word = [&](int x, int y) {
        // Pitch counts bytes, so the row is found on a BYTE pointer before the cast lets x count
        // whole words.
        const BYTE* bytes = PlatD3D9SurfaceOf(depth)->Bytes() + y * PlatD3D9SurfaceOf(depth)->Pitch();
        return reinterpret_cast<const DWORD*>(bytes)[x];
    };
    // Depth 1.0 is 0xFFFFFF in 24 bits; above the stencil byte that makes 0xFFFFFF00.
    const DWORD far = 0xFFFFFFu << 8;
    const D3DRECT part = {8, 4, 16, 12};
    // One Clear call. A null pRect stands for the whole surface and goes with a rectangle count of
    // 0.
    struct Clear {
        const D3DRECT* pRect;
        DWORD nFlags;
        float fZ;
        DWORD nStencil;
    };
    // Begins every case, so the words start at depth 0 and stencil 0x7F whatever the case before
    // left.
    const Clear both = {nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0.0f, 0x7F};
    const Clear farZ = {nullptr, D3DCLEAR_ZBUFFER, 1.0f, 0};
    const Clear nearZ = {nullptr, D3DCLEAR_ZBUFFER, 0.0f, 0};
    const Clear partStencil = {&part, D3DCLEAR_STENCIL, 0.0f, 0x15};
    const Clear partFarZ = {&part, D3DCLEAR_ZBUFFER, 1.0f, 0};
    const Clear wholeStencil = {nullptr, D3DCLEAR_STENCIL, 0.0f, 0x03};
    struct Case {
        std::vector<Clear> clears;
        DWORD nInside, nOutside;  // inside the part and outside it
    };
    // The fifth case in steps: 0x7F everywhere, 0x15 inside the part, 0x03 everywhere, then far
    // depth inside alone. That leaves 0xFFFFFF03 inside and 0x03 outside.
    const Case cases[] = {
        {{both}, 0x7F, 0x7F},
        {{both, farZ}, far | 0x7F, far | 0x7F},
        {{both, farZ, partStencil}, far | 0x15, far | 0x7F},
        {{both, partStencil, nearZ}, 0x15, 0x7F},
        {{both, partStencil, wholeStencil, partFarZ}, far | 0x03, 0x03},
        {{both, wholeStencil, partFarZ, nearZ}, 0x03, 0x03},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        for (const Clear& c : cases[i].clears)
            ASSERT_EQ(device->Clear(c.pRect ? 1 : 0, c.pRect, c.nFlags, 0, c.fZ, c.nStencil), D3D_OK);
        // The part's first and last pixel, the pixel diagonally past its corner, and the last one
        // of the surface.
        EXPECT_EQ(word(8, 4), cases[i].nInside);
        EXPECT_EQ(word(15, 11), cases[i].nInside);
        EXPECT_EQ(word(16, 12), cases[i].nOutside);
        EXPECT_EQ(word(63, 47), cases[i].nOutside);
    }
    depth->Release();
    device->Release();
}

// Shrinks 64 x 48 to 16 x 12, four pixels to one each way. The lighter corner of 32 x 24 becomes 8
// x 6 texels, so (7, 5) is its last texel and (8, 6) lies just beyond it.
TEST_F(D3D9Test, StretchRectCopiesIntoRenderTargets) {
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    const D3DRECT corner = {0, 0, 32, 24};
    m_pDevice->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFA0B0C0, 1.0f, 0);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(16, 12, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* back = nullptr;
    target->GetSurfaceLevel(0, &level);
    m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const RECT from = {0, 0, 64, 48};
    ASSERT_EQ(m_pDevice->StretchRect(back, &from, level, nullptr, D3DTEXF_NONE), D3D_OK);
    std::vector<DWORD> pixels(16 * 12);
    ASSERT_TRUE(PlatD3D9ReadSurface(level, pixels.data(), 16 * 4));
    EXPECT_EQ(pixels[0], 0xFFA0B0C0u);
    EXPECT_EQ(pixels[7 + 5 * 16], 0xFFA0B0C0u);
    EXPECT_EQ(pixels[8 + 6 * 16], 0xFF102030u);
    // One column wider than the back buffer: the call must refuse the rectangle, not cut it to
    // fit.
    const RECT outside = {0, 0, 65, 48};
    EXPECT_EQ(m_pDevice->StretchRect(back, &outside, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // A surface cannot be copied onto itself.
    EXPECT_EQ(m_pDevice->StretchRect(level, nullptr, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // Drawing into the texture: the viewport follows the target.
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, level), D3D_OK);
    D3DVIEWPORT9 v;
    m_pDevice->GetViewport(&v);
    EXPECT_EQ(v.Width, 16u);
    // Takes the texture off the device again. With the level released too, the last Release can
    // return 0.
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    level->Release();
    EXPECT_EQ(target->Release(), 0u);
}

}  // namespace
