// For the record: frames of a heightmap under a redraw on the OpenGL backend of the Direct3D 9
// stand-in (llvmpipe, 640 x 480, shader path, every frame read back). A flat 33 x 33-sample
// terrain is drawn through a draw list as a frame draws it, then the redraw draws over it:
// - a dynamic light of radius 7 through the dynamic-light heightmap material;
// - an orthographic projector casting a checker through the projected heightmap material.
// The plain terrain's frame is timed beside them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchobject.h"
#include "ccore/ccore.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/edynamiclightheightmapmtl.h"
#include "eengine/erender/eprojectedheightmapmtl.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/estandardheightmapmtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "etexturewriter.h"
#include "win32/windows.h"

namespace {

// 33 samples leave 32 intervals, which the constructor cuts into tiles of 4, so 8 tiles on a side.
// SAMPLES - 1 has to stay a multiple of 4, or the integer division drops the rest.
constexpr int WIDTH = 640, HEIGHT = 480, SAMPLES = 33;
constexpr float GROUND_HEIGHT = 4.0f;

// Everything a frame needs, built once by Scene() and shared by the three benchmarks. The
// constructor sets bReady in its last statement, so an early return leaves it false and Frames
// skips. Frame draws and leaves its image in pixels, which Frames compares before it times
// anything.
struct cScene {
    cStaticMemPool pool{"BenchRedraw", 0x1000000, 0};
    cStaticMemPool videoPool{"BenchRedrawVideo", 0x1000000, 0};
    std::string root;
    eCamera camera;
    eWorld world;
    eHeightmap* heightmap = nullptr;
    eGeom* light = nullptr;
    eGeom* projector = nullptr;
    // Sized up front to 307,200 entries because Frame writes straight through data() with a row
    // pitch of WIDTH * 4 bytes.
    std::vector<DWORD> pixels = std::vector<DWORD>(size_t(WIDTH) * HEIGHT);
    bool bReady = false;

    template <class T>
    T* Make() {
        return MakeBenchObject<T>(pool, 0xBEED0000);
    }
    // A square texture of one colour, or of the function's, through a record the texture writer makes.
    eTextureMap* Texture(const char* name, int size, uint32_t (*texel)(int, int), bool filter,
                         uint8_t address) {
        // The texels make a round trip through a file under root: written, closed, opened again
        // with the same cFile and read into a new map from pool. A failed create, open or read
        // gives null.
        const std::string path = root + "/" + name;
        eTextureMap source;
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = address;
        source.m_bFilter = filter;
        source.m_bMipMapped = false;
        cFile file;
        if (!file.Create(path.c_str())) return nullptr;
        eWriteTextureMap(file, source, eImageRGBA::FromArgb(size, texel));
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        const bool read = file.Open(path.c_str()) && map->Read(file, &pool);
        file.Close();
        return read ? map : nullptr;
    }
    template <class T>
    T* Instance(eGeomTemplate* geomTemplate, const mMatrix4& localToWorld) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&pool, nullptr, geomTemplate, &slot);
        slot->SetLocalToWorld(localToWorld);
        slot->SetWorld(&world);
        // The cast is unchecked, so geomTemplate has to be one that creates a T.
        return static_cast<T*>(slot);
    }

    cScene() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        // Static, so the string outlives the constructor should the core keep the pointer. The
        // text comes to 32 characters here, well within the 64.
        static char line[64];
        std::snprintf(line, sizeof(line), "/windowed /width %d /height %d", WIDTH, HEIGHT);
        cCore::SetCommandLine(line);
        // On this return root is still empty, so the exit handler in Scene() has nothing to
        // delete.
        if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return;
        pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &videoPool);
        eCameraBinsDraw::InstallMaterialReader();
        ResetProjectionState();
        // The process id keeps two runs at the same time out of each other's folder.
        root = (std::filesystem::temp_directory_path() / ("kg_bench_redraw_" + std::to_string(getpid())))
                   .string();
        std::filesystem::create_directories(root + "/Heightmaps");
        cFileSystem::SetDataRoot(root.c_str());
        // 1,089 floats of 4 / 160 = 0.025 each, written raw below. The file's base name is the one
        // the heightmap template is given as m_dataName.
        const std::vector<float> flat(size_t(SAMPLES) * SAMPLES, GROUND_HEIGHT / 160.0f);
        if (FILE* f = std::fopen((root + "/Heightmaps/flat.raw").c_str(), "wb")) {
            std::fwrite(flat.data(), 4, flat.size(), f);
            std::fclose(f);
        }

        const eViewport viewport{0, 0, WIDTH, HEIGHT};
        camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        camera.SetPerspective(60.0f, 1.0f, 200.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.SetHeadingPitch(0.0f, -40.0f);
        // The eye is 26 units above the ground and pitched 40 degrees down, so the middle of the
        // view meets the ground about 31 units ahead (26 / tan 40).
        eye.m_pos = mVector3(0.0f, -34.0f, 30.0f);
        camera.SetCameraToWorld(eye, true);

        // The terrain: a grey ground in the opaque bin that receives projections.
        eStandardHeightmapMtl* ground = Make<eStandardHeightmapMtl>();
        ground->m_hTextures[0] = Texture(
            "ground.txr", 4, [](int, int) { return 0xFF404040u; }, true, 0);
        ground->m_nBinBits = 0x07;
        eHeightmapTemplate* t = Make<eHeightmapTemplate>();
        t->m_dataName = cName("flat");
        t->m_nSamples = SAMPLES;
        t->m_nTiles = (SAMPLES - 1) / 4;
        t->m_fSpacing = 1.0f;
        t->m_hTexture = Texture(
            "white.txr", 4, [](int, int) { return 0xFFFFFFFFu; }, true, 0);
        // 8 x 8 = 64 tiles. They have to exist before the loop below can give each one the ground
        // material.
        t->m_tiles.SetSize(int(t->m_nTiles * t->m_nTiles), eHeightmapTile());
        for (int i = 0; i < t->m_tiles.GetSize(); ++i) t->m_tiles[i].hMaterial = ground;
        // Comes after the data root is set, flat.raw is written and the sample count is known;
        // bReady later tests the platform data of this template.
        t->LoadHeightFile();
        heightmap =
            new (pool.GetAllocator()->Alloc(sizeof(eHeightmap), alignof(eHeightmap), "bench", __LINE__))
                eHeightmap;
        heightmap->SetTemplate(t->GetHandle(), true);
        heightmap->Initialize(&pool, true);
        heightmap->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        heightmap->SetWorld(&world);
        world.UpdateGeomLocation(heightmap);

        // The light.
        auto* lightSettings =
            static_cast<eDynamicLightTemplate*>(eDynamicLightTemplate::Type()->New(&pool, nullptr));
        // At 2 units above the ground a radius of 7 lights a circle of about 6.7 units (the root
        // of 49 - 4). Raising the light by 7 or more would leave the ground dark and make Frames
        // skip.
        lightSettings->fRadius = 7.0f;
        auto* lightMaterial = Make<eDynamicLightHeightmapMtl>();
        lightMaterial->m_color = mColor(0xFFFFC080u);
        lightMaterial->PrepareForPlatform();
        lightSettings->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
        lightSettings->hRedrawMaterials[0] = lightMaterial;
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos = mVector3(3.0f, -10.0f, GROUND_HEIGHT + 2.0f);
        light = Instance<eDynamicLight>(lightSettings, at);

        // The projector: a 4 x 4 checker over a 16 x 12 box, seen from above, added.
        eTextureMap* checker = Texture(
            "checker.txr", 64,
            [](int x, int y) {
                // Black adds nothing under an additive blend, so the outermost texels leave the
                // ground at the image's edge unchanged.
                if (x == 0 || y == 0 || x == 63 || y == 63) return 0xFF000000u;
                // Cells are 16 texels wide. Texel (5, 5) has the sum 0 and is dark red; texel (20,
                // 5) has the sum 1 and is black.
                return (x / 16 + y / 16) % 2 ? 0xFF000000u : 0xFF600000u;
            },
            false, 1);
        auto* projected = Make<eProjectedHeightmapMtl>();
        projected->m_hTextures[0] = checker;
        projected->m_hTextures[1] = checker;
        projected->m_nBlendMode = 2;
        projected->PrepareForPlatform();
        auto* projectorSettings =
            static_cast<eProjectorTemplate*>(eProjectorTemplate::Type()->New(&pool, nullptr));
        projectorSettings->bOrthographic = true;
        // The four cells a side make each checker cell 4 x 3 units on the ground.
        projectorSettings->vOrthoSize = mVector2(16.0f, 12.0f);
        projectorSettings->fNear = 1.0f;
        projectorSettings->fFar = 30.0f;
        projectorSettings->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
        projectorSettings->hRedrawMaterials[0] = projected;
        mMatrix4 down = mMatrix4::Identity();
        down.SetHeadingPitch(0.0f, -90.0f);
        // Ten units above the ground and looking straight down, so the ground lies between the
        // near distance of 1 and the far distance of 30.
        down.m_pos = mVector3(2.0f, 1.0f, GROUND_HEIGHT + 10.0f);
        projector = Instance<eProjector>(projectorSettings, down);
        bReady = t->m_pPlatformData && ground->m_hTextures[0].Get() && checker;
    }

    // The terrain through a draw list, then the redraw under the frame's camera; read back.
    void Frame(eGeom* redraw) {
        eCameraBins* bins = eCameraBins::Acquire(eCameraBins::ALL_BINS, nullptr);
        // Near and far repeat the camera's values from the constructor. Change them together, or
        // patches the camera sees may be culled.
        mFrustum frustum;
        frustum.SetPerspective(60.0f, 60.0f, 1.0f, 200.0f);
        heightmap->CullPatches(&camera, &frustum, bins, mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f, 1.0f);
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, 0xFF203040u, 1.0f, nullptr);
        eVideoPlatform::SetAlphaBlend(false);
        eVideoPlatform::SetTransforms(&camera);
        eCameraBinsDraw::Draw(*bins, false);
        eMaterial::EndCurrent();
        // The bins are given back only after Draw has read them.
        eCameraBins::Release();
        if (redraw) {
            // Value-initialised, so the fields not set below are zero.
            eDrawInfo entry{};
            entry.m_pCamera = &camera;
            entry.m_pGeom = redraw;
            entry.m_fAlpha = 1.0f;
            redraw->Draw(entry);
            eMaterial::EndCurrent();
        }
        eVideoPlatform::EndScene();
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // Reading the pixels inside the frame makes the measured time cover finished drawing, not
        // just queued commands.
        PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4);
        // GetBackBuffer adds a reference; without this release one would leak every frame.
        back->Release();
        eVideoPlatform::Lock(false);
        eVideo::EndFrame(cTime());
    }
};

cScene& Scene() {
    static cScene* s_pScene = [] {
        cScene* scene = new cScene;
        // The exit handler has to be a captureless lambda, so it reaches the path through this
        // static copy. The copy is constructed before atexit is called, hence it is still alive
        // when the handler runs.
        static std::string s_root = scene->root;
        std::atexit([] {
            std::error_code code;
            // The error_code overload keeps a failed delete from throwing during exit.
            if (!s_root.empty()) std::filesystem::remove_all(s_root, code);
        });
        return scene;
    }();
    return *s_pScene;
}

// The frame is drawn once before the timing (the programs made), and its pixels are checked to
// differ from the plain terrain's.
void Frames(benchmark::State& state, eGeom* cScene::*redraw) {
    cScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the scene did not build");
        return;
    }
    // The benchmarks pass a pointer to member because the scene does not exist until Scene() is
    // first called. A null one stands for the plain terrain.
    eGeom* geom = redraw ? scene.*redraw : nullptr;
    scene.Frame(nullptr);
    // A copy, since the next Frame overwrites pixels.
    const std::vector<DWORD> plain = scene.pixels;
    scene.Frame(geom);
    if (geom && scene.pixels == plain) {
        state.SkipWithError("the redraw changed nothing");
        return;
    }
    for (auto _ : state) scene.Frame(geom);
}

void BM_HeightmapFrame(benchmark::State& state) { Frames(state, nullptr); }
// Wall-clock time, because llvmpipe rasterises on worker threads that the calling thread's
// processor time leaves out.
BENCHMARK(BM_HeightmapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_HeightmapLightFrame(benchmark::State& state) { Frames(state, &cScene::light); }
BENCHMARK(BM_HeightmapLightFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_HeightmapProjectorFrame(benchmark::State& state) { Frames(state, &cScene::projector); }
BENCHMARK(BM_HeightmapProjectorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
