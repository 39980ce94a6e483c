/*
 * Checks the Direct3D 9 objects a program creates (buffers, textures, surfaces, vertex
 * declarations) through the public interfaces, with the return code as the first witness. The
 * tests built on the fixture share its device, and they probe ownership through the count that
 * Release returns, so an extra or missing Release changes the numbers after it. Messages are read
 * from one log; a test that must tell a new message from an older one clears it first. The exit
 * test builds its own device in a child process, and the last test runs two loader threads against
 * a drawing thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

#include "d3d9fixture.h"

namespace {

// One managed buffer of 2400 bytes goes through accepted and refused locks in turn. The order
// matters: each range or flag check runs while the buffer is unlocked, so its refusal cannot come
// from the nesting rule.
TEST_F(D3D9Test, BufferLocksGiveRealMemoryOfTheirRange) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(2400, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr),
              D3D_OK);
    void* data = nullptr;
    // Offset 0 with size 0 asks for the whole buffer, which is why the fill below may cover all
    // 2400 bytes.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memset(data, 0x5A, 2400);  // all 2,400 bytes writable (the sanitizer watches)
    // A refused nested lock leaves the first one standing: the next Unlock succeeds and the one
    // after it is refused, so locks do not stack.
    EXPECT_EQ(vb->Lock(0, 4, &data, 0), D3DERR_INVALIDCALL);  // nested
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);  // stray
    // 2000 + 401 = 2401, one byte more than the buffer has; the same offset with 400 bytes ends
    // exactly at 2400 and is accepted further down.
    EXPECT_EQ(vb->Lock(2000, 401, &data, 0), D3DERR_INVALIDCALL);
    // The offset is checked even when the size is 0: 2401 already lies outside the buffer.
    EXPECT_EQ(vb->Lock(2401, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("[d3d9] Lock: range 2000+401 is past the end of 2400 bytes\n"));
    ASSERT_EQ(vb->Lock(2000, 400, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    // The pointer starts at the locked offset, not at the buffer's start, so index 399 here is
    // byte 2000 + 399 = 2399 of the storage.
    static_cast<BYTE*>(data)[399] = 0x11;
    vb->Unlock();
    // The buffer was created without D3DUSAGE_DYNAMIC, and only that makes this call fail, as no
    // lock is open now.
    EXPECT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);  // static buffer
    EXPECT_TRUE(Logged("[d3d9] Lock: D3DLOCK_DISCARD on a static buffer\n"));
    UINT size = 0;
    const BYTE* bytes = static_cast<const BYTE*>(PlatD3D9GetBufferBytes(vb, &size));
    ASSERT_EQ(size, 2400u);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[2399], 0x11);  // NOOVERWRITE kept the storage
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 2400u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // Refused calls count as well: two locks succeeded and four were refused, for nesting, for
    // range twice and for the discard flag.
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "Lock"), 6u);
    EXPECT_EQ(vb->Release(), 0u);
}

// A discard must hand out other memory than the lock before it, yet storage that is no longer in
// use comes round again. Comparing the pointers of three locks in a row shows both.
TEST_F(D3D9Test, DiscardGivesFreshStorageOfDynamicBuffers) {
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                                           D3DPOOL_DEFAULT, &ib, nullptr),
              D3D_OK);
    void* first = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &first, 0), D3D_OK);
    std::memset(first, 0x22, 64);
    ib->Unlock();
    void* fresh = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &fresh, D3DLOCK_DISCARD), D3D_OK);
#if defined(KG_DEBUG)
    // Debug builds fill discarded storage with 0xCD; looking at the first and the last of the 64
    // bytes shows that the fill spans the buffer and that the 0x22 written before is not carried
    // over.
    EXPECT_EQ(static_cast<BYTE*>(fresh)[0], 0xCD);
    EXPECT_EQ(static_cast<BYTE*>(fresh)[63], 0xCD);
#endif
    EXPECT_NE(fresh, first) << "the first storage may still be read by the device";
    ib->Unlock();
    // Once nothing but the buffer holds the storage it gave up, the next discard takes it back.
    void* again = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &again, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(again, first);
#if defined(KG_DEBUG)
    EXPECT_EQ(static_cast<BYTE*>(again)[0], 0xCD) << "stale bytes still show";
#endif
    ib->Unlock();
    EXPECT_EQ(ib->Release(), 0u);
    // A depth format is no index format. The pointer still holds the address of the buffer just
    // released, so the null found below shows that a failed create clears its output.
    EXPECT_EQ(m_pDevice->CreateIndexBuffer(64, 0, D3DFMT_D16, D3DPOOL_DEFAULT, &ib, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ib, nullptr);
}

// Follows a mip chain from its largest level to 1 x 1 and checks size, pitch and bounds on the
// way, then how a level and its texture share a count, then block-compressed pitches and the
// refused combinations.
TEST_F(D3D9Test, TextureChainsAndPitches) {
    IDirect3DTexture9* t = nullptr;
    // Zero levels asks for the full chain. The longer side halves 64, 32, 16, 8, 4, 2, 1, which
    // makes seven levels, numbered 0 to 6.
    ASSERT_EQ(m_pDevice->CreateTexture(64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(t->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(2, &locked, nullptr, 0), D3D_OK);
    // Level 2 is 16 texels wide at 4 bytes each, so a row takes 64 bytes and its 8 rows take the
    // 512 bytes cleared below.
    EXPECT_EQ(locked.Pitch, 64);
    std::memset(locked.pBits, 0, 64 * 8);
    t->UnlockRect(2);
    ASSERT_EQ(t->LockRect(6, &locked, nullptr, 0), D3D_OK);  // 1 x 1
    EXPECT_EQ(locked.Pitch, 4);
    t->UnlockRect(6);
    EXPECT_EQ(t->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
    // The right edge is exclusive, so 65 reaches one texel beyond the 64 of level 0.
    RECT outside = {0, 0, 65, 1};
    EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    // A level shares its texture's count and names it as its container.
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(1, &level), D3D_OK);
    void* container = nullptr;
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, &container), D3D_OK);
    EXPECT_EQ(container, static_cast<void*>(t));
    // The count stood at 3: one from the create, one from GetSurfaceLevel and one from
    // GetContainer. The three releases that follow may go through either pointer, since texture
    // and level count together.
    EXPECT_EQ(t->Release(), 2u);
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(t->Release(), 0u);

    // The pitch of a DXT format is bytes per row of 4 x 4 blocks: 8 bytes a block for DXT1, 16 for
    // DXT5. Level 2 of an 8 texel texture is 2 wide but still takes one whole block, so 8 and 16.
    // DXT1 at 64 wide has 16 blocks, 16 * 8 = 128; DXT5 at level 1 is 32 wide with 8 blocks, 8 *
    // 16 = 128.
    const struct {
        D3DFORMAT format;
        UINT size;
        UINT level;
        INT pitch;
    } blocks[] = {{D3DFMT_DXT1, 8, 2, 8},
                  {D3DFMT_DXT5, 8, 2, 16},
                  {D3DFMT_DXT1, 64, 0, 128},
                  {D3DFMT_DXT5, 64, 1, 128}};
    for (const auto& b : blocks) {
        ASSERT_EQ(m_pDevice->CreateTexture(b.size, b.size, 0, 0, b.format, D3DPOOL_MANAGED, &t, nullptr),
                  D3D_OK);
        ASSERT_EQ(t->LockRect(b.level, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, b.pitch) << b.size << " level " << b.level;
        t->UnlockRect(b.level);
        t->Release();
    }
    // The chain of an 8 x 8 texture is 8, 4, 2, 1: four levels, so five are refused.
    EXPECT_EQ(m_pDevice->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3DERR_INVALIDCALL);  // more levels than the chain has
    EXPECT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &t, nullptr),
              D3DERR_INVALIDCALL);
    // The same usage and format are accepted in the default pool by the tests below; the managed
    // pool is what is refused here.
    EXPECT_EQ(m_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t,
                                       nullptr),
              D3DERR_INVALIDCALL);
}

// The rule holds for a texture made as a render target and for the device's own back buffer alike,
// although they are locked through different interfaces.
TEST_F(D3D9Test, RenderTargetsCannotBeLocked) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &target, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("[d3d9] LockRect: render targets and depth surfaces cannot be locked\n"));
    back->Release();
    target->Release();
}

// Follows one vertex buffer through create, bind, query and unbind. The count of live objects
// tells whether the buffer still exists at the moments when the test has given up its own
// reference.
TEST_F(D3D9Test, ReferenceCountsFollowBindings) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    EXPECT_EQ(vb->AddRef(), 2u);
    EXPECT_EQ(vb->Release(), 1u);
    UINT live = PlatD3D9LiveObjectCount();
    ASSERT_EQ(m_pDevice->SetStreamSource(0, vb, 0, 24), D3D_OK);
    EXPECT_EQ(vb->Release(), 1u);  // the binding holds it
    EXPECT_EQ(PlatD3D9LiveObjectCount(), live);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 1, stride = 0;
    ASSERT_EQ(m_pDevice->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);  // hands out a reference
    EXPECT_EQ(bound, vb);
    EXPECT_EQ(stride, 24u);
    EXPECT_EQ(bound->Release(), 1u);
    // The binding held the last reference, so unbinding destroys the buffer and the live count
    // falls by one. Neither vb nor bound may be used from here on.
    ASSERT_EQ(m_pDevice->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    EXPECT_EQ(PlatD3D9LiveObjectCount(), live - 1);

    // The device's bindings go with its last reference, the bound objects with them.
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    m_pDevice->SetTexture(3, t);
    // The texture stays bound to stage 3 with the binding as its only owner, so the pointer
    // remains usable for the call below.
    EXPECT_EQ(t->Release(), 1u);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(t->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, m_pDevice);
    // GetDevice added the reference given back here. The count returns to 1 although the texture
    // is alive, so a resource does not show in its device's count.
    EXPECT_EQ(owner->Release(), 1u);
}

// Every binding comes back from its getter with a reference of its own; Reset drops them all.
TEST_F(D3D9Test, BindingsRoundTripThroughTheirGetters) {
    IDirect3DDevice9* d = m_pDevice;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DTexture9* target = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    const DWORD ps[] = {0xFFFF0101, 0x0000FFFF};
    ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(
        d->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    ASSERT_EQ(d->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    ASSERT_EQ(d->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              D3D_OK);
    ASSERT_EQ(d->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(d->CreatePixelShader(ps, &pixel), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    target->GetSurfaceLevel(0, &level);

    ASSERT_EQ(d->SetTexture(15, texture), D3D_OK);
    ASSERT_EQ(d->SetIndices(indices), D3D_OK);
    ASSERT_EQ(d->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(d->SetPixelShader(pixel), D3D_OK);
    ASSERT_EQ(d->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(d->SetDepthStencilSurface(depth), D3D_OK);
    // Both calls are refused, the first for its target index and the second because a depth
    // surface cannot be a colour target. GetRenderTarget below still returns the level, so a
    // refused call leaves the binding alone.
    EXPECT_EQ(d->SetRenderTarget(1, level), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetRenderTarget(0, depth), D3DERR_INVALIDCALL);

    IDirect3DBaseTexture9* gotTexture = nullptr;
    IDirect3DIndexBuffer9* gotIndices = nullptr;
    IDirect3DVertexDeclaration9* gotDeclaration = nullptr;
    IDirect3DPixelShader9* gotPixel = nullptr;
    IDirect3DSurface9* gotTarget = nullptr;
    IDirect3DSurface9* gotDepth = nullptr;
    ASSERT_EQ(d->GetTexture(15, &gotTexture), D3D_OK);
    ASSERT_EQ(d->GetIndices(&gotIndices), D3D_OK);
    ASSERT_EQ(d->GetVertexDeclaration(&gotDeclaration), D3D_OK);
    ASSERT_EQ(d->GetPixelShader(&gotPixel), D3D_OK);
    ASSERT_EQ(d->GetRenderTarget(0, &gotTarget), D3D_OK);
    ASSERT_EQ(d->GetDepthStencilSurface(&gotDepth), D3D_OK);
    EXPECT_EQ(gotTexture, static_cast<IDirect3DBaseTexture9*>(texture));
    EXPECT_EQ(gotIndices, indices);
    EXPECT_EQ(gotDeclaration, declaration);
    EXPECT_EQ(gotPixel, pixel);
    EXPECT_EQ(gotTarget, level);
    EXPECT_EQ(gotDepth, depth);
    // Creator's, binding's and getter's references.
    EXPECT_EQ(gotTexture->Release(), 2u);
    EXPECT_EQ(gotIndices->Release(), 2u);
    EXPECT_EQ(gotDeclaration->Release(), 2u);
    EXPECT_EQ(gotPixel->Release(), 2u);
    // The level counts with its texture: create, GetSurfaceLevel, binding and getter make 4, and
    // this release leaves 3.
    EXPECT_EQ(gotTarget->Release(), 3u);  // the level's own reference too
    EXPECT_EQ(gotDepth->Release(), 2u);

    IDirect3DSurface9* back = nullptr;
    d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Binding the back buffer takes the texture's count from 3 to 2 and releasing the level takes
    // it to 1, so the loop below brings the target to 0. The depth surface is still bound and
    // stays at 1.
    d->SetRenderTarget(0, back);
    back->Release();
    level->Release();
    for (IUnknown* object : std::initializer_list<IUnknown*>{target, depth})
        EXPECT_EQ(object->Release(), object == depth ? 1u : 0u);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    EXPECT_EQ(d->Reset(&p), D3DERR_INVALIDCALL);  // the depth surface, bound, is of the default pool
    // This drops the depth surface's last reference; with no default pool object left, the same
    // Reset succeeds.
    d->SetDepthStencilSurface(nullptr);
    ASSERT_EQ(d->Reset(&p), D3D_OK);
    for (IUnknown* object : std::initializer_list<IUnknown*>{texture, indices, declaration, pixel})
        EXPECT_EQ(object->Release(), 0u);
}

TEST_F(D3D9Test, LeakedObjectsAreReportedWithTheirCreatingCall) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3D9TestLog().clear();
    // The texture must still be alive when the report is made, so it is released only afterwards.
    EXPECT_EQ(PlatD3D9ReportLiveObjects(), 5u);  // Direct3D, device, back buffer, depth surface, texture
    // The creating call is logged with its arguments as numbers, usage in hexadecimal: format 21
    // is D3DFMT_A8R8G8B8 and pool 1 is D3DPOOL_MANAGED.
    EXPECT_TRUE(Logged("created by CreateTexture(64, 32, 0, 0x0, 21, 1)\n"));
    t->Release();
}

TEST(D3D9Exit, ObjectsAliveAtExitAreLogged) {
    // In this style the child process runs the test binary anew instead of going on from a fork,
    // so objects made by earlier tests are not in its exit report.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child gives up device and Direct3D but not the texture, then leaves through std::exit.
    // The pattern is matched against the child's stderr and is a regular expression, hence the
    // escaped brackets; 827611204 is the numeric value of D3DFMT_DXT1.
    EXPECT_EXIT(
        {
            IDirect3D9* d3d = Direct3DCreate9(32);
            D3DPRESENT_PARAMETERS p = D3D9TestParameters();
            IDirect3DDevice9* device = nullptr;
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
            IDirect3DTexture9* t = nullptr;
            device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr);
            device->Release();
            d3d->Release();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "created by CreateTexture\\(8, 8, 1, 0x0, 827611204, 1\\)");
}

// A good declaration must read back whole, each bad element must be refused with its own reason,
// and SetFVF must judge a vertex format when it is set, before any draw.
TEST_F(D3D9Test, DeclarationsAndFormatsAreChecked) {
    const D3DVERTEXELEMENT9 good[] = {{0, 0, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_POSITION, 0},
                                      {0, 8, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_NORMAL, 0},
                                      {1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                      D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexDeclaration(good, &decl), D3D_OK);
    D3DVERTEXELEMENT9 back[4];
    UINT count = 4;
    ASSERT_EQ(decl->GetDeclaration(back, &count), D3D_OK);
    // The count includes the end marker: three elements and the marker, whose stream is 0xFF.
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(back[2].Stream, 1);
    EXPECT_EQ(back[3].Stream, 0xFF);
    decl->Release();

    const struct {
        D3DVERTEXELEMENT9 bad;
        const char* reason;
    } cases[] = {
        {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0}, "element 1: stream 16 out of range"},
        {{0, 14, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
         "element 1: offset 14 is not a multiple of 4"},
        {{0, 12, 8 /* UBYTE4N */, 0, D3DDECLUSAGE_TEXCOORD, 0}, "element 1: type 8 not supported"},
        {{0, 12, D3DDECLTYPE_FLOAT2, 1, D3DDECLUSAGE_TEXCOORD, 0}, "element 1: method 1 not supported"},
        {{0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
         "element 1: usage 0 repeated with its index"},
    };
    for (const auto& c : cases) {
        // The bad element always stands second, after a valid position of 12 bytes, so each reason
        // names element 1. The repeated usage case needs that first position to clash with.
        const D3DVERTEXELEMENT9 list[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, c.bad, D3DDECL_END()};
        // Without clearing, a reason logged by an earlier case could satisfy the check for this
        // one.
        D3D9TestLog().clear();
        EXPECT_EQ(m_pDevice->CreateVertexDeclaration(list, &decl), D3DERR_INVALIDCALL) << c.reason;
        EXPECT_TRUE(Logged(std::string("[d3d9] CreateVertexDeclaration: ") + c.reason + "\n"))
            << D3D9TestLog();
    }
    // A list without its end marker is read no further than the longest declaration.
    std::vector<D3DVERTEXELEMENT9> endless(MAXD3DDECLLENGTH + 1);
    for (size_t i = 0; i < endless.size(); ++i)
        endless[i] = {0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i % 16)};
    EXPECT_EQ(m_pDevice->CreateVertexDeclaration(endless.data(), &decl), D3DERR_INVALIDCALL);

    for (DWORD fvf : {0u, 0x002u, 0x142u, 0x252u, 0x012u}) EXPECT_EQ(m_pDevice->SetFVF(fvf), D3D_OK) << fvf;
    for (DWORD fvf : {0x004u, 0x300u, 0x102u | 0x10000u, 0x080u})
        EXPECT_EQ(m_pDevice->SetFVF(fvf), D3DERR_INVALIDCALL) << fvf;
}

// The buffers hold exactly 4 vertices of 24 bytes and 6 indices of 2 bytes, so each draw either
// just fits or is one step too far. The test never fills them: what is judged is the range each
// call's arguments describe.
TEST_F(D3D9Test, DrawsStayInsideTheirBuffers) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(24 * 4, 0, 0x142, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    m_pDevice->SetFVF(0x142);
    m_pDevice->SetStreamSource(0, vb, 0, 24);
    m_pDevice->SetIndices(ib);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    // A strip of 2 triangles uses 2 + 2 = 4 vertices, 0 to 3. Starting at 1, as the next call
    // does, would need vertex 4.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    // Two listed triangles take 6 indices, all there are; a start index of 1 would need a seventh.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);
    // The base vertex shifts the range of 4 vertices: 1 makes it 1 to 4, past the end, and -1 in
    // the next call makes it begin before the buffer.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "DrawIndexedPrimitive"), 4u);
    // The device still has both buffers bound, so these calls give up only the creator's
    // references.
    vb->Release();
    ib->Release();
}

// Loaders fill buffers while the main thread draws: every call is serialised on the device.
TEST_F(D3D9Test, ThreadsCreateFillAndReleaseWhileAnotherDraws) {
    IDirect3DVertexBuffer9* stream = nullptr;
    ASSERT_EQ(
        m_pDevice->CreateVertexBuffer(24 * 3, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &stream, nullptr),
        D3D_OK);
    // Each thread writes a slot of its own, so the counters need no lock; they are added up only
    // after both joins.
    int failures[3] = {};
    auto loader = [&](int slot) {
        for (int i = 0; i < 1000; ++i) {
            IDirect3DVertexBuffer9* vb = nullptr;
            void* data = nullptr;
            if (m_pDevice->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr) !=
                    D3D_OK ||
                vb->Lock(0, 0, &data, 0) != D3D_OK) {
                ++failures[slot];
                continue;
            }
            // The fill happens between Lock and Unlock, outside any device call, so it can overlap
            // with the other threads' work.
            std::memset(data, i & 0xFF, 256);
            // No one else holds this buffer, so anything but 0 from Release means that the count
            // went wrong under the threads.
            if (vb->Unlock() != D3D_OK || vb->Release() != 0) ++failures[slot];
        }
    };
    std::thread a(loader, 0), b(loader, 1);
    for (int i = 0; i < 1000; ++i) {
        // Each step runs only if those before it succeeded, so a pass of the loop adds at most one
        // failure however many calls it skips.
        bool ok = m_pDevice->BeginScene() == D3D_OK;
        ok = ok && m_pDevice->SetRenderState(D3DRS_ALPHAREF, i & 0xFF) == D3D_OK;
        ok = ok && m_pDevice->SetFVF(0x142) == D3D_OK;
        ok = ok && m_pDevice->SetStreamSource(0, stream, 0, 24) == D3D_OK;
        void* data = nullptr;
        // The buffer is discarded while it is bound and may have been used by the previous pass's
        // draw, so the loop also exercises the change of storage under load.
        ok = ok && stream->Lock(0, 0, &data, D3DLOCK_DISCARD) == D3D_OK && stream->Unlock() == D3D_OK;
        ok = ok && m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1) == D3D_OK;
        ok = ok && m_pDevice->EndScene() == D3D_OK;
        failures[2] += !ok;
    }
    a.join();
    b.join();
    EXPECT_EQ(failures[0] + failures[1] + failures[2], 0);
    // Unbinding first leaves the creator's reference as the last one, which is why the release
    // below must return 0.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(stream->Release(), 0u);
}

}  // namespace
