// Effects and debug helpers on the OpenGL backend of the Direct3D 9 stand-in (llvmpipe, 640 x 480, every
// frame read back), beside a plain OpenGL 3.3 program (its own EGL context, hand-written GLSL, one vertex
// array) drawing the same vertices with the same blending and depth states:
// - 10,000 camera-facing particles through eStandardParticleSystemMtl, on the shader path and on the
//   fixed-function path (the layer started again with "/ffp"). Ours builds the quads and streams
//   them each frame; the plain program streams the same quads, built once at set-up, with one
//   glBufferSubData and one indexed draw.
// - 1,000 box helpers through eGeomHelper::DrawAll on the shader path, shaded solid and wireframe;
//   the plain program draws each box's triangles or edges with its matrix as a uniform, one draw a
//   box as ours.
// - The water filter's two passes (the spot texture in both) into a 512 x 512 render target; the
//   plain program draws the same 17 x 41 mesh, built once by the filter, twice into its own
//   512 x 512 target. They run before the helpers: after the helpers' thousand small draws the
//   filter's frames take several times the CPU time on the stand-in.
// And, for the record, the camera-effect slots' AddToBins for four viewports, each with eight timed
// slots of four-layer effects and four static ones, beside a plain loop of the same
// AddScreenDrawInfo calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchobject.h"
#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/eboxhelper.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/ecameraeffectlayer.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/erender/ewaterfilter.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "etexturewriter.h"
#include "plaingl.h"
#include "win32/windows.h"

namespace {

// Both programs draw and read back at this size, so their times and their covered fractions can be
// set side by side.
constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int PARTICLES = 10000;
constexpr int SPOT = 16;

// The particles' texture: a white spot whose alpha falls off from its centre.
eImageRGBA Spot() {
    // The alpha is 1 at the centre and falls linearly to 0 at half the image's width. Texel (8, 8)
    // has dx = dy = 0.03125, a distance of 0.044 and so alpha 232; texel (0, 0) lies 0.66 away,
    // and max holds it at 0 instead of letting it go negative.
    eImageRGBA image(SPOT, SPOT);
    for (int y = 0; y < SPOT; ++y)
        for (int x = 0; x < SPOT; ++x) {
            const float dx = (float(x) + 0.5f) / SPOT - 0.5f, dy = (float(y) + 0.5f) / SPOT - 0.5f;
            const float a = std::max(0.0f, 1.0f - 2.0f * std::sqrt(dx * dx + dy * dy));
            uint8_t* t = image.At(x, y);
            t[0] = t[1] = t[2] = 255;
            t[3] = uint8_t(a * 255.0f);
        }
    return image;
}

// ---- the stand-in's side ------------------------------------------------------------------------

// One path of the video layer: started once per switch, with its own pool and objects. A path
// that is left stops its device and keeps its objects (they are never used again).
struct cPath {
    cStaticMemPool pool{"BenchEffects", 0x1000000, 0};
    cStaticMemPool videoPool{"BenchEffectsVideo", 0x400000, 0};
    eCamera camera;
    eParticleSystem* system = nullptr;
    std::vector<DWORD> pixels = std::vector<DWORD>(size_t(WIDTH) * HEIGHT);
    // Raised before each Cull, so no two frames of a path pass the same stamp.
    int stamp = 0;
    // True only between a successful Init and Stop. While it is false after a failed Init, system
    // is still null and Frame must not be called.
    bool bStarted = false;

    template <class T>
    T* Make() {
        return MakeBenchObject<T>(pool, 0xBEEF0000);
    }

    explicit cPath(bool fixed) {
        // The initialiser of a function's static runs once, so a second cPath does not run the
        // startup lists again.
        static bool s_bListsRun = [] {
            cStartup::Run(cStartup::GetCoreList());
            cStartup::Run(eStartup::GetEngineList());
            return true;
        }();
        (void)s_bListsRun;
        // Static, so the text stays in place after the constructor returns. The longest line, with
        // "/ffp", takes 37 characters of the 64.
        static char line[64];
        std::snprintf(line, sizeof(line), "/windowed /width %d /height %d%s", WIDTH, HEIGHT,
                      fixed ? " /ffp" : "");
        cCore::SetCommandLine(line);
        // On failure the constructor ends here, before anything that needs the device. Particles
        // tests bStarted before it asks for a frame.
        if (!(bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA))) return;
        // The lock taken here is held between frames. Texture and cWater::Frame give it up for a
        // while and take it back, and Stop lets it go for good.
        eVideoPlatform::Lock(true);
        // The video pool hangs under the path's pool by its id before the first texture is read.
        pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &videoPool);
        const eViewport viewport{0, 0, WIDTH, HEIGHT};
        camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        camera.SetPerspective(60.0f, 0.5f, 100.0f);
        mMatrix4 eye = mMatrix4::Identity();
        // With identity axes, row 0 is the camera's right and row 2 its up, as cPlain reads them,
        // so the view runs along y. The eye stands 22 units back from the origin, inside the 0.5
        // to 100 depth range.
        eye.m_pos = mVector3(0.0f, -22.0f, 0.0f);
        camera.SetCameraToWorld(eye, true);

        eStandardParticleSystemMtl* material = Make<eStandardParticleSystemMtl>();
        material->m_hTextures[0] = Texture();
        material->m_nDoubleSided = 1;
        // Particles test depth but do not write it, so they do not hide one another; cPlain::Frame
        // does the same with glDepthMask(GL_FALSE).
        material->m_nFlags |= eGeomMtl::GMF_NODEPTHWRITE;
        material->BuildPlatformData();
        eParticleSystemTemplate* t = Make<eParticleSystemTemplate>();
        t->m_nMaxParticles = PARTICLES;
        t->m_nEmissionRate = 0;
        t->m_lifetime = cTime(600 * 3600);
        t->m_vSpawnBox.Set(14, 10, 10);
        // Start and end values are equal for colour, size and speed, so a particle's age changes
        // none of them and all particles weigh the same in the measurement.
        t->m_startColor = mColor(0x80FF8040u);
        t->m_endColor = mColor(0x80FF8040u);
        t->m_fRotationSpeed = 90.0f;
        t->m_fStartSize = t->m_fEndSize = 0.6f;
        t->m_fStartSpeed = t->m_fEndSpeed = 0.0f;
        t->m_hMaterial = material;
        t->Initialize(&pool, false);
        eGeom* slot = nullptr;
        // The instance comes back as an eGeom; the cast below holds because the template that
        // makes it is a particle system's.
        eGeomTemplate::CreateInstance(&pool, nullptr, t, &slot);
        system = static_cast<eParticleSystem*>(slot);
        // This is the only Update. Frame never calls it, so rotations and positions stay as they
        // are now, and the quads cPlain builds once from this system keep matching it.
        system->Update(cTime(20));
    }
    // The spot as a texture map, through a record the texture writer makes.
    eTextureMap* Texture() {
        // The process id in the name keeps two runs at the same time from writing and removing
        // each other's file.
        const std::string name = (std::filesystem::temp_directory_path() /
                                  ("kg_bench_effects_" + std::to_string(getpid()) + ".tex"))
                                     .string();
        eTextureMap source;
        source.SetName("spot");
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 1;
        source.m_bMipMapped = false;
        cFile file;
        // This return comes before the lock is touched, so the caller still holds it. The material
        // then has a null texture.
        if (!file.Create(name.c_str())) return nullptr;
        eWriteTextureMap(file, source, Spot());
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        // The lock is given up while the map is read and taken back whether or not the read
        // succeeds. Read is not tried when Open fails, and the file is removed in both cases.
        eVideoPlatform::Lock(false);
        const bool read = file.Open(name.c_str()) && map->Read(file, &pool);
        eVideoPlatform::Lock(true);
        file.Close();
        std::filesystem::remove(name);
        return read ? map : nullptr;
    }
    void Stop() {
        // Makes a second Stop, or a Stop after a failed Init, do nothing.
        if (!bStarted) return;
        bStarted = false;
        // The current material is dropped while the device still exists. The window is destroyed
        // before ResetState, and before its class is unregistered, since Windows refuses to
        // unregister a class that still has a window.
        eMaterial::ClearCurrent();
        eVideoPlatform::Lock(false);
        eVideoPlatform::Shutdown();
        DestroyWindow(eVideoPlatform::GetWindow());
        eVideoPlatform::ResetState();
        // The class name has to be put together character for character, the trailing space
        // included, because UnregisterClassA finds a class by its name.
        const std::string caption =
            std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
        UnregisterClassA(caption.c_str(), nullptr);
        cCore::SetWindow(nullptr);
    }

    // The particles' frame: cleared, the system culled and drawn through its material, read back.
    bool Frame() {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        eCameraBins* bins = eCameraBins::Acquire(eCameraBins::ALL_BINS, nullptr);
        // One visible system should bin one entry. Any other count makes Frame return false, which
        // Particles reports as an error before timing.
        system->Cull(++stamp, &camera, nullptr, bins, mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        const bool drawn = bins->GetCount() == 1;
        if (drawn) {
            const eDrawInfo& entry = bins->GetEntry(0);
            // The material has to be selected before the geom draws with it, and ended before the
            // scene closes. The entry is a reference into the list, so Release waits until the
            // drawing is done.
            entry.m_pMaterial->Select(&camera, nullptr);
            system->Draw(entry);
            eMaterial::EndCurrent();
        }
        eCameraBins::Release();
        device->EndScene();
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // Reading the pixels back makes the frame finish inside the timing. GetBackBuffer adds a
        // reference to the surface, which Release gives back.
        PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4);
        back->Release();
        eVideo::EndFrame(cTime());  // a fresh stream for the next frame
        return drawn;
    }
};

// The one live path and its kind; both are changed only in Path.
cPath* s_pPath = nullptr;
bool s_bFixed = false;

// Going to the other kind stops the old path and makes a new one, and going back makes yet
// another. References and pointers from an earlier call then lead to a stopped device, so take the
// path again instead of keeping it across a switch. A path whose Init failed is returned as it is,
// without another try.
cPath& Path(bool fixed) {
    if (!s_pPath || s_bFixed != fixed) {
        if (s_pPath) s_pPath->Stop();
        s_pPath = new cPath(fixed);
        s_bFixed = fixed;
    }
    return *s_pPath;
}

// ---- the plain program ----------------------------------------------------------------------------

struct cQuadVertex {
    // Twelve bytes of position, four of colour and eight of texture coordinates: 24 in all, with
    // no padding. The attribute pointers below use the offsets 12 and 16 as plain numbers, so a
    // change here must be made there too.
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

struct cPlain : PlainGlContext {
    GLuint vertexArray = 0, buffer = 0, indices = 0, program = 0, texture = 0;
    std::vector<cQuadVertex> vertices;
    std::vector<DWORD> pixels = std::vector<DWORD>(size_t(WIDTH) * HEIGHT);

    // The particles' quads as ours builds them (the camera's axes rolled by each particle's
    // rotation), and the camera's view-projection.
    cPlain(const eParticleSystem& system, eCamera& camera) {
        // Must come first, because every gl call after it needs a context.
        Open(WIDTH, HEIGHT);

        const mMatrix4& view = camera.GetCameraToWorld();
        const cArray<eParticle>& particles = system.GetParticles();
        for (int i = 0; i < particles.GetSize(); ++i) {
            const eParticle& p = particles[i];
            // The rotation is in degrees. h is half the size, since the corners are one step of
            // right and up from the centre: 0.3 for a particle of 0.6.
            const float roll = p.m_fRotation * 3.14159265f / 180.0f, h = 0.5f * p.m_fSize;
            const float c = std::cos(roll), s = std::sin(roll);
            float right[3], up[3];
            // Turns the camera's right and up axes by the roll within the view plane. At 90
            // degrees c is 0 and s is 1, so right becomes minus the camera's up and up becomes its
            // right. The index k walks x, y and z of a row.
            for (int k = 0; k < 3; ++k) {
                const float rk = (&view[0].x)[k], uk = (&view[2].x)[k];
                right[k] = (c * rk - s * uk) * h;
                up[k] = (s * rk + c * uk) * h;
            }
            const uint32_t argb = p.m_color.GetPacked();
            // Splits the packed colour into the byte order the shader reads: 0x80FF8040 becomes
            // alpha 0x80, red 0xFF, green 0x80, blue 0x40.
            const uint8_t a = uint8_t(argb >> 24), r = uint8_t(argb >> 16), g = uint8_t(argb >> 8),
                          b = uint8_t(argb);
            // Corners go round from the top left. The texture's v runs downwards, so (-1, 1) gets
            // (0, 0) and (1, -1) gets (1, 1).
            const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            for (const auto& k : corners)
                vertices.push_back({p.m_position.x + k[0] * right[0] + k[1] * up[0],
                                    p.m_position.y + k[0] * right[1] + k[1] * up[1],
                                    p.m_position.z + k[0] * right[2] + k[1] * up[2], r, g, b, a,
                                    0.5f + 0.5f * k[0], 0.5f - 0.5f * k[1]});
        }
        std::vector<GLuint> quads;
        // Two triangles share each quad's first and third corners. Quad 1 gives 4, 5, 6, 4, 6, 7.
        for (GLuint q = 0; q < GLuint(vertices.size() / 4); ++q)
            for (GLuint k : {0u, 1u, 2u, 0u, 2u, 3u}) quads.push_back(4 * q + k);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Only reserves the storage; Frame sends the vertices each time, as the engine streams its
        // own.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(cQuadVertex)), nullptr,
                     GL_STREAM_DRAW);
        glGenBuffers(1, &indices);
        // The index buffer's binding is kept in the vertex array, so Frame gets it back by binding
        // the array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * 4), quads.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(cQuadVertex), nullptr);
        // GL_TRUE scales the bytes 0 to 255 to 0 to 1 for the shader.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(cQuadVertex),
                              reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(cQuadVertex), reinterpret_cast<void*>(16));
        texture = SpotTexture();
        program = SpotProgram();
        glUseProgram(program);
        // The rows of the engine's row-vector matrix are the columns GLSL reads: m * v is v x M.
        const mMatrix44& m = camera.GetViewProjection();
        // The uniform stays in the program, so Frame does not send it again. The camera is read
        // only here and must not move afterwards if the two pictures are to agree.
        glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, &m[0].x);
    }
    // The spot texture, bound, filtered and clamped as the particles' and the water's materials have it.
    static GLuint SpotTexture() {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const eImageRGBA spot = Spot();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SPOT, SPOT, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     spot.texels.data());
        // The default minifying filter wants mipmaps. There is only level 0 here, so without this
        // setting the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }
    // The program of both: the vertex colour times the texture, positions through the matrix m.
    static GLuint SpotProgram() {
        // The engine's matrix gives Direct3D depth, 0 to w, while OpenGL clips from -w to w. 2z -
        // w maps one onto the other: z = 0 goes to -w and z = w to w. The sampler s is never set
        // and so stays on texture unit 0, where Frame binds the spot.
        return Program(
            "#version 330 core\nlayout(location = 0) in vec3 p;\nlayout(location = 1) in vec4 c;\n"
            "layout(location = 2) in vec2 t;\nuniform mat4 m;\nout vec4 colour;\nout vec2 uv;\n"
            "void main() { vec4 q = m * vec4(p, 1.0); gl_Position = vec4(q.x, q.y, 2.0 * q.z - q.w, q.w);\n"
            "  colour = c; uv = t; }\n",
            "#version 330 core\nin vec4 colour;\nin vec2 uv;\nuniform sampler2D s;\nout vec4 o;\n"
            "void main() { o = texture(s, uv) * colour; }\n");
    }
    // The same states as the material: blended source alpha over inverse source alpha, depth test
    // less-or-equal without writes, no culling.
    void Frame() {
        // The engine's backend may have left its own context current, so this one is made current
        // before any other call.
        Current();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindVertexArray(vertexArray);
        glUseProgram(program);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask, and the last frame left it off. It has to be on for the
        // clear and goes off again for the drawing.
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(cQuadVertex)),
                        vertices.data());
        glDrawElements(GL_TRIANGLES, GLsizei(vertices.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
        // BGRA bytes read as a little-endian DWORD are 0xAARRGGBB, the layout of the engine's
        // read-back, so Covered serves both.
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
};

cPlain& Plain() {
    // The vertices and the matrix are copied out of the shader path when this is first called.
    // Later calls do not touch Path, so the plain program goes on working after that path is
    // stopped.
    static cPlain* s_pPlain = [] {
        cPath& path = Path(false);
        return new cPlain(*path.system, path.camera);
    }();
    return *s_pPlain;
}

// Pixels that are not the clear colour: the frames have to draw something.
int Covered(const std::vector<DWORD>& pixels) {
    int n = 0;
    // The mask drops alpha, since the clear colour is opaque black. A pixel drawn in pure black is
    // not counted.
    for (DWORD p : pixels) n += (p & 0xFFFFFFu) != 0;
    return n;
}

void Particles(benchmark::State& state, bool fixed) {
    cPath& path = Path(fixed);
    // This first frame lies outside the timing. It takes the cost of whatever is made on first
    // use, and its result decides whether there is anything to measure.
    if (!path.bStarted || !path.Frame()) {
        state.SkipWithError("the particles did not draw");
        return;
    }
    for (auto _ : state) path.Frame();
    // The share of pixels drawn in the last frame. Close values here and in the plain bench show
    // that both drew about the same picture.
    state.counters["covered"] = double(Covered(path.pixels)) / (WIDTH * HEIGHT);
    state.SetItemsProcessed(int64_t(state.iterations()) * PARTICLES);
}

void BM_ParticlesShaderPath(benchmark::State& state) { Particles(state, false); }
// Wall time is used because llvmpipe rasterises on worker threads, whose work the main thread's
// CPU time would leave out.
BENCHMARK(BM_ParticlesShaderPath)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParticlesPlainGL(benchmark::State& state) {
    cPlain& plain = Plain();
    for (auto _ : state) plain.Frame();
    state.counters["covered"] = double(Covered(plain.pixels)) / (WIDTH * HEIGHT);
    state.SetItemsProcessed(int64_t(state.iterations()) * PARTICLES);
}
BENCHMARK(BM_ParticlesPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- water filter -------------------------------------------------------------------------------

constexpr int WATER = 512;

struct cWater {
    eCamera camera;
    eWaterFilter* filter = nullptr;
    eRenderTarget* target = nullptr;
    eTexture* texture = nullptr;
    std::vector<DWORD> texels = std::vector<DWORD>(size_t(WATER) * WATER);

    explicit cWater(cPath& path) {
        const eViewport viewport{0, 0, WATER, WATER};
        camera.SetViewport(&viewport, true);
        mFrustum frustum;
        // The camera takes a whole frustum here instead of SetPerspective, with 70 degrees given
        // both ways for the square target.
        frustum.SetPerspective(70.0f, 70.0f, 0.1f, 30.0f);
        camera.SetFrustum(frustum);
        mMatrix4 eye;
        eye.SetLookAt(mVector3(0.5f, -2.0f, 3.0f), mVector3(0.0f, 5.0f, -1.0f), mVector3(0, 0, 1));
        camera.SetCameraToWorld(eye, true);
        texture = path.Texture();
        filter = new (path.pool.GetAllocator()->Alloc(sizeof(eWaterFilter), alignof(eWaterFilter), "bench",
                                                      __LINE__)) eWaterFilter;
        eStandardSpriteMtl* water = path.Make<eStandardSpriteMtl>();
        eStandardSpriteMtl* overlay = path.Make<eStandardSpriteMtl>();
        // Both passes sample the same spot, so the plain program can draw them both with one
        // texture bound.
        water->m_hTextures[0] = texture;
        overlay->m_hTextures[0] = texture;
        filter->m_hMaterial = water;
        filter->m_hOverlayMaterial = overlay;
        target = path.Make<eRenderTarget>();
        // CreateSurfaces takes no arguments, so the size has to be in the target before the call.
        target->m_nWidth = WATER;
        target->m_nHeight = WATER;
        target->CreateSurfaces();
    }
    // The filter's scene takes the device lock itself.
    void Frame() {
        eVideoPlatform::Lock(false);
        eVideoPlatform::BeginScene();
        filter->Apply(target->GetHandle(), &camera, nullptr);
        eMaterial::EndCurrent();
        eVideoPlatform::EndScene();
        // Taken back before the read-back, so that the path finds the lock held again, as it was
        // before this frame.
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* level = nullptr;
        // GetSurfaceLevel adds a reference to the surface; without the Release below, one would be
        // left over each frame.
        target->GetD3DTexture()->GetSurfaceLevel(0, &level);
        PlatD3D9ReadSurface(level, texels.data(), WATER * 4);
        level->Release();
        eVideo::EndFrame(cTime());
    }
};

cWater& Water() {
    // The filter, its materials and its target live in the pool of the path that is current at the
    // first call, so the water benches have to run before that path is switched away.
    static cWater* s_pWater = new cWater(Path(false));
    return *s_pWater;
}

// The plain program's water: the filter's mesh as indexed triangles, streamed and drawn twice,
// each pass blended source alpha over inverse source alpha without depth, as the sprite materials,
// into a target cleared first.
struct cPlainWater {
    GLuint framebuffer = 0, colour = 0, vertexArray = 0, buffer = 0, indices = 0, program = 0, texture = 0;
    std::vector<eWaterFilter::Vertex> vertices;
    GLsizei count = 0;
    std::vector<DWORD> texels = std::vector<DWORD>(size_t(WATER) * WATER);

    cPlainWater(cPlain& plain, cWater& water) {
        plain.Current();
        // Static, so the mesh does not take up stack. It is only a stopover: its rows are copied
        // one after another into vertices.
        static eWaterFilter::Mesh s_mesh;
        water.filter->BuildMesh(water.camera, 0.0f, s_mesh);
        for (const auto& ring : s_mesh)
            for (const eWaterFilter::Vertex& v : ring) vertices.push_back(v);
        std::vector<GLuint> triangles;
        // A row has one vertex more than it has steps. With rows of 41, the cell at r = 1, k = 2
        // has a = 43, b = 44, c = 84 and d = 85.
        const GLuint row = eWaterFilter::STEPS + 1;
        for (GLuint r = 0; r < eWaterFilter::RINGS; ++r)
            for (GLuint k = 0; k < eWaterFilter::STEPS; ++k) {
                const GLuint a = r * row + k, b = a + 1, c = a + row, d = c + 1;
                // The two triangles of a cell share the edge from b to c. The 17 x 41 vertices
                // make 640 cells and so 3,840 indices.
                for (GLuint i : {a, b, c, c, b, d}) triangles.push_back(i);
            }
        count = GLsizei(triangles.size());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        // A renderbuffer is enough, since the picture is only read back and never sampled. No
        // depth buffer is attached because the passes do not test depth.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WATER, WATER);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(eWaterFilter::Vertex)), nullptr,
                     GL_STREAM_DRAW);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.size() * 4), triangles.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = sizeof(eWaterFilter::Vertex);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(eWaterFilter::Vertex, position)));
        // The filter's vertices keep their colour packed as 0xAARRGGBB, which lies in memory as b,
        // g, r, a. GL_BGRA puts the channels back in order, and OpenGL allows it only with
        // normalised values.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(eWaterFilter::Vertex, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(eWaterFilter::Vertex, uv)));
        texture = cPlain::SpotTexture();
        program = cPlain::SpotProgram();
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE,
                           &water.camera.GetViewProjection()[0].x);
    }
    void Frame(cPlain& plain) {
        plain.Current();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Set for the smaller target and put back at the end, because the other plain frames use
        // the same context and set no viewport of their own.
        glViewport(0, 0, WATER, WATER);
        glBindVertexArray(vertexArray);
        glUseProgram(program);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // Cleared to opaque black with the alpha kept, as the filter selects its target.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // From here on alpha is not written and stays at the 1 of the clear. The mask is opened
        // again after the read, since later clears and draws in this context would obey it too.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int pass = 0; pass < 2; ++pass) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            // The same vertices are sent again for the second pass, so that each pass has its own
            // upload and draw.
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(eWaterFilter::Vertex)),
                            vertices.data());
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        }
        glReadPixels(0, 0, WATER, WATER, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, WIDTH, HEIGHT);
    }
};

void BM_WaterFilter(benchmark::State& state) {
    cWater& water = Water();
    // One frame before the timing, so that anything made on first use is not counted.
    water.Frame();
    for (auto _ : state) water.Frame();
    state.counters["covered"] = double(Covered(water.texels)) / (WATER * WATER);
}
BENCHMARK(BM_WaterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WaterFilterPlainGL(benchmark::State& state) {
    cPlain& plain = Plain();
    // Built again on each call of this function, but outside the timed loop. The engine's water
    // may be made here first, with its own context, and so the constructor starts by making the
    // plain one current.
    cPlainWater water(plain, Water());
    water.Frame(plain);
    for (auto _ : state) water.Frame(plain);
    state.counters["covered"] = double(Covered(water.texels)) / (WATER * WATER);
}
BENCHMARK(BM_WaterFilterPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- helpers ------------------------------------------------------------------------------------

constexpr int HELPERS = 1000;
// Packed as alpha, red, green, blue. Neither colour is black, even at the darkest shade, so
// Covered can count the boxes.
constexpr uint32_t SOLID_COLOUR = 0xFF40C080u, WIRE_COLOUR = 0xFFFFFF00u;
// The box helper's corners (bit 4 the maximum x, 2 y, 1 z), faces and edges.
constexpr int BOX_FACES[6][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {2, 0, 3, 1},
                                 {4, 6, 5, 7}, {1, 5, 3, 7}, {4, 0, 6, 2}};
// The two corners of an edge differ in a single bit, which names the axis it runs along: 2 to 6
// differ by 4 and so run along x.
constexpr int BOX_EDGES[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                                  {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};

// 1,000 boxes spread through the view, each turned its own way.
std::vector<eBoxHelper> Boxes(uint32_t flags, uint32_t colour) {
    std::vector<eBoxHelper> boxes;
    for (int i = 0; i < HELPERS; ++i) {
        mMatrix4 m = mMatrix4::Identity();
        m.SetHeadingPitch(float(i * 37 % 360), float(i * 11 % 90) - 45.0f);
        // A grid of 20 by 5 by 10 places, one for each box: x from -9.5 to 9.5, y from 0 to 8, z
        // from -4.5 to 4.5. Box 437 stands at (7.5, 4, -3.5), with heading 329 and pitch -8.
        m.m_pos = mVector3(float(i % 20) - 9.5f, float(i / 200) * 2.0f, float(i / 20 % 10) - 4.5f);
        boxes.emplace_back(m, colour, flags, mBox(mVector3(-0.3f, -0.3f, -0.3f), mVector3(0.3f, 0.3f, 0.3f)));
    }
    return boxes;
}

// The helpers' frame: cleared, every box submitted and the list drawn, read back.
void HelperFrame(cPath& path, const std::vector<eBoxHelper>& boxes) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // The boxes are submitted anew each frame, so the timing covers the submitting as well as the
    // drawing.
    for (const eBoxHelper& box : boxes) box.Submit();
    eGeomHelper::DrawAll(&path.camera);
    device->EndScene();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    PlatD3D9ReadSurface(back, path.pixels.data(), WIDTH * 4);
    back->Release();
    eVideo::EndFrame(cTime());
}

// The plain program's boxes: each box's vertices in its own frame (the solid faces shaded as the
// helper shades them), drawn one box a draw with its matrix.
struct cPlainBoxes {
    GLuint vertexArray = 0, buffer = 0, program = 0;
    GLint model = -1;
    std::vector<std::array<float, 16>> matrices;
    GLenum mode = GL_TRIANGLES;
    int perBox = 0;

    cPlainBoxes(cPlain& plain, const std::vector<eBoxHelper>& boxes, bool wire, eCamera& camera) {
        plain.Current();
        std::vector<cQuadVertex> vertices;
        const mVector3& light = eGeomHelper::GetDebugLight();
        for (const eBoxHelper& box : boxes) {
            mVector3 corners[8];
            // The bits of k choose the maximum or minimum of each axis, the numbering the face and
            // edge tables use: corner 5 has the maximum x, the minimum y and the maximum z.
            for (int k = 0; k < 8; ++k)
                corners[k] = mVector3(k & 4 ? box.m_box.m_max.x : box.m_box.m_min.x,
                                      k & 2 ? box.m_box.m_max.y : box.m_box.m_min.y,
                                      k & 1 ? box.m_box.m_max.z : box.m_box.m_min.z);
            const auto vertex = [&](const mVector3& p, uint32_t argb) {
                vertices.push_back({p.x, p.y, p.z, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb),
                                    uint8_t(argb >> 24), 0.0f, 0.0f});
            };
            const mMatrix4& m = box.m_mTransform;
            if (wire) {
                for (const auto& e : BOX_EDGES) {
                    vertex(corners[e[0]], box.m_nColour);
                    vertex(corners[e[1]], box.m_nColour);
                }
            } else {
                mVector3 local;
                // The light is turned into the box's own frame once, so the face normals need no
                // turning. The dot products come out the same because the matrix only rotates and
                // moves.
                local.InverseRotate(light, m);
                for (const auto& f : BOX_FACES) {
                    const mVector3 &a = corners[f[0]], &b = corners[f[1]], &c = corners[f[2]],
                                   &d = corners[f[3]];
                    mVector3 first, second, n;
                    first.Sub(b, a);
                    second.Sub(c, a);
                    n.Cross(first, second);
                    n.Normalize();
                    // Maps the cosine from -1..1 to a brightness between one half and one. For a
                    // unit light, a face towards it gets 255, one edge-on 191 and one facing away
                    // 127, so no face goes black.
                    const uint32_t level = uint32_t(int((n.Dot(local) + 3.0f) * 0.25f * 255.0f));
                    uint32_t argb = box.m_nColour & 0xFF000000u;
                    // Scales each colour channel and leaves alpha alone. Green 0xC0 at level 191
                    // becomes 192 * 191 / 255 = 143.
                    for (int shift : {16, 8, 0})
                        argb |= (((box.m_nColour >> shift) & 0xFFu) * level / 255u) << shift;
                    for (const mVector3* p : {&a, &b, &c, &c, &b, &d}) vertex(*p, argb);
                }
            }
            // The engine's rows have three numbers, so the fourth is filled in: 0 for the axes, 1
            // for the position. GLSL reads each row as a column, which puts the position in the
            // last one. Matrices and vertices are added in the same box order, which Frame relies
            // on.
            matrices.push_back({m[0].x, m[0].y, m[0].z, 0.0f, m[1].x, m[1].y, m[1].z, 0.0f, m[2].x, m[2].y,
                                m[2].z, 0.0f, m.m_pos.x, m.m_pos.y, m.m_pos.z, 1.0f});
        }
        mode = wire ? GL_LINES : GL_TRIANGLES;
        // Twelve edges of two vertices, or six faces of two triangles.
        perBox = wire ? 24 : 36;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(cQuadVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(cQuadVertex), nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(cQuadVertex),
                              reinterpret_cast<void*>(12));
        program = cPlain::Program(
            "#version 330 core\nlayout(location = 0) in vec3 p;\nlayout(location = 1) in vec4 c;\n"
            "uniform mat4 vp;\nuniform mat4 model;\nout vec4 colour;\n"
            "void main() { vec4 q = vp * (model * vec4(p, 1.0));\n"
            "  gl_Position = vec4(q.x, q.y, 2.0 * q.z - q.w, q.w); colour = c; }\n",
            "#version 330 core\nin vec4 colour;\nout vec4 o;\nvoid main() { o = colour; }\n");
        glUseProgram(program);
        // The camera's matrix is the same for all the boxes and is sent once; only the model
        // matrix changes from draw to draw.
        glUniformMatrix4fv(glGetUniformLocation(program, "vp"), 1, GL_FALSE,
                           &camera.GetViewProjection()[0].x);
        model = glGetUniformLocation(program, "model");
    }
    // Opaque, depth tested and written, no culling, as the helpers draw.
    void Frame(cPlain& plain) {
        plain.Current();
        // The water's frame leaves its own framebuffer bound, so the plain program's is bound
        // again here.
        glBindFramebuffer(GL_FRAMEBUFFER, plain.framebuffer);
        glBindVertexArray(vertexArray);
        glUseProgram(program);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < matrices.size(); ++i) {
            glUniformMatrix4fv(model, 1, GL_FALSE, matrices[i].data());
            // Box i starts at i * perBox, so solid box 3 draws the 36 vertices from 108 on.
            glDrawArrays(mode, GLint(i) * perBox, perBox);
        }
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_BGRA, GL_UNSIGNED_BYTE, plain.pixels.data());
    }
};

void Helpers(benchmark::State& state, bool wire) {
    cPath& path = Path(false);
    const std::vector<eBoxHelper> boxes =
        Boxes(wire ? eGeomHelper::HF_WIREFRAME : eGeomHelper::HF_SHADED, wire ? WIRE_COLOUR : SOLID_COLOUR);
    // Path(false) above has the shader path live before any box is submitted, since HelperFrame
    // draws on whatever device is current.
    HelperFrame(path, boxes);  // the programs made before the timing, as the plain program's are
    for (auto _ : state) HelperFrame(path, boxes);
    state.counters["covered"] = double(Covered(path.pixels)) / (WIDTH * HEIGHT);
    state.SetItemsProcessed(int64_t(state.iterations()) * HELPERS);
}

void PlainHelpers(benchmark::State& state, bool wire) {
    cPath& path = Path(false);
    cPlain& plain = Plain();
    // Only the boxes' transforms, colours and bounds are read, and all of them in the constructor,
    // so the temporary vector may go at the end of this statement.
    cPlainBoxes boxes(
        plain,
        Boxes(wire ? eGeomHelper::HF_WIREFRAME : eGeomHelper::HF_SHADED, wire ? WIRE_COLOUR : SOLID_COLOUR),
        wire, path.camera);
    boxes.Frame(plain);
    for (auto _ : state) boxes.Frame(plain);
    state.counters["covered"] = double(Covered(plain.pixels)) / (WIDTH * HEIGHT);
    state.SetItemsProcessed(int64_t(state.iterations()) * HELPERS);
}

void BM_HelpersSolid(benchmark::State& state) { Helpers(state, false); }
BENCHMARK(BM_HelpersSolid)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_HelpersSolidPlainGL(benchmark::State& state) { PlainHelpers(state, false); }
BENCHMARK(BM_HelpersSolidPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_HelpersWireframe(benchmark::State& state) { Helpers(state, true); }
BENCHMARK(BM_HelpersWireframe)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_HelpersWireframePlainGL(benchmark::State& state) { PlainHelpers(state, true); }
BENCHMARK(BM_HelpersWireframePlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParticlesFixedPath(benchmark::State& state) { Particles(state, true); }
// Registered after the benches that draw on the shader path, because Path stops that path when it
// makes this one, and the water's objects belong to it.
BENCHMARK(BM_ParticlesFixedPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- camera effects -----------------------------------------------------------------------------

constexpr int VIEWPORTS = 4, LAYERS = 4;

struct cEffects {
    eCamera cameras[VIEWPORTS];
    eCamera* screens[VIEWPORTS] = {};

    // The AddScreenDrawInfo calls the slots make, in order.
    struct cCall {
        eSpriteMtl* material;
        int layer;
        eCamera* screen;
        eGeom* geom;
        uint16_t subIndex, textureIndex;
        float fade;
    };
    std::vector<cCall> calls;

    explicit cEffects(cPath& path) {
        // The first MAX_EFFECTS entries go to the timed slots and the rest to the static ones. All
        // four cameras share these effects.
        eCameraEffect* effects[eCameraEffectSlots::MAX_EFFECTS + eCameraEffectSlots::MAX_STATICEFFECTS];
        for (int e = 0; e < int(sizeof(effects) / sizeof(effects[0])); ++e) {
            eCameraEffect* effect = path.Make<eCameraEffect>();
            for (int i = 0; i < LAYERS; ++i) {
                auto* layer =
                    new (path.pool.GetAllocator()->Alloc(sizeof(eCameraEffectLayer), 16, "bench", __LINE__))
                        eCameraEffectLayer(effect);
                // The four layers of an effect get the numbers 3, 4, 5 and 3, so two of them fall
                // together.
                layer->m_nLayer = 3 + i % 3;
                layer->m_hMaterial = path.Make<eStandardSpriteMtl>();
                effect->m_layers.Add(layer);
            }
            effects[e] = effect;
        }
        for (int v = 0; v < VIEWPORTS; ++v) {
            // Splits the screen into quarters, with v % 2 as the column and v / 2 as the row:
            // viewport 3 starts at (320, 240).
            const eViewport viewport{(v % 2) * WIDTH / 2, (v / 2) * HEIGHT / 2, WIDTH / 2, HEIGHT / 2};
            cameras[v].SetViewport(&viewport, true);
            cameras[v].SetPerspective(60.0f, 0.5f, 100.0f);
            eCameraEffectSlots& slots = cameras[v].GetEffectSlots();
            for (int s = 0; s < eCameraEffectSlots::MAX_EFFECTS; ++s)
                slots.SetSlot(s, true, cTime(), effects[s]);
            for (int s = 0; s < eCameraEffectSlots::MAX_STATICEFFECTS; ++s)
                slots.SetStaticEffect(s, effects[eCameraEffectSlots::MAX_EFFECTS + s]);
            // The slots are filled first and then moved on once. The benches do not update them
            // again, so each AddToBins sees the same state.
            slots.Update(cTime(20));
        }
        // The calls, read from one binning.
        eCameraBins* bins = Bins();
        for (int v = 0; v < VIEWPORTS; ++v) cameras[v].GetEffectSlots().AddToBins(&cameras[v], bins);
        for (int i = 0; i < bins->GetCount(); ++i) {
            const eDrawInfo& entry = bins->GetEntry(i);
            // The cast holds because every layer above was given an eStandardSpriteMtl. An entry
            // keeps its fade as a byte, and dividing by 255 turns it back into the 0 to 1 that
            // AddScreenDrawInfo takes.
            calls.push_back({static_cast<eSpriteMtl*>(entry.m_pMaterial), entry.GetLayer(), entry.m_pCamera,
                             entry.m_pGeom, entry.m_nSubIndex, entry.m_nTextureIndex,
                             float(entry.m_nFade) / 255.0f});
        }
        // The entries belong to the list, so they are copied into calls before it is released.
        eCameraBins::Release();
    }
    // Adds all four cameras before any entry is made. Whoever calls this must call
    // eCameraBins::Release when done with the list.
    eCameraBins* Bins() {
        eCameraBins* bins = eCameraBins::Acquire(eCameraBins::BIN_SCREEN, nullptr);
        for (int v = 0; v < VIEWPORTS; ++v) bins->AddCamera(&cameras[v], v);
        return bins;
    }
};

cEffects& Effects() {
    // Binning draws nothing, so either kind of path will do. The current one is used to avoid a
    // switch, and the shader path is started only if there is none.
    static cEffects* s_pEffects = new cEffects(Path(s_pPath ? s_bFixed : false));
    return *s_pEffects;
}

void BM_CameraEffectsAddToBins(benchmark::State& state) {
    cEffects& effects = Effects();
    // Four viewports, twelve effects and four layers make 192 entries. A smaller count would mean
    // that some layers were not binned and the time per item would mislead.
    const int expected =
        VIEWPORTS * (eCameraEffectSlots::MAX_EFFECTS + eCameraEffectSlots::MAX_STATICEFFECTS) * LAYERS;
    if (int(effects.calls.size()) != expected) {
        state.SkipWithError("the slots binned another number of entries");
        return;
    }
    for (auto _ : state) {
        eCameraBins* bins = effects.Bins();
        for (int v = 0; v < VIEWPORTS; ++v)
            effects.cameras[v].GetEffectSlots().AddToBins(&effects.cameras[v], bins);
        benchmark::DoNotOptimize(bins->GetCount());
        // Acquiring, adding the cameras and releasing are timed here and in the plain loop alike,
        // so the difference between the two is the work of the slots.
        eCameraBins::Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * expected);
}
BENCHMARK(BM_CameraEffectsAddToBins)->Unit(benchmark::kMicrosecond);

void BM_CameraEffectsPlainAddScreenDrawInfo(benchmark::State& state) {
    cEffects& effects = Effects();
    for (auto _ : state) {
        eCameraBins* bins = effects.Bins();
        for (const cEffects::cCall& c : effects.calls) {
            eDrawInfo* entry =
                bins->AddScreenDrawInfo(c.material, c.material->m_pVertexShader, eDrawInfo::SF_SCREEN,
                                        c.layer, c.screen, c.geom, c.subIndex, 0.0f, 1.0f, c.fade);
            // AddScreenDrawInfo has no argument for the texture index, so it is written into the
            // entry afterwards, if an entry was returned.
            if (entry) entry->m_nTextureIndex = c.textureIndex;
        }
        benchmark::DoNotOptimize(bins->GetCount());
        eCameraBins::Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(effects.calls.size()));
}
BENCHMARK(BM_CameraEffectsPlainAddScreenDrawInfo)->Unit(benchmark::kMicrosecond);

}  // namespace
