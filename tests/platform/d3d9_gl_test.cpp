// The OpenGL backend, headless on Mesa's llvmpipe: what it draws, read back and compared with
// values the tests compute themselves. Without an OpenGL context the tests are skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <GL/glcorearb.h>

#include "d3d9fixture.h"
#include "d3d9png.h"
#include "d3d9testkit.h"

// The software rasteriser's own worker threads are not instrumented, so ThreadSanitizer sees their
// hand-offs as races.
bool g_bWindowSystemUsed = false;

#if defined(KG_TSAN)
// The window test adds SDL's and X's own uninstrumented threads and callbacks.
extern "C" const char* __tsan_default_suppressions() {
    // One pattern to a line. A race report is dropped when a frame of its stacks matches a pattern
    // by function, file or module.
    return "race:swrast_dri.so\nrace:libSDL2\nrace:libX11\nrace:libxcb\nrace:libGLX\nrace:libdbus-1\n";
}
#else
// Read at the leak check, when the process ends. The window system's libraries (SDL's video, the
// desktop bus, X) keep blocks for the process, some of which the quick unwinder can place no
// further than the allocator: a process that used a window accepts those too.
extern "C" const char* __lsan_default_suppressions() {
    if (g_bWindowSystemUsed)
        return "leak:_dlerror_run\nleak:add_to_global_resize\nleak:_dl_exception_create\n"
               "leak:_dl_map_object_deps\nleak:libSDL2\nleak:libdbus-1\nleak:libasan\n";
    // A process that opened no window gets the short list, so leaks through SDL or D-Bus are still
    // reported there.
    return "leak:_dlerror_run\nleak:add_to_global_resize\nleak:_dl_exception_create\n";
}
#endif

namespace {

// Opcode numbers as they stand in the low bits of a Direct3D shader instruction token. The tests
// spell their programs as DWORD lists, an opcode followed by its destination and source tokens.
enum { MOV = 1, ADD = 2, SUB = 3, MAD = 4, MUL = 5, RCP = 6, RSQ = 7, DP3 = 8, DP4 = 9, MIN = 10, MAX = 11 };
enum { SLT = 12, SGE = 13, LRP = 18, M4X4 = 20, DCL = 31, TEXLD = 66 };

// The layout follows FVF below and the offsets 0, 12 and 16 in ShaderDeclaration, 24 bytes in all.
// A change to the members needs the same change in both.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
// The flags carry no offsets: Direct3D reads position, diffuse colour and texture coordinates in
// that fixed order, whichever way they are combined here.
const DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// In an A8R8G8B8 value shift 24 gives alpha, 16 red, 8 green and 0 blue.
int Channel(DWORD pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Channels within 3 of each other.
::testing::AssertionResult Near(DWORD actual, DWORD expected, int tolerance = 3) {
    // All four channels are compared, alpha included, and the first one out of tolerance ends the
    // check with both whole values in the message.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "0x%08X is not near 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// Adds to the base fixture what a drawing test needs: Begin clears and sets a plain state,
// DrawList or a direct DrawPrimitive draws, End closes the scene and Pixels reads the target.
// Objects passed to Keep live until TearDown, so tests can create buffers, textures and shaders
// without releasing them.
class D3D9GLTest : public D3D9Test {
protected:
    // A skip in SetUp keeps the test body from running, yet TearDown still runs, so TearDown must
    // cope with a fixture that made no resources.
    void SetUp() override {
        D3D9Test::SetUp();
        if (Logged("no OpenGL context")) GTEST_SKIP() << "no OpenGL context here";
    }
    // The kept objects go before the base class takes down the device they were created on.
    void TearDown() override {
        for (IUnknownLike* r : m_resources) r->Release();
        m_resources.clear();
        D3D9Test::TearDown();
    }
    // Gives COM objects of different interfaces one type, so a single list can release them. The
    // returned count is dropped.
    struct IUnknownLike {
        virtual ~IUnknownLike() = default;
        virtual void Release() = 0;
    };
    // Takes over the caller's one reference without adding another. The caller may go on using the
    // pointer but must not release it.
    template <class T>
    T* Keep(T* object) {
        // Holder has no destructor that releases. Deleting one leaves the COM object alone, and
        // the reference goes through the explicit Release call.
        struct Holder : IUnknownLike {
            T* p;
            explicit Holder(T* o) : p(o) {}
            void Release() override { p->Release(); }
        };
        // The Holder sits on the heap, so its address stays good for m_resources when the vector
        // grows.
        m_owned.emplace_back(new Holder(object));
        m_resources.push_back(m_owned.back().get());
        return object;
    }

    // The pixels of the render target, A8R8G8B8 values row by row.
    std::vector<DWORD> Pixels(IDirect3DSurface9* surface = nullptr) {
        IDirect3DSurface9* s = surface;
        // GetRenderTarget adds a reference, which is given back below. A surface passed in stays
        // the caller's and is not released.
        if (!s) m_pDevice->GetRenderTarget(0, &s);
        D3DSURFACE_DESC desc;
        s->GetDesc(&desc);
        std::vector<DWORD> pixels(desc.Width * desc.Height);
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value. Rows are packed without padding, so pixel (x, y) is at y * Width + x.
        EXPECT_TRUE(PlatD3D9ReadSurface(s, pixels.data(), static_cast<INT>(desc.Width * 4)));
        if (!surface) s->Release();
        return pixels;
    }
    // Opens a scene on a cleared target with depth 1.0. It resets just the states listed here;
    // blending, alpha test, scissor, write mask and the like stay as the test before the call left
    // them, which is why tests put them back. A failed ASSERT leaves Begin, not the test that
    // called it.
    void Begin(D3DCOLOR clear = 0xFF000000) {
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
        // Lighting is on by default and would turn these vertices without normals black. With
        // culling off, the winding of a quad does not matter.
        m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Untextured: the vertex colour alone (a stage without a texture reads opaque black).
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    void End() { ASSERT_EQ(m_pDevice->EndScene(), D3D_OK); }
    // Copies the vertices into a new managed buffer and hands it to Keep, so each call yields a
    // separate buffer that survives until the kept objects are released. V must have the layout
    // that fvf names.
    template <class V = Vertex>
    IDirect3DVertexBuffer9* Buffer(const std::vector<V>& vertices, DWORD fvf = FVF) {
        IDirect3DVertexBuffer9* vb = nullptr;
        UINT bytes = static_cast<UINT>(vertices.size() * sizeof(V));
        EXPECT_EQ(
            m_pDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
        void* data = nullptr;
        // Offset 0 with size 0 locks the whole buffer.
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), bytes);
        vb->Unlock();
        return Keep(vb);
    }
    // Draws from a new buffer and leaves the stream and the vertex format set. A list of 6
    // vertices makes 6 / 3 = 2 triangles; any other type is counted as a strip, n - 2, and needs
    // at least three vertices.
    HRESULT DrawList(const std::vector<Vertex>& vertices, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
        m_pDevice->SetFVF(FVF);
        m_pDevice->SetStreamSource(0, Buffer(vertices), 0, sizeof(Vertex));
        UINT primitives = type == D3DPT_TRIANGLELIST ? static_cast<UINT>(vertices.size() / 3)
                                                     : static_cast<UINT>(vertices.size() - 2);
        return m_pDevice->DrawPrimitive(type, 0, primitives);
    }
    // A quad over [x0, x1] x [y0, y1] in clip space at depth z.
    static std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
        // Two triangles of three vertices each. Clip space has y up, so y1 is the top edge and
        // gets v = 0. The fixed path's transforms stay at their default identity, so these numbers
        // arrive as clip coordinates with w = 1.
        return {{x0, y1, z, c, 0, 0}, {x1, y1, z, c, 1, 0}, {x0, y0, z, c, 0, 1},
                {x1, y1, z, c, 1, 0}, {x1, y0, z, c, 1, 1}, {x0, y0, z, c, 0, 1}};
    }
    // Covers every pixel: the centre of pixel (0, 0) falls exactly on the quad's top left corner,
    // which counts as inside under the top-left rule.
    static std::vector<Vertex> Screen(D3DCOLOR c, float z = 0.5f) { return Quad(-1, -1, 1, 1, z, c); }
    // Makes a texture of one level. The bytes are copied in one block, so the source rows must
    // already be spaced like those of the locked level.
    IDirect3DTexture9* Texture(UINT width, UINT height, D3DFORMAT format, const void* bytes, UINT size) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, bytes, size);
        t->UnlockRect(0);
        return Keep(t);
    }
    // The token list carries no length to the call, so it has to close with END.
    IDirect3DVertexShader9* VertexShader(const std::vector<DWORD>& tokens) {
        IDirect3DVertexShader9* s = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexShader(tokens.data(), &s), D3D_OK);
        return Keep(s);
    }
    IDirect3DPixelShader9* PixelShader(const std::vector<DWORD>& tokens) {
        IDirect3DPixelShader9* s = nullptr;
        EXPECT_EQ(m_pDevice->CreatePixelShader(tokens.data(), &s), D3D_OK);
        return Keep(s);
    }
    // Position and colour for the shader path.
    void ShaderDeclaration() {
        // Offsets are those of Vertex, and the usages are what the DCL tokens of the vertex
        // programs name. SetFVF would replace this declaration, so the shader tests set their
        // stream and draw directly instead of through DrawList.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* d = nullptr;
        ASSERT_EQ(m_pDevice->CreateVertexDeclaration(elements, &d), D3D_OK);
        m_pDevice->SetVertexDeclaration(Keep(d));
    }

    // Owns the holders until the fixture is destroyed. An entry may outlive its object once
    // m_resources has been released and cleared, which does no harm as the holder is not called
    // again.
    std::vector<std::unique_ptr<IUnknownLike>> m_owned;
    std::vector<IUnknownLike*> m_resources;
};

// Direct3D 9 centres pixel (i, j) at window coordinates (i, j); y runs down.
bool Inside(const double (*p)[2], double x, double y, bool* nearEdge) {
    // Twice the signed area. Its sign tells the winding and turns the edge values below positive
    // on the inner side for either direction.
    double area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
    bool inside = true;
    *nearEdge = false;
    for (int i = 0; i < 3; ++i) {
        const double* a = p[i];
        const double* b = p[(i + 1) % 3];
        // The cross product of the edge with the vector to the point. Divided by the edge's length
        // it is the distance to the edge in pixels.
        double e = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) * (area > 0 ? 1 : -1);
        double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        // Within 0.05 pixel a rasteriser's rounding of the corners may decide either way, so the
        // caller leaves such pixels out. The distance is to the endless line through the edge,
        // which also flags a few pixels past the corners.
        if (std::fabs(e) / length < 0.05) *nearEdge = true;
        if (e < 0) inside = false;
    }
    return inside;
}

// Draws one triangle by the fixed path and again by shaders, and holds both pictures to the same
// coverage worked out by Inside.
TEST_F(D3D9GLTest, TriangleCoversThePixelsWhoseCentresItHoldsOnBothPaths) {
    const float clip[3][2] = {{-0.71f, -0.63f}, {0.83f, -0.17f}, {-0.12f, 0.91f}};
    const D3DCOLOR colour = 0xFF20C040;
    std::vector<Vertex> triangle;
    double window[3][2];
    for (int i = 0; i < 3; ++i) {
        triangle.push_back({clip[i][0], clip[i][1], 0.5f, colour, 0, 0});
        // The viewport mapping with y turned over. The first corner, (-0.71, -0.63), lands at
        // 0.145 * 64 = 9.28 across and 0.815 * 48 = 39.12 down.
        window[i][0] = (clip[i][0] + 1.0) / 2.0 * 64.0;
        window[i][1] = (1.0 - clip[i][1]) / 2.0 * 48.0;
    }
    auto check = [&](const char* path) {
        std::vector<DWORD> pixels = Pixels();
        int covered = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                bool nearEdge = false;
                bool inside = Inside(window, x, y, &nearEdge);
                if (nearEdge) continue;
                // Counts inside pixels, so the check cannot pass with nearly everything skipped.
                // The triangle covers about 806 square pixels, well above the 300 asked for below.
                covered += inside;
                EXPECT_EQ(pixels[y * 64 + x], inside ? colour : 0xFF000000u)
                    << path << " at " << x << ", " << y;
            }
        }
        EXPECT_GT(covered, 300) << path;
    };
    Begin();
    ASSERT_EQ(DrawList(triangle), D3D_OK);
    End();
    check("fixed");

    Begin();
    ShaderDeclaration();
    // M4X4 multiplies the position by the rows c0 to c3, the identity here. The colour comes from
    // c4 and not from the vertex.
    m_pDevice->SetVertexShader(
        VertexShader({VS, DCL, Usage(D3DDECLUSAGE_POSITION), Dst(INPUT, 0), M4X4, Dst(RASTOUT, 0),
                      Src(INPUT, 0), Src(CONST, 0), MOV, Dst(ATTROUT, 0), Src(CONST, 4), END}));
    // Copies the interpolated colour into temporary register 0, which is the pixel program's
    // output.
    m_pDevice->SetPixelShader(PixelShader({PS, MOV, Dst(TEMP, 0), Src(INPUT, 0), END}));
    const float constants[5][4] = {{1, 0, 0, 0},
                                   {0, 1, 0, 0},
                                   {0, 0, 1, 0},
                                   {0, 0, 0, 1},
                                   {0x20 / 255.0f, 0xC0 / 255.0f, 0x40 / 255.0f, 1.0f}};
    m_pDevice->SetVertexShaderConstantF(0, &constants[0][0], 5);
    m_pDevice->SetStreamSource(0, Buffer(triangle), 0, sizeof(Vertex));
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    End();
    check("shader");
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
}

// The depth comparison as the tests expect it, with the new depth on the left and the stored one
// on the right. The default branch is D3DCMP_ALWAYS.
bool Passes(DWORD func, float value, float stored) {
    switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return value < stored;
        case D3DCMP_EQUAL:
            return value == stored;
        case D3DCMP_LESSEQUAL:
            return value <= stored;
        case D3DCMP_GREATER:
            return value > stored;
        case D3DCMP_NOTEQUAL:
            return value != stored;
        case D3DCMP_GREATEREQUAL:
            return value >= stored;
        default:
            return true;
    }
}

// Draws red at depth 0.5 and then, partly over it, green at 0.25. Column 32 lies in both quads and
// column 4 in the red one alone, so one pixel shows the result of both draws and the other that of
// the first.
TEST_F(D3D9GLTest, EachDepthFunctionPicksItsWinner) {
    const D3DCOLOR clear = 0xFF000000, far = 0xFFFF0000, near = 0xFF00FF00;
    // The comparison constants are consecutive numbers, so the loop meets all eight.
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        Begin(clear);
        m_pDevice->SetRenderState(D3DRS_ZFUNC, func);
        DrawList(Quad(-1, -1, 0.5f, 1, 0.5f, far));
        DrawList(Quad(-0.5f, -1, 1, 1, 0.25f, near));
        End();
        float stored = 1.0f;
        D3DCOLOR expected = clear;
        // Colour and stored depth change together, and only if red passes. With LESS, red passes
        // against 1.0 and green against 0.5; with GREATER, red fails, the depth stays 1.0 and
        // green fails as well.
        if (Passes(func, 0.5f, stored)) expected = far, stored = 0.5f;
        D3DCOLOR overlap = Passes(func, 0.25f, stored) ? near : expected;
        std::vector<DWORD> pixels = Pixels();
        EXPECT_EQ(pixels[24 * 64 + 32], overlap) << "function " << func;
        EXPECT_EQ(pixels[24 * 64 + 4], expected) << "function " << func;
    }
    // Back to the default, which lets equal depths pass.
    m_pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

TEST_F(D3D9GLTest, AlphaTestAtRef63KeepsOnlyAlphaAbove) {
    Begin();
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The reference is on the 0 to 255 scale of the alpha channel. The two quads sit right at the
    // edge, 64 being greater than 63 and 63 not.
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, 63);
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    DrawList(Quad(-1, -1, 0, 1, 0.5f, 0x40FFFFFF));  // alpha 64
    DrawList(Quad(0, -1, 1, 1, 0.5f, 0x3FFFFFFF));   // alpha 63
    End();
    std::vector<DWORD> pixels = Pixels();
    EXPECT_EQ(pixels[24 * 64 + 10], 0x40FFFFFFu);
    // The rejected quad must leave the cleared black, not a colour with alpha 63.
    EXPECT_EQ(pixels[24 * 64 + 50], 0xFF000000u);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// Blend factors and operations against the same sums done here, one channel at a time.
TEST_F(D3D9GLTest, BlendFactorsAndOperationsGiveTheComputedValues) {
    const D3DCOLOR dest = 0x60802040, source = 0x8040C0A0;
    // The factor that one blend mode gives for one channel, from 0 to 1. For shift 24 the colour
    // modes read alpha as well, which is how Direct3D treats the alpha channel without separate
    // alpha blending. The default branch is D3DBLEND_INVDESTCOLOR.
    auto factor = [&](DWORD blend, int shift) -> double {
        double s = Channel(source, shift) / 255.0, sa = Channel(source, 24) / 255.0;
        double d = Channel(dest, shift) / 255.0, da = Channel(dest, 24) / 255.0;
        switch (blend) {
            case D3DBLEND_ZERO:
                return 0;
            case D3DBLEND_ONE:
                return 1;
            case D3DBLEND_SRCCOLOR:
                return s;
            case D3DBLEND_INVSRCCOLOR:
                return 1 - s;
            case D3DBLEND_SRCALPHA:
                return sa;
            case D3DBLEND_INVSRCALPHA:
                return 1 - sa;
            case D3DBLEND_DESTALPHA:
                return da;
            case D3DBLEND_INVDESTALPHA:
                return 1 - da;
            case D3DBLEND_DESTCOLOR:
                return d;
            default:
                return 1 - d;
        }
    };
    struct Case {
        DWORD src, dst, op;
    };
    std::vector<Case> cases;
    // Each of the ten factors is tried once on the source and once on the destination with the
    // other side at ONE. The five operations that follow bring the list to 25 cases.
    for (DWORD f = D3DBLEND_ZERO; f <= D3DBLEND_INVDESTCOLOR; ++f) {
        cases.push_back({f, D3DBLEND_ONE, D3DBLENDOP_ADD});
        cases.push_back({D3DBLEND_ONE, f, D3DBLENDOP_ADD});
    }
    for (DWORD op = D3DBLENDOP_ADD; op <= D3DBLENDOP_MAX; ++op)
        cases.push_back({D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, op});
    for (const Case& c : cases) {
        // The destination is laid down by the clear, alpha 0x60 included, so the modes that use
        // destination alpha have something to read.
        Begin(dest);
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, c.src);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, c.dst);
        m_pDevice->SetRenderState(D3DRS_BLENDOP, c.op);
        DrawList(Screen(source));
        End();
        DWORD expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            double s = Channel(source, shift) * factor(c.src, shift);
            double d = Channel(dest, shift) * factor(c.dst, shift);
            // MIN and MAX compare the plain channels and ignore the factors. For ADD with source
            // alpha, red is 64 * 128 / 255 + 128 * 127 / 255 = 32.1 + 63.7, about 96.
            double v = c.op == D3DBLENDOP_ADD           ? s + d
                       : c.op == D3DBLENDOP_SUBTRACT    ? s - d
                       : c.op == D3DBLENDOP_REVSUBTRACT ? d - s
                       : c.op == D3DBLENDOP_MIN
                           ? std::min<double>(Channel(source, shift), Channel(dest, shift))
                           : std::max<double>(Channel(source, shift), Channel(dest, shift));
            // Differences below 0 and sums above 255 saturate, so the value is clamped before it
            // becomes a byte.
            expected |= static_cast<DWORD>(std::clamp(std::lround(v), 0l, 255l)) << shift;
        }
        EXPECT_TRUE(Near(Pixels()[100], expected, 2)) << "blend " << c.src << ", " << c.dst << " op " << c.op;
    }
    // 0x80 - 0x40 x 0x80 / 255.
    Begin(0xFF808080);
    // Blending is still on from the last case, so factors and operation are all that has to
    // change.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    m_pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    DrawList(Screen(0x80404040));
    End();
    EXPECT_NEAR(Channel(Pixels()[100], 8), 96, 2);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

TEST_F(D3D9GLTest, ColourMasksScissorAndRectangleClearsWriteOnlyTheirPart) {
    // The mask bits are red 1, green 2, blue 4 and alpha 8. Mask 0x7 keeps the cleared alpha 0x11
    // and takes the new colour; 0x8 does the opposite.
    const struct {
        DWORD mask;
        DWORD expected;
    } masks[] = {{0x7, 0x11BBCCDD}, {0xF, 0xAABBCCDD}, {0x8, 0xAA223344}};
    for (const auto& m : masks) {
        Begin(0x11223344);
        m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, m.mask);
        DrawList(Screen(0xAABBCCDD));
        End();
        EXPECT_EQ(Pixels()[200], m.expected) << "mask " << m.mask;
    }
    // The draw below needs all four channels again, as Begin does not touch the mask.
    m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    Begin();
    // Right and bottom are exclusive, so a draw over the whole screen may change columns 10 to 29
    // of rows 5 to 19.
    RECT scissor = {10, 5, 30, 20};
    m_pDevice->SetScissorRect(&scissor);
    m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    DrawList(Screen(0xFFFFFFFF));
    End();
    m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    std::vector<DWORD> pixels = Pixels();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool in = x >= 10 && x < 30 && y >= 5 && y < 20;
            ASSERT_EQ(pixels[y * 64 + x], in ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
        }

    // A rectangle clear inside a smaller viewport leaves everything else.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Reaches from column 8 to 39 and from row 8 to 23. The clear has to respect it as well as its
    // own rectangle, which leaves 12 x 4 pixels.
    D3DVIEWPORT9 viewport = {8, 8, 32, 16, 0.0f, 1.0f};
    m_pDevice->SetViewport(&viewport);
    D3DRECT rect = {4, 4, 20, 12};  // cut to (8, 8)-(20, 12)
    m_pDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    pixels = Pixels();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool in = x >= 8 && x < 20 && y >= 8 && y < 12;
            ASSERT_EQ(pixels[y * 64 + x], in ? 0xFF00FF00u : 0xFF000000u) << x << ", " << y;
        }
}

TEST_F(D3D9GLTest, StretchRectIntoATextureDrawsBackTheOriginalPixels) {
    Begin();
    // Red fills the left half, blue the top right quarter, and the rest stays black. The picture
    // has no symmetry, so a flip or a shift on the way through the texture would show.
    DrawList(Quad(-1, -1, 0, 1, 0.5f, 0xFFFF0000));
    DrawList(Quad(0, 0, 1, 1, 0.5f, 0xFF0000FF));
    End();
    std::vector<DWORD> original = Pixels();
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &target, nullptr),
              D3D_OK);
    Keep(target);
    IDirect3DSurface9 *level = nullptr, *back = nullptr;
    target->GetSurfaceLevel(0, &level);
    m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    ASSERT_EQ(m_pDevice->StretchRect(back, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
    // Same size and no filtering, so the copy has to be exact and no tolerance is allowed.
    EXPECT_EQ(Pixels(level), original);
    level->Release();
    back->Release();
    // Drawn as a texture, texel centres on pixel centres, it gives the same pixels.
    Begin(0xFF123456);
    // The clear colour 0xFF123456 occurs nowhere in the original, so a pixel the textured quad
    // missed would fail the comparison.
    m_pDevice->SetTexture(0, target);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // One pixel is 2 / 64 of clip space across and 2 / 48 down, so these are half pixels. Moved
    // left and up by them, the quad gives pixel 0 the coordinate 0.5 / 64, the centre of texel 0.
    const float dx = 1.0f / 64, dy = 1.0f / 48;
    DrawList(Quad(-1 - dx, -1 + dy, 1 - dx, 1 + dy, 0.5f, 0xFFFFFFFF));
    End();
    m_pDevice->SetTexture(0, nullptr);
    EXPECT_EQ(Pixels(), original);
}

// A 4 x 4 texture drawn texel for pixel into the top left corner.
std::vector<DWORD> DrawTexel4x4(D3D9GLTest* test, IDirect3DDevice9* device, IDirect3DTexture9* texture);

// One compressed 4 x 4 block and the 16 colours it stands for, row by row as A8R8G8B8.
struct DxtCase {
    D3DFORMAT format;
    std::vector<BYTE> block;
    DWORD texels[16];
};

// Builds a DXT1 and a DXT5 block byte by byte, with the expected texels worked out alongside.
// Indices simply count up, so each palette entry is used.
std::vector<DxtCase> DxtBlocks() {
    // The end colours are 16-bit 5-6-5 values, low byte first: 0x001F is blue and 0xF800 red. As
    // the first is the smaller, DXT1 has three colours and a transparent fourth entry.
    DxtCase dxt1{D3DFMT_DXT1, {0x1F, 0x00, 0x00, 0xF8}, {}};
    // First colour below the second: blue, red, their mean and transparent black.
    const DWORD palette1[4] = {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000};
    DWORD indices = 0;
    // Two bits for each texel, texel 0 in the lowest. Counting 0, 1, 2, 3 along a row gives the
    // byte 0xE4 for every row.
    for (int i = 0; i < 16; ++i)
        indices |= static_cast<DWORD>(i % 4) << (2 * i), dxt1.texels[i] = palette1[i % 4];
    for (int i = 0; i < 4; ++i) dxt1.block.push_back(static_cast<BYTE>(indices >> (8 * i)));

    // The alpha ends come first. With 255 above 0 the block uses eight alphas, six of them
    // interpolated in sevenths.
    DxtCase dxt5{D3DFMT_DXT5, {255, 0}, {}};
    // In index order: the two ends, then the steps between them cut to whole numbers, such as 6 *
    // 255 / 7 = 218.
    const int alphas[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    uint64_t bits = 0;
    // Three bits for each of 16 texels make 48 bits, stored below as six bytes, lowest first.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i) dxt5.block.push_back(static_cast<BYTE>(bits >> (8 * i)));
    const BYTE colour[4] = {0x00, 0xF8, 0xE0, 0x07};  // red, then green
    dxt5.block.insert(dxt5.block.end(), colour, colour + 4);
    // A DXT5 colour block has four colours whichever end is larger. The last two are mixed by
    // thirds: 0xAA5500 is two parts red and one part green.
    const DWORD rgb[4] = {0xFF0000, 0x00FF00, 0xAA5500, 0x55AA00};
    indices = 0;
    for (int i = 0; i < 16; ++i) {
        indices |= static_cast<DWORD>(i % 4) << (2 * i);
        dxt5.texels[i] = rgb[i % 4] | (static_cast<DWORD>(alphas[i % 8]) << 24);
    }
    for (int i = 0; i < 4; ++i) dxt5.block.push_back(static_cast<BYTE>(indices >> (8 * i)));
    return {dxt1, dxt5};
}

TEST_F(D3D9GLTest, DxtBlocksDecodeToTheirTexelsWithAndWithoutTheExtension) {
    for (int decode = 0; decode < 2; ++decode) {
        IDirect3DDevice9* device = m_pDevice;
        if (decode) {
            // The second round draws on a device created while this variable is 0. It is unset
            // again before any texture exists, so the choice has to be made at creation.
            setenv("KG_D3D9_GL_S3TC", "0", 1);
            D3DPRESENT_PARAMETERS p = D3D9TestParameters();
            ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
            unsetenv("KG_D3D9_GL_S3TC");
        }
        for (const DxtCase& c : DxtBlocks()) {
            IDirect3DTexture9* t = nullptr;
            ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
            std::memcpy(locked.pBits, c.block.data(), c.block.size());
            t->UnlockRect(0);
            std::vector<DWORD> pixels = DrawTexel4x4(this, device, t);
            // The block is drawn into the top left 4 x 4 pixels of a buffer 64 wide: texel 6 is
            // row 1, column 2, at index 66. Near allows for decoders that round the mixed colours
            // differently.
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(Near(pixels[(i / 4) * 64 + i % 4], c.texels[i]))
                    << "format " << c.format << " texel " << i << (decode ? " decoded" : "");
            t->Release();
        }
        if (decode) {
            // Releasing the texture above and unbinding in DrawTexel4x4 leave nothing that holds
            // this device, so its count must reach 0. In the first round the device belongs to the
            // fixture.
            EXPECT_EQ(device->Release(), 0u);
        }
    }
}

// Works on the device it is given, which may not be the fixture's, and so does without the
// fixture's helpers. Stage 0 must still have its default operations: texture times the white
// vertex colour, which leaves the texel as it is.
std::vector<DWORD> DrawTexel4x4(D3D9GLTest*, IDirect3DDevice9* device, IDirect3DTexture9* texture) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The viewport is not put back. On later calls the clear above therefore covers these 16
    // pixels alone, which are the ones the caller reads.
    D3DVIEWPORT9 viewport = {0, 0, 4, 4, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->SetTexture(0, texture);
    // Point sampling, so a pixel shows one texel and no mix with its neighbours.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Half a pixel up and left puts texel centres on pixel centres.
    const float h = 0.25f;
    // A pixel is 2 / 4 = 0.5 of clip space in this viewport, which makes h half a pixel. Four
    // corners in strip order give two triangles.
    const Vertex quad[4] = {{-1 - h, 1 + h, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1 - h, 1 + h, 0.5f, 0xFFFFFFFF, 1, 0},
                            {-1 - h, -1 + h, 0.5f, 0xFFFFFFFF, 0, 1},
                            {1 - h, -1 + h, 0.5f, 0xFFFFFFFF, 1, 1}};
    IDirect3DVertexBuffer9* vb = nullptr;
    device->CreateVertexBuffer(sizeof(quad), 0, FVF, D3DPOOL_MANAGED, &vb, nullptr);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof(quad));
    vb->Unlock();
    device->SetFVF(FVF);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device->EndScene();
    // The device holds a reference to what is bound. Unbinding lets the Release below free the
    // buffer and the caller free the texture.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetTexture(0, nullptr);
    vb->Release();
    return D3D9ReadBackBuffer(device);
}

// Lit without lights, every material colour from the vertex: the global ambient alone gives it.
TEST_F(D3D9GLTest, AmbientLightOfVertexColoursWithoutMaterialColours) {
    Begin();
    m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_pDevice->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFFu);
    // Ambient white times the vertex colour should return that colour unchanged. No light is
    // enabled, so the diffuse source adds nothing.
    m_pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    // All zero, so a backend that took its colours from the material would draw black.
    const D3DMATERIAL9 material{};
    m_pDevice->SetMaterial(&material);
    ASSERT_EQ(DrawList(Screen(0xFF40A0FFu)), D3D_OK);
    End();
    DWORD pixel = Pixels()[24 * 64 + 32] & 0x00FFFFFFu;
    EXPECT_NEAR(int(pixel >> 16), 0x40, 1);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0xA0, 1);
    EXPECT_NEAR(int(pixel & 0xFF), 0xFF, 1);
}

// Two stages: the first selects its texture, the second combines with the op and arguments.
TEST_F(D3D9GLTest, StageOpsAndArgumentsGiveTheComputedValues) {
    // Different values in nearly every channel, so a mixed-up argument or channel changes the
    // result. Stage 0 passes the first texture on, which makes it the CURRENT of stage 1.
    const DWORD first = 0xC0604020, second = 0x80A0C0E0, diffuse = 0xFF8040C0, factor = 0x40204080;
    IDirect3DTexture9* textures[2] = {Texture(1, 1, D3DFMT_A8R8G8B8, &first, 4),
                                      Texture(1, 1, D3DFMT_A8R8G8B8, &second, 4)};
    // What stage 1 should read for an argument: the low four bits pick the source, then alpha may
    // replace the channel, then the complement is taken. The factor's alpha 0x40 with COMPLEMENT
    // gives 1 - 64 / 255 = 0.749.
    auto value = [&](DWORD arg, int shift) -> double {
        DWORD c = 0;
        switch (arg & 0xF) {
            case D3DTA_DIFFUSE:
                c = diffuse;
                break;
            case D3DTA_CURRENT:
                c = first;
                break;
            case D3DTA_TEXTURE:
                c = second;
                break;
            default:
                c = factor;
        }
        double v = Channel(c, (arg & D3DTA_ALPHAREPLICATE) ? 24 : shift) / 255.0;
        return (arg & D3DTA_COMPLEMENT) ? 1 - v : v;
    };
    struct Case {
        DWORD op, arg1, arg2;
    };
    std::vector<Case> cases = {{D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT},
                               {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR},
                               {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT},
                               {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE},
                               {D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR | D3DTA_COMPLEMENT},
                               {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE},
                               {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE}};
    for (const Case& c : cases) {
        Begin();
        for (DWORD s = 0; s < 2; ++s) m_pDevice->SetTexture(s, textures[s]);
        m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // Colour and alpha get the same operation and arguments, so the expected value can be
        // worked out for all four channels in one loop.
        m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, c.op);
        m_pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, c.arg1);
        m_pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, c.arg2);
        m_pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, c.op);
        m_pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG1, c.arg1);
        m_pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG2, c.arg2);
        // The vertices have a single set of texture coordinates, while stage 1 would by default
        // ask for set 1.
        m_pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        ASSERT_EQ(DrawList(Screen(diffuse)), D3D_OK);
        End();
        DWORD expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            double a = value(c.arg1, shift), b = value(c.arg2, shift), ta = Channel(second, 24) / 255.0;
            // MODULATE2X on red is 2 * 160 * 128 / 255 = 160.6, so 161. SUBTRACT on alpha goes
            // below zero, 0x80 less 0xC0, and has to clamp to 0.
            double v = c.op == D3DTOP_SELECTARG1   ? a
                       : c.op == D3DTOP_SELECTARG2 ? b
                       : c.op == D3DTOP_MODULATE   ? a * b
                       : c.op == D3DTOP_MODULATE2X ? 2 * a * b
                       : c.op == D3DTOP_ADD        ? a + b
                       : c.op == D3DTOP_SUBTRACT   ? a - b
                                                   : a * ta + b * (1 - ta);
            expected |= static_cast<DWORD>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << shift;
        }
        EXPECT_TRUE(Near(Pixels()[300], expected)) << "op " << c.op;
    }
    for (DWORD s = 0; s < 2; ++s) m_pDevice->SetTexture(s, nullptr);
    // Begin sets up stage 0 alone, so stage 1 has to be switched off here or it would join in
    // later draws.
    m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Each vertex-program op writes its value as the colour of a 1 x 1 target.
TEST_F(D3D9GLTest, VertexAndPixelProgramOpsWriteTheirValues) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(1, 1, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &target, nullptr),
              D3D_OK);
    Keep(target);
    IDirect3DSurface9 *level = nullptr, *back = nullptr;
    target->GetSurfaceLevel(0, &level);
    m_pDevice->GetRenderTarget(0, &back);
    // c0-c3 identity, c5 = (0.25, 0.5, 0.75, 1), c6 = (0.5, 0.25, 0.125, 0.5), c7 = (4, 2, 0, 0.5),
    // c8 = (1.75, 100, 0, 0).
    const float constants[9][4] = {{1, 0, 0, 0},
                                   {0, 1, 0, 0},
                                   {0, 0, 1, 0},
                                   {0, 0, 0, 1},
                                   {0, 0, 0, 0},
                                   {0.25f, 0.5f, 0.75f, 1},
                                   {0.5f, 0.25f, 0.125f, 0.5f},
                                   {4, 2, 0, 0.5f},
                                   {1.75f, 100, 0, 0}};
    // Source tokens for the operands that most cases share. Their components differ, so a wrong
    // swizzle or operand order shows.
    const DWORD c5 = Src(CONST, 5), c6 = Src(CONST, 6);
    struct Case {
        std::vector<DWORD> body;
        float expected[4];
    };
    const DWORD oD0 = Dst(ATTROUT, 0);
    // Register type 3 is the address register in a vertex program. The mask 0x1 writes its x, the
    // component that relative addressing uses.
    const DWORD a0 = Dst(3, 0, 0x1);
    // The last argument of Src is a swizzle: 0x00 repeats x, 0x55 repeats y. MAD on x is 0.25 *
    // 0.5 + 0.5 = 0.625, DP3 is 0.125 + 0.125 + 0.09375 = 0.34375, and RSQ of 4 is 0.5. SLT and
    // SGE give 1 or 0 for each component.
    std::vector<Case> cases = {
        {{MOV, oD0, c5}, {0.25f, 0.5f, 0.75f, 1}},
        {{ADD, oD0, c5, c6}, {0.75f, 0.75f, 0.875f, 1}},
        {{MUL, oD0, c5, c6}, {0.125f, 0.125f, 0.09375f, 0.5f}},
        {{MAD, oD0, c5, c6, c6}, {0.625f, 0.375f, 0.21875f, 1}},
        {{DP3, oD0, c5, c6}, {0.34375f, 0.34375f, 0.34375f, 0.34375f}},
        {{DP4, oD0, c6, c6}, {0.578125f, 0.578125f, 0.578125f, 0.578125f}},
        {{RCP, oD0, Src(CONST, 7, 0x00)}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{RSQ, oD0, Src(CONST, 7, 0x00)}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{MAX, oD0, c5, c6}, {0.5f, 0.5f, 0.75f, 1}},
        {{MIN, oD0, c5, c6}, {0.25f, 0.25f, 0.125f, 0.5f}},
        {{SLT, oD0, c5, c6}, {1, 0, 0, 0}},
        {{SGE, oD0, c5, c6}, {0, 1, 1, 1}},
        // a0.x = floor(1.75) = 1: c[a0.x + 5] is c6.
        {{MOV, a0, Src(CONST, 8, 0x00), MOV, oD0, Relative(Src(CONST, 5))}, {0.5f, 0.25f, 0.125f, 0.5f}},
        // c[100] is past c95 and reads zero.
        {{MOV, a0, Src(CONST, 8, 0x55), MOV, oD0, Relative(Src(CONST, 0))}, {0, 0, 0, 0}},
    };
    m_pDevice->SetRenderTarget(0, level);
    ShaderDeclaration();
    m_pDevice->SetVertexShaderConstantF(0, &constants[0][0], 9);
    m_pDevice->SetPixelShader(PixelShader({PS, MOV, Dst(TEMP, 0), Src(INPUT, 0), END}));
    // One quad that fills the target serves both loops, as its colour is not used by the programs.
    m_pDevice->SetStreamSource(0, Buffer(Screen(0xFFFFFFFF)), 0, sizeof(Vertex));
    for (size_t i = 0; i < cases.size(); ++i) {
        // The shared start of each program: declare the position and multiply it by c0 to c3.
        // Those four constants have to stay the identity or the quad would miss the pixel.
        std::vector<DWORD> tokens = {VS,
                                     DCL,
                                     Usage(D3DDECLUSAGE_POSITION),
                                     Dst(INPUT, 0),
                                     M4X4,
                                     Dst(RASTOUT, 0),
                                     Src(INPUT, 0),
                                     Src(CONST, 0)};
        tokens.insert(tokens.end(), cases[i].body.begin(), cases[i].body.end());
        tokens.push_back(END);
        // Begin is not used here: the loop clears colour alone and turns the depth test off, so
        // the draw cannot be rejected by what the depth buffer holds.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
        m_pDevice->BeginScene();
        m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetVertexShader(VertexShader(tokens));
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK) << "case " << i;
        m_pDevice->EndScene();
        DWORD expected = 0;
        // Maps red, green, blue and alpha, the x, y, z and w of a register, to their places in an
        // A8R8G8B8 value.
        const int shifts[4] = {16, 8, 0, 24};
        for (int k = 0; k < 4; ++k)
            expected |= static_cast<DWORD>(std::lround(std::clamp(cases[i].expected[k], 0.0f, 1.0f) * 255))
                        << shifts[k];
        EXPECT_TRUE(Near(Pixels(level)[0], expected)) << "case " << i;
    }

    // Pixel ops with their modifiers, on the vertex colour (0.25, 0.5, 0.75, 1) and c0, c1.
    m_pDevice->SetVertexShader(
        VertexShader({VS, DCL, Usage(D3DDECLUSAGE_POSITION), Dst(INPUT, 0), M4X4, Dst(RASTOUT, 0),
                      Src(INPUT, 0), Src(CONST, 0), MOV, oD0, c5, END}));
    // Pixel constants are a register set apart from the vertex constants, so c0 here does not
    // disturb the identity in the vertex program's c0.
    const float pixelConstants[2][4] = {{0.5f, 0.25f, 0.125f, 0.5f}, {0.75f, 0.75f, 0.75f, 0.75f}};
    m_pDevice->SetPixelShaderConstantF(0, &pixelConstants[0][0], 2);
    const DWORD v0 = Src(INPUT, 0), p0 = Src(CONST, 0), p1 = Src(CONST, 1), r0 = Dst(TEMP, 0);
    const DWORD white = 0xFFFFFFFF;
    // A white texel, so the TEXLD case multiplies by 1 and must return c0 itself.
    IDirect3DTexture9* texel = Texture(1, 1, D3DFMT_A8R8G8B8, &white, 4);
    // The last two arguments of Dst are the saturate flag and the shift. With the shift at 1 the
    // product doubles: blue is 0.75 * 0.125 * 2 = 0.1875. LRP on red is 0.75 * 0.25 + 0.25 * 0.5 =
    // 0.3125.
    std::vector<Case> pixel = {
        {{ADD, r0, v0, p0}, {0.75f, 0.75f, 0.875f, 1}},
        {{SUB, r0, v0, p0}, {0, 0.25f, 0.625f, 0.5f}},
        {{MUL, Dst(TEMP, 0, 0xF, 0, 1), v0, p0}, {0.25f, 0.25f, 0.1875f, 1}},  // _x2
        {{MAD, r0, v0, p0, p0}, {0.625f, 0.375f, 0.21875f, 1}},
        {{LRP, r0, p1, v0, p0}, {0.3125f, 0.4375f, 0.59375f, 0.875f}},
        {{ADD, Dst(TEMP, 0, 0xF, 1), v0, p1}, {1, 1, 1, 1}},  // _sat
        {{TEXLD, Dst(TEX, 0), MUL, r0, Src(TEX, 0), p0}, {0.5f, 0.25f, 0.125f, 0.5f}},
        {{MOV, r0, v0}, {0.25f, 0.5f, 0.75f, 1}},
    };
    for (size_t i = 0; i < pixel.size(); ++i) {
        std::vector<DWORD> tokens = {PS};
        tokens.insert(tokens.end(), pixel[i].body.begin(), pixel[i].body.end());
        tokens.push_back(END);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
        m_pDevice->BeginScene();
        m_pDevice->SetTexture(0, texel);
        m_pDevice->SetPixelShader(PixelShader(tokens));
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK) << "pixel case " << i;
        m_pDevice->EndScene();
        DWORD expected = 0;
        const int shifts[4] = {16, 8, 0, 24};
        for (int k = 0; k < 4; ++k)
            expected |= static_cast<DWORD>(std::lround(pixel[i].expected[k] * 255)) << shifts[k];
        EXPECT_TRUE(Near(Pixels(level)[0], expected)) << "pixel case " << i;
    }
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetVertexDeclaration(nullptr);
    // Setting the back buffer again also returns the viewport from 1 x 1 to the full size. The
    // surfaces obtained above can then be released.
    m_pDevice->SetRenderTarget(0, back);
    level->Release();
    back->Release();
}

// Position, normal, colour, in the order LIT_FVF prescribes. There are no texture coordinates, so
// Vertex cannot stand in for it.
struct LitVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
};
const DWORD LIT_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Takes channels from 0 to 1 and saturates, as the device does when light adds up to more than 1.
D3DCOLOR Pack(double r, double g, double b, double a) {
    auto c = [](double v) { return static_cast<DWORD>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// The two lighting set-ups of the video layer over a quad facing the viewer, with every vertex at
// the same distance from the light, so the quad is lit evenly.
TEST_F(D3D9GLTest, PointAndDirectionalLightsLightAQuadAsComputed) {
    // The corners are 0.5 from the axis both ways, and their normals point back at the viewer, who
    // looks along +z.
    const float z = 0.5f, s = 0.5f;
    const D3DCOLOR vertexColour = 0xFF40C080;
    std::vector<LitVertex> quad = {{-s, s, z, 0, 0, -1, vertexColour},  {s, s, z, 0, 0, -1, vertexColour},
                                   {-s, -s, z, 0, 0, -1, vertexColour}, {s, s, z, 0, 0, -1, vertexColour},
                                   {s, -s, z, 0, 0, -1, vertexColour},  {-s, -s, z, 0, 0, -1, vertexColour}};
    // Begin turns lighting off, so it comes on again here. Callers run Begin and set material and
    // light first; this draws and closes the scene, after which the pixels can be read.
    auto draw = [&] {
        m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
        m_pDevice->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        // With no ambient light the enabled light and the emissive colour are all that shows.
        m_pDevice->SetRenderState(D3DRS_AMBIENT, 0);
        m_pDevice->SetFVF(LIT_FVF);
        m_pDevice->SetStreamSource(0, Buffer(quad, LIT_FVF), 0, sizeof(LitVertex));
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        End();
    };
    auto centre = [&] { return Pixels()[24 * 64 + 32]; };
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};

    // Point light: white, range r, attenuation 4 / r, materials from the material alone.
    struct PointCase {
        float distance, range;
    };
    // The first case has d = sqrt(0.5 + 1) = 1.225 and gives 3 / (4 * 1.5) = 0.5. In the last one
    // d is beyond the range of 1.1, so the quad must stay black.
    for (PointCase c : {PointCase{1.0f, 3.0f}, PointCase{0.6f, 1.5f}, PointCase{1.0f, 1.1f}}) {
        Begin();
        for (D3DRENDERSTATETYPE source :
             {D3DRS_AMBIENTMATERIALSOURCE, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE})
            m_pDevice->SetRenderState(source, D3DMCS_MATERIAL);
        m_pDevice->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {1, 1, 1, 1};
        // On the axis in front of the quad, which puts all four corners at the same distance.
        light.Position = {0, 0, z - c.distance};
        light.Range = c.range;
        light.Attenuation1 = 4.0f / c.range;
        m_pDevice->SetLight(0, &light);
        m_pDevice->LightEnable(0, TRUE);
        draw();
        // The squared distance from the axis to a corner is 2 * s * s = 0.5. Light is worked out
        // at the corners and interpolated, so the centre shows the corners' value.
        double d = std::sqrt(2.0 * s * s + c.distance * c.distance);
        // The cosine between the normal and the direction to the light, distance / d, divided by
        // the attenuation 4 * d / range. The constant and quadratic terms are zero.
        double lit = d > c.range ? 0.0 : (c.distance / d) / (4.0 * d / c.range);
        EXPECT_TRUE(Near(centre(), Pack(lit, lit, lit, 1))) << "point light at " << c.distance;
    }

    // Directional light: diffuse from the vertex colour, emissive from the material.
    Begin();
    m_pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    material.Emissive = {0.1f, 0.2f, 0.0f, 0.0f};
    m_pDevice->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    // A vector of length 1. Against the normal (0, 0, -1) it gives the cosine 0.8 used as facing
    // below.
    light.Direction = {0.0f, 0.6f, 0.8f};
    light.Attenuation0 = 1.0f;
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, TRUE);
    draw();
    const double facing = 0.8;
    // Emissive plus vertex colour times light times cosine. Red is 0.1 + 0.251 * 0.8 = 0.301, or
    // 77; green comes to 128 and blue to 26. Alpha is that of the vertex colour.
    EXPECT_TRUE(Near(centre(), Pack(0.1 + 0x40 / 255.0 * 1.0 * facing, 0.2 + 0xC0 / 255.0 * 0.5 * facing,
                                    0x80 / 255.0 * 0.25 * facing, 1)));
    m_pDevice->LightEnable(0, FALSE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// A projector: camera-space positions through a COUNT3 | PROJECTED texture transform, so each pixel
// reads the texel of its direction from the eye.
TEST_F(D3D9GLTest, CameraSpacePositionTexgenProjectsATexture) {
    // Row by row: red and green on top, blue and white below.
    const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const float z = 0.8f;
    Begin();
    m_pDevice->SetTexture(0, Texture(2, 2, D3DFMT_A8R8G8B8, texels, sizeof(texels)));
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    // Three coordinates come out of the transform, and the first two are divided by the third for
    // each pixel.
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    // (u, v, w) = (x / 4 + z / 2, -y / 4 + z / 2, z): u / w runs 0.5 + x / (4 z).
    D3DMATRIX projector{};
    // Vectors are rows, so the first index is the input component and the second the output. At x
    // = 0.4 and z = 0.8, u is 0.1 + 0.4 = 0.5, and divided by w = 0.8 it is 0.625.
    projector.m[0][0] = 0.25f, projector.m[2][0] = 0.5f;
    projector.m[1][1] = -0.25f, projector.m[2][1] = 0.5f;
    projector.m[2][2] = 1.0f;
    m_pDevice->SetTransform(D3DTS_TEXTURE0, &projector);
    ASSERT_EQ(DrawList(Screen(0xFF000000, z)), D3D_OK);
    End();
    std::vector<DWORD> pixels = Pixels();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The half pixel between this point and Direct3D's integer pixel centre is less than
            // 0.007 in u or v. The 0.02 left out around the seams below is wider, so it cannot
            // change the texel picked.
            double cx = (x + 0.5) / 32.0 - 1.0, cy = 1.0 - (y + 0.5) / 24.0;
            double u = 0.5 + cx / (4 * z), v = 0.5 - cy / (4 * z);
            if (std::fabs(u - 0.5) < 0.02 || std::fabs(v - 0.5) < 0.02) continue;  // on a texel seam
            // The two comparisons, as row and column, index the texel array.
            EXPECT_EQ(pixels[y * 64 + x], texels[(v > 0.5) * 2 + (u > 0.5)]) << x << ", " << y;
        }
    // Begin resets neither the coordinate source nor the transform flags, so they go back to plain
    // vertex coordinates here.
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    m_pDevice->SetTexture(0, nullptr);
}

// A checker of 8 x 8 texels, two colours in blocks of two.
IDirect3DTexture9* Checker(IDirect3DDevice9* device, UINT levels) {
    // The reference goes to the caller, who passes it to Keep.
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(8, 8, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    for (UINT level = 0; level < levels; ++level) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // The sides are 8, 4, 2 and 1, so at most four levels can be asked for.
        UINT size = 8 >> level;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x) {
                DWORD c = (((x << level) / 2 + (y << level) / 2) & 1) ? 0xFFE03020 : 0xFF2040D0;
                // Adds 0x10 to red for each level: 0xFF20A040 for level 1, 0xFF30A040 for level 2.
                if (level) c = 0xFF10A040 + (level << 20);  // smaller levels tell the mip picked
                // Pitch counts bytes, so the row is found on a BYTE pointer before x counts
                // pixels.
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = c;
            }
        t->UnlockRect(level);
    }
    return t;
}

TEST_F(D3D9GLTest, CheckerFilteringMatchesItsGoldenImages) {
    IDirect3DTexture9* checker = Keep(Checker(m_pDevice, 4));
    struct Case {
        const char* golden;
        DWORD min, mag, mip, address;
        float repeat;  // texture repeats across the quad
    };
    // With 2.5 repeats, 20 texels spread over 64 pixels and are magnified. With 24 repeats a pixel
    // steps over 3 texels across and 4 down, so the mip case reads a smaller level.
    const Case cases[] = {
        {"checker_point_wrap", D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE, D3DTADDRESS_WRAP, 2.5f},
        {"checker_linear_clamp", D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_CLAMP, 1.5f},
        {"checker_mip_wrap", D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTADDRESS_WRAP, 24.0f}};
    for (const Case& c : cases) {
        Begin();
        m_pDevice->SetTexture(0, checker);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, c.min);
        m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, c.mag);
        m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        std::vector<Vertex> quad = Screen(0xFFFFFFFF);
        // The shift of a quarter starts the coordinates below 0, so wrapping or clamping shows at
        // the left and top edges as well as at the right and bottom.
        for (Vertex& v : quad) v.u = v.u * c.repeat - 0.25f, v.v = v.v * c.repeat - 0.25f;
        ASSERT_EQ(DrawList(quad), D3D_OK);
        End();
        EXPECT_TRUE(MatchesGolden(PngOf(Pixels(), 64, 48), c.golden)) << c.golden;
    }
    m_pDevice->SetTexture(0, nullptr);
}

// Linear fog from left (z 0.2, clear) to right (z 0.8, all fog) over a textured quad: on the fixed
// path from the eye depth, on the shader path from oFog.
TEST_F(D3D9GLTest, FoggedTexturedQuadLooksTheSameOnBothPaths) {
    IDirect3DTexture9* checker = Keep(Checker(m_pDevice, 1));
    const float start = 0.2f, end = 0.8f;
    // Depth follows x, from 0.2 on the left to 0.8 on the right. As w is 1 throughout, depth and a
    // fog factor set at the corners both run evenly across, and the two paths can agree.
    std::vector<Vertex> quad = {{-1, 1, start, 0xFFFFFFFF, 0, 0},  {1, 1, end, 0xFFFFFFFF, 1, 0},
                                {-1, -1, start, 0xFFFFFFFF, 0, 1}, {1, 1, end, 0xFFFFFFFF, 1, 0},
                                {1, -1, end, 0xFFFFFFFF, 1, 1},    {-1, -1, start, 0xFFFFFFFF, 0, 1}};
    // The state both paths share, on top of Begin: the texture, point sampling and the fog colour.
    // How the fog amount is found is set by each path afterwards.
    auto begin = [&] {
        Begin();
        m_pDevice->SetTexture(0, checker);
        m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_pDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
        m_pDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFFC0C0C0);
    };
    begin();
    // Replaces Begin's choice of the vertex colour. The second path needs no such step, as its
    // pixel program samples the texture itself.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    DWORD bits;
    // Render states are DWORDs, so the float is passed by its bits. A plain conversion would turn
    // 0.2 into 0.
    std::memcpy(&bits, &start, 4);
    m_pDevice->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    m_pDevice->SetRenderState(D3DRS_FOGEND, bits);
    ASSERT_EQ(DrawList(quad), D3D_OK);
    End();
    Png fixed = PngOf(Pixels(), 64, 48);
    EXPECT_TRUE(MatchesGolden(fixed, "fogged_quad"));

    begin();
    // Without table fog the factor is the one the vertex program writes to oFog.
    m_pDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    ShaderDeclaration();
    // oFog = (end - z) / (end - start).
    m_pDevice->SetVertexShader(VertexShader(
        {VS, DCL, Usage(D3DDECLUSAGE_POSITION), Dst(INPUT, 0), DCL, Usage(D3DDECLUSAGE_TEXCOORD),
         Dst(INPUT, 2), MOV, Dst(RASTOUT, 0), Src(INPUT, 0), MOV, Dst(TEXCRDOUT, 0), Src(INPUT, 2), MAD,
         Dst(RASTOUT, 1, 1), Src(INPUT, 0, 0xAA), Src(CONST, 0, 0x00), Src(CONST, 0, 0x55), END}));
    m_pDevice->SetPixelShader(PixelShader({PS, TEXLD, Dst(TEX, 0), MOV, Dst(TEMP, 0), Src(TEX, 0), END}));
    // The formula in the comment above, split into a factor for z and a constant, so one MAD
    // computes it.
    const float fog[4] = {-1.0f / (end - start), end / (end - start), 0, 0};
    m_pDevice->SetVertexShaderConstantF(0, fog, 1);
    m_pDevice->SetStreamSource(0, Buffer(quad), 0, sizeof(Vertex));
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    End();
    Png shaded = PngOf(Pixels(), 64, 48);
    // Compared directly as well as through the golden image, so a difference between the paths
    // shows even while the golden image is being rewritten.
    EXPECT_TRUE(ImagesMatch(shaded, fixed));
    EXPECT_TRUE(MatchesGolden(shaded, "fogged_quad"));
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// Buffers filled on other threads draw in the next frame; only the device's thread calls GL.
TEST_F(D3D9GLTest, BuffersFilledOnALoaderThreadDrawInTheNextFrame) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(6 * sizeof(Vertex), D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED, &vb,
                                            nullptr),
              D3D_OK);
    Keep(vb);
    for (int frame = 0; frame < 4; ++frame) {
        // Blue, green, red and blue again: no frame has the colour of the one before, so a draw
        // from old contents would fail.
        const D3DCOLOR colour = 0xFF000000u | (0x40u << (8 * (frame % 3)));
        std::thread loader([&] {
            std::vector<Vertex> quad = Screen(colour);
            void* data = nullptr;
            ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
            std::memcpy(data, quad.data(), quad.size() * sizeof(Vertex));
            vb->Unlock();
        });
        // The loader is done before the frame begins, so the buffer is not written and drawn at
        // the same time.
        loader.join();
        Begin();
        m_pDevice->SetFVF(FVF);
        m_pDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        End();
        EXPECT_EQ(Pixels()[500], colour) << "frame " << frame;
    }
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
}

// The driver is handed what a frame wrote, not the whole dynamic buffer it wrote into: a discard
// at the first lock of each frame, appends after it, and a texture that is uploaded once.
TEST_F(D3D9GLTest, AFrameUploadsOnlyWhatItWrote) {
    // 4096 vertices of 24 bytes, 98304 bytes, far more than the few quads a frame writes.
    const UINT capacity = 4096 * sizeof(Vertex);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(capacity, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, FVF,
                                            D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    Keep(vb);
    std::vector<DWORD> texels(64 * 64, 0xFF808080u);
    IDirect3DTexture9* texture =
        Texture(64, 64, D3DFMT_A8R8G8B8, texels.data(), static_cast<UINT>(texels.size() * 4));
    const UINT quad = 6 * sizeof(Vertex);
    // The counter keeps growing over the life of the device, so each frame is judged by the
    // difference from the one before.
    uint64_t before = PlatD3D9GetUploadedBytes(m_pDevice);
    for (int frame = 0; frame < 4; ++frame) {
        Begin();
        // Begin selects the vertex colour, so the texture does not show. It is bound so that its
        // upload is counted once and a repeated upload would be noticed.
        m_pDevice->SetTexture(0, texture);
        m_pDevice->SetFVF(FVF);
        m_pDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
        const int quads = 1 + frame;
        for (int q = 0; q < quads; ++q) {
            void* data = nullptr;
            // The discard gives up the old contents at the start of a frame. The later locks
            // promise not to touch what earlier draws of the frame use, which holds as each quad
            // gets its own 144 bytes.
            ASSERT_EQ(vb->Lock(q * quad, quad, &data, q == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE),
                      D3D_OK);
            std::vector<Vertex> vertices = Screen(0xFF204060u);
            std::memcpy(data, vertices.data(), quad);
            vb->Unlock();
            // Starts at vertex q * 6, the same place as byte q * 144 of the lock above.
            ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, q * 6, 2), D3D_OK);
        }
        End();
        ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const uint64_t after = PlatD3D9GetUploadedBytes(m_pDevice);
        // The first frame also makes the buffer's storage whole and uploads the texture.
        const uint64_t expected = frame == 0 ? capacity + texels.size() * 4 : uint64_t{quad} * quads;
        // Frame 0 should give 98304 + 16384 = 114688 bytes, and frame 3 with its four quads 4 *
        // 144 = 576.
        EXPECT_EQ(after - before, expected) << "frame " << frame;
        before = after;
    }
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
}

// A tool's wrap of the entry points: every name passes through it, and a wrapped entry point is the
// one the backend calls, until a device is made with no wrap.
std::vector<std::string> s_wrapped;
// The driver's own function, stored by CountDraws. It has to be set before CountedDrawArrays is
// called.
PFNGLDRAWARRAYSPROC s_drawArrays = nullptr;
int s_draws = 0;
// Counts the call and passes it on, so the picture is still drawn and can be checked along with
// the count.
void CountedDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++s_draws;
    s_drawArrays(mode, first, count);
}
// Gets each name with the entry point found for it and returns the one to use. Names other than
// glDrawArrays keep theirs.
void* CountDraws(const char* name, void* entry) {
    s_wrapped.push_back(name);
    if (std::strcmp(name, "glDrawArrays") != 0) return entry;
    s_drawArrays = reinterpret_cast<PFNGLDRAWARRAYSPROC>(entry);
    return reinterpret_cast<void*>(&CountedDrawArrays);
}

TEST_F(D3D9GLTest, WrappedEntryPointsAreTheOnesTheBackendCalls) {
    // Replaces the fixture's device. Its count must reach 0, so the stream is unbound and the kept
    // objects are released first; the list is cleared so that TearDown does not release them a
    // second time. The new device takes the old one's place in m_pDevice, where the fixture's
    // helpers find it.
    const auto remake = [this] {
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        for (IUnknownLike* r : m_resources) r->Release();
        m_resources.clear();
        ASSERT_EQ(m_pDevice->Release(), 0u);
        D3DPRESENT_PARAMETERS p = D3D9TestParameters();
        m_pDevice = nullptr;
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &m_pDevice), D3D_OK);
    };
    s_wrapped.clear();
    s_draws = 0;
    // Set before the device is made again, as the fixture's first device was created without the
    // wrap.
    PlatD3D9SetGLWrap(CountDraws);
    remake();
    // A name CountDraws leaves unchanged, so finding it shows that the wrap is offered more than
    // the one function it replaces.
    EXPECT_NE(std::find(s_wrapped.begin(), s_wrapped.end(), "glUniformMatrix4fv"), s_wrapped.end());
    Begin();
    ASSERT_EQ(DrawList(Screen(0xFF2060A0)), D3D_OK);
    End();
    // One DrawList is one glDrawArrays call; the clear in Begin must not add another.
    EXPECT_EQ(s_draws, 1);
    EXPECT_EQ(Pixels()[500], 0xFF2060A0u);
    PlatD3D9SetGLWrap(nullptr);
    // Kept to show that making a device without a wrap sends no further names through CountDraws.
    // The draw count must stay at 1 as well.
    const size_t names = s_wrapped.size();
    remake();
    Begin();
    ASSERT_EQ(DrawList(Screen(0xFF2060A0)), D3D_OK);
    End();
    EXPECT_EQ(s_draws, 1);
    EXPECT_EQ(s_wrapped.size(), names);
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
}

}  // namespace
