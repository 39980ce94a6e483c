// The OpenGL backend of the Direct3D 9 stand-in on llvmpipe at 640 x 480, beside a plain OpenGL 3.3
// program (its own EGL context, hand-written GLSL, one vertex array) drawing the same frames: a
// scene of 200 draws of 50 lit, textured triangles with a state change per draw, and full-screen
// blended quads. Each frame ends with the back buffer read back, on both sides, so that the time
// is the drawing's and not the queue's. A draw whose program and state are all cached shows the
// cost of the lookups.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "d3d9/d3d9plat.h"
#include "plaingl.h"

namespace {

// Draws the same frames by two routes and times each. StandIn and Plain both build their resources
// from SceneVertices and Checker, then offer Scene and Fill, which draw a frame and end in Finish,
// the read-back. Each is a single object made on first use, before the timed loop, and kept for
// later benchmarks, so state left by one run is still there in the next. StandIn therefore needs
// Setup with the right mode before drawing, while Plain's Scene and Fill set their own depth and
// blend state.
constexpr int WIDTH = 640, HEIGHT = 480, DRAWS = 200, TRIANGLES = 50, QUADS = 8;

// Eight packed floats, 32 bytes: position at 0, normal at 12, texture coordinates at 24. The FVF
// code and the glVertexAttribPointer offsets both depend on this layout.
struct Vertex {
    float x, y, z, nx, ny, nz;
    float u, v;
};

// 200 patches of 50 triangles spread over the screen, facing the viewer.
std::vector<Vertex> SceneVertices() {
    std::vector<Vertex> vertices;
    for (int d = 0; d < DRAWS; ++d) {
        // The patches form a grid of 20 columns and 10 rows with centres from -0.9 to 0.9. Patch
        // 25 is column 5, row 1, so its centre is about (-0.43, -0.7).
        float cx = -0.9f + 1.8f * static_cast<float>(d % 20) / 19.0f;
        float cy = -0.9f + 1.8f * static_cast<float>(d / 20) / 9.0f;
        for (int t = 0; t < TRIANGLES; ++t) {
            // A patch is a disc cut into 50 slices; b is the start angle of the next slice, so
            // neighbours share an edge.
            float a = 6.2831853f * static_cast<float>(t) / TRIANGLES, b = a + 6.2831853f / TRIANGLES;
            const float r = 0.08f;
            // The centre is repeated for each slice because the draws use plain triangle lists
            // without indices. A patch is thus 150 vertices, and patch d starts at vertex d * 150.
            vertices.push_back({cx, cy, 0.5f, 0, 0, -1, 0.5f, 0.5f});
            // Rim texture coordinates run from -1 to 1 and rely on repeat addressing, the default
            // in both APIs.
            vertices.push_back(
                {cx + r * std::cos(a), cy + r * std::sin(a), 0.5f, 0, 0, -1, std::cos(a), std::sin(a)});
            vertices.push_back(
                {cx + r * std::cos(b), cy + r * std::sin(b), 0.5f, 0, 0, -1, std::cos(b), std::sin(b)});
        }
    }
    return vertices;
}

// Squares of 8 x 8 texels. A row holds 8 squares, so i / 8 gains an even amount per row and its
// parity depends on the column alone, while i / 512 flips the colour every 8 rows. Texel 8 gives 1
// + 0, odd; texel 520 gives 65 + 1, even.
std::vector<DWORD> Checker() {
    std::vector<DWORD> texels(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) texels[i] = ((i / 8 + i / 512) & 1) ? 0xFFE0A040 : 0xFF3060C0;
    return texels;
}

// The stand-in's side.
struct StandIn {
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* scene = nullptr;
    IDirect3DVertexBuffer9* quad = nullptr;
    IDirect3DTexture9* texture = nullptr;
    std::vector<DWORD> pixels = std::vector<DWORD>(WIDTH * HEIGHT);

    StandIn() {
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = WIDTH;
        p.BackBufferHeight = HEIGHT;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
        d3d->Release();
        std::vector<Vertex> vertices = SceneVertices();
        scene = Buffer(vertices.data(), static_cast<UINT>(vertices.size() * sizeof(Vertex)));
        // Two triangles over the whole screen. No transform is set on the device, so the default
        // identity matrices let these positions serve as clip coordinates, as in the plain
        // program.
        const Vertex q[6] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},  {1, 1, 0.5f, 0, 0, -1, 1, 0},
                             {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {1, 1, 0.5f, 0, 0, -1, 1, 0},
                             {1, -1, 0.5f, 0, 0, -1, 1, 1},  {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
        quad = Buffer(q, sizeof(q));
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        std::vector<DWORD> texels = Checker();
        std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
        texture->UnlockRect(0);
    }
    // The texture and stream are unbound first because the device holds references to what is
    // bound; the device itself goes last.
    ~StandIn() {
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        texture->Release();
        quad->Release();
        scene->Release();
        device->Release();
    }
    // Locking with offset and size 0 maps the whole buffer. The caller owns the returned
    // reference, which the destructor releases.
    IDirect3DVertexBuffer9* Buffer(const void* bytes, UINT size) {
        IDirect3DVertexBuffer9* vb = nullptr;
        device->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED, &vb, nullptr);
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, bytes, size);
        vb->Unlock();
        return vb;
    }
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

    // Prepares the device for Scene (lit) or Fill (not lit). Both cases set every state listed
    // here, so a change made by an earlier benchmark, such as the cull mode left by
    // BM_CachedDrawStandIn, does not carry over.
    void Setup(bool lit) {
        device->SetRenderState(D3DRS_LIGHTING, lit);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, lit);
        D3DMATERIAL9 material{};
        material.Diffuse = {1, 1, 1, 1};
        device->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
        // A unit vector. Against the patches' normal (0, 0, -1) it gives a diffuse term of 0.8,
        // the same as the dot product in the plain vertex shader.
        light.Direction = {0.0f, 0.6f, 0.8f};
        light.Attenuation0 = 1.0f;
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        // Unlit quads take the texture colour alone; the lit scene multiplies it by the light.
        device->SetTextureStageState(0, D3DTSS_COLOROP, lit ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Alpha from the texture factor, so the factor set before each draw is read by the shader
        // (the plain program's "factor" likewise); the frame is opaque, so the pixels are the same.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        device->SetFVF(FVF);
    }
    void Scene() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetStreamSource(0, scene, 0, sizeof(Vertex));
        for (int d = 0; d < DRAWS; ++d) {
            // d stays below 200, so it only touches the low byte and the alpha remains 0xFF.
            device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | static_cast<DWORD>(d));
            device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(d * TRIANGLES * 3), TRIANGLES);
        }
        device->EndScene();
        Finish();
    }
    // Needs Setup(false) beforehand. The quads cover the same pixels, so each blends over the
    // result of the one before.
    void Fill() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
        device->SetStreamSource(0, quad, 0, sizeof(Vertex));
        for (int i = 0; i < QUADS; ++i) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        // Neither Scene nor Setup sets blending, so it has to be off again before the next opaque
        // frame.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->EndScene();
        Finish();
    }
    // GetBackBuffer adds a reference, hence the Release. The last argument of the read is the row
    // size in bytes, 2560.
    void Finish() {
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4);
        back->Release();
    }
};

StandIn& TheStandIn() {
    static StandIn s_standIn;
    return s_standIn;
}

// The plain program: its own context, one vertex array over the whole scene, one program.
struct Plain : PlainGlContext {
    GLuint vertexArray = 0, buffer = 0, texture = 0;
    GLuint lit = 0, flat = 0;
    GLint factor = -1, flatAlpha = -1;
    std::vector<DWORD> pixels = std::vector<DWORD>(WIDTH * HEIGHT);

    Plain() {
        // Has to come first, as the GL calls below need a context.
        Open(WIDTH, HEIGHT);
        std::vector<Vertex> vertices = SceneVertices();
        const Vertex q[6] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},  {1, 1, 0.5f, 0, 0, -1, 1, 0},
                             {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {1, 1, 0.5f, 0, 0, -1, 1, 0},
                             {1, -1, 0.5f, 0, 0, -1, 1, 1},  {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
        // The quad follows the 30,000 scene vertices in the same buffer, so Fill starts at that
        // index and no other vertex array is needed.
        vertices.insert(vertices.end(), q, q + 6);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<DWORD> texels = Checker();
        // On a little-endian machine 0xFFE0A040 lies in memory as 40 A0 E0 FF, which is the blue,
        // green, red, alpha order that GL_BGRA names.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 exists. The default minification filter expects mipmaps and would leave the
        // texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The shader maps depth from Direct3D's 0 to 1 onto OpenGL's -1 to 1, so z = 0.5 becomes
        // 0. The sampler keeps its default of unit 0, where the texture is bound.
        lit = Program(
            "#version 330 core\nlayout(location = 0) in vec3 p;\nlayout(location = 1) in vec3 n;\n"
            "layout(location = 2) in vec2 t;\nout vec4 c;\nout vec2 uv;\n"
            "void main() { gl_Position = vec4(p.x, p.y, p.z * 2.0 - 1.0, 1.0);\n"
            "  c = vec4(vec3(1.0, 0.9, 0.8) * max(dot(n, -vec3(0.0, 0.6, 0.8)), 0.0), 1.0); uv = t; }\n",
            "#version 330 core\nin vec4 c;\nin vec2 uv;\nuniform sampler2D s;\nuniform vec4 factor;\n"
            "out vec4 o;\nvoid main() { o = vec4((texture(s, uv) * c).rgb, factor.a); }\n");
        factor = glGetUniformLocation(lit, "factor");
        flat = Program(
            "#version 330 core\nlayout(location = 0) in vec3 p;\nlayout(location = 2) in vec2 t;\nout vec2 "
            "uv;\n"
            "void main() { gl_Position = vec4(p.x, p.y, p.z * 2.0 - 1.0, 1.0); uv = t; }\n",
            "#version 330 core\nin vec2 uv;\nuniform sampler2D s;\nuniform float alpha;\nout vec4 o;\n"
            "void main() { o = vec4(texture(s, uv).rgb, alpha); }\n");
        flatAlpha = glGetUniformLocation(flat, "alpha");
    }
    void Scene() {
        Current();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(lit);
        for (int d = 0; d < DRAWS; ++d) {
            glUniform4f(factor, 0, 0, static_cast<float>(d) / 255.0f, 1);
            // Counts here are vertices, where DrawPrimitive takes triangles.
            glDrawArrays(GL_TRIANGLES, d * TRIANGLES * 3, TRIANGLES * 3);
        }
        Finish();
    }
    void Fill() {
        Current();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(flat);
        glUniform1f(flatAlpha, 0.5f);
        for (int i = 0; i < QUADS; ++i) glDrawArrays(GL_TRIANGLES, DRAWS * TRIANGLES * 3, 6);
        Finish();
    }
    // With no pixel pack buffer bound, glReadPixels returns only once the pixels are in memory, so
    // the drawing is finished by then.
    void Finish() { glReadPixels(0, 0, WIDTH, HEIGHT, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data()); }
};

Plain& ThePlain() {
    static Plain s_plain;
    return s_plain;
}

void BM_SceneStandIn(benchmark::State& state) {
    StandIn& s = TheStandIn();
    s.Setup(true);
    for (auto _ : state) s.Scene();
}
// The software rasteriser works on threads of its own, which the benchmark thread's CPU time would
// miss.
BENCHMARK(BM_SceneStandIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScenePlainGL(benchmark::State& state) {
    Plain& p = ThePlain();
    for (auto _ : state) p.Scene();
}
BENCHMARK(BM_ScenePlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillStandIn(benchmark::State& state) {
    StandIn& s = TheStandIn();
    s.Setup(false);
    for (auto _ : state) s.Fill();
    // Items are pixels written: 8 * 640 * 480 = 2,457,600 a frame. The product starts from the
    // 64-bit iteration count, so it is worked out in 64 bits.
    state.SetItemsProcessed(state.iterations() * QUADS * WIDTH * HEIGHT);
}
BENCHMARK(BM_FillStandIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPlainGL(benchmark::State& state) {
    Plain& p = ThePlain();
    for (auto _ : state) p.Fill();
    state.SetItemsProcessed(state.iterations() * QUADS * WIDTH * HEIGHT);
}
BENCHMARK(BM_FillPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// One triangle with a state change, every program and sampler already made: the stand-in's checks,
// its key lookups and the GL calls, without drawing work to speak of.
void BM_CachedDrawStandIn(benchmark::State& state) {
    StandIn& s = TheStandIn();
    s.Setup(true);
    // One scene spans the whole timed loop, and the read-back comes after it, so neither is
    // counted per draw.
    s.device->BeginScene();
    s.device->SetStreamSource(0, s.scene, 0, sizeof(Vertex));
    DWORD i = 0;
    for (auto _ : state) {
        s.device->SetRenderState(D3DRS_TEXTUREFACTOR, ++i);
        // The triangle winds counter-clockwise, so culling clockwise faces still draws it; the
        // switch changes state but not the picture.
        s.device->SetRenderState(D3DRS_CULLMODE, (i & 1) ? D3DCULL_NONE : D3DCULL_CW);
        s.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    }
    s.device->EndScene();
    s.Finish();
}
BENCHMARK(BM_CachedDrawStandIn);

void BM_CachedDrawPlainGL(benchmark::State& state) {
    Plain& p = ThePlain();
    p.Current();
    glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
    glUseProgram(p.lit);
    int i = 0;
    for (auto _ : state) {
        // The mask keeps the value within 0 to 1 however long the loop runs.
        glUniform4f(p.factor, 0, 0, static_cast<float>(++i & 255) / 255.0f, 1);
        (i & 1) ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Scene and Fill do not set culling, so it is put back to off for them.
    glDisable(GL_CULL_FACE);
    p.Finish();
}
BENCHMARK(BM_CachedDrawPlainGL);

}  // namespace
