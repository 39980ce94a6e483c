// The model materials' per-mesh constants on the shader path (null backend) beside the same work
// written with glm (the Debian libglm-dev headers): the three matrix products and their transposes,
// the key light turned into object space, and the same vertex-constant calls. Also, for the
// record: the constants without new transforms, and Begin/End per material switch.

#include <benchmark/benchmark.h>

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "ccore/ccore.h"
#include "ccore/cguid.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/etwopassmodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "win32/windows.h"

namespace {

constexpr int DRAWS = 100000;
constexpr int GEOMS = 64;

struct cScene {
    cStaticMemPool pool{"BenchModelMtl", 0x20000, 0};
    cStaticMemPool videoPool{"BenchModelMtlVideo", 0x8000, 0};
    eCamera camera;
    eOnePassModelMtl* one = nullptr;
    eTwoPassModelMtl* two = nullptr;
    std::array<mMatrix4, GEOMS> transforms;
    eDrawInfo info{};

    cScene() {
        cCore::SetCommandLine("/width 64 /height 48");
        // The engine's start-up registers the shaders that the device makes when it starts.
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        PlatD3D9SetBackend("null");
        eVideoPlatform::Init(nullptr, DefWindowProcA);
        pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &videoPool);
        one = new (pool.GetAllocator()->Alloc(sizeof(eOnePassModelMtl), 16, "bench", __LINE__))
            eOnePassModelMtl;
        two = new (pool.GetAllocator()->Alloc(sizeof(eTwoPassModelMtl), 16, "bench", __LINE__))
            eTwoPassModelMtl;
        const eViewport viewport{0, 0, 64, 48};
        camera.SetViewport(&viewport, true);
        mMatrix4 eye = mMatrix4::Identity();
        eye.m_pos = mVector3(0.0f, -10.0f, 2.0f);
        camera.SetCameraToWorld(eye, true);
        for (int i = 0; i < GEOMS; ++i) {
            mVector3 forward;
            forward.SetHeading(float(i) * 5.6f);
            transforms[size_t(i)].SetLookDirection(forward);
            transforms[size_t(i)].m_pos = mVector3(float(i % 8), float(i / 8), 0.5f);
        }
        info.m_pCamera = &camera;
        info.m_fAlpha = 1.0f;
        camera.GetViewProjection();
    }
    ~cScene() {
        one->~eOnePassModelMtl();
        pool.GetAllocator()->Free(one);
        two->~eTwoPassModelMtl();
        pool.GetAllocator()->Free(two);
        eVideoPlatform::Shutdown();
    }
};

cScene& Scene() {
    static cScene s_scene;
    return s_scene;
}

void Constants(benchmark::State& state, uint32_t flags) {
    cScene& scene = Scene();
    eVideoPlatform::Lock(true);
    for (auto _ : state)
        for (int i = 0; i < DRAWS; ++i)
            scene.one->DrawMesh(scene.info, scene.transforms[size_t(i % GEOMS)], 1.0f / 128.0f, flags,
                                mColor(0xFF808080u));
    eVideoPlatform::Lock(false);
    state.SetItemsProcessed(state.iterations() * DRAWS);
}

void BM_SetMeshConstants(benchmark::State& state) { Constants(state, eModelMtl::MESH_LOAD_TRANSFORMS); }
BENCHMARK(BM_SetMeshConstants)->Unit(benchmark::kMillisecond);

void BM_SetMeshConstantsSameGeom(benchmark::State& state) { Constants(state, 0); }
BENCHMARK(BM_SetMeshConstantsSameGeom)->Unit(benchmark::kMillisecond);

// The engine's row-vector matrix as glm's column-major one of the same memory.
glm::mat4 Glm(const mMatrix44& m) { return glm::make_mat4(m.Floats()); }

// The same constants with glm: row-vector products a x b are b * a on glm's column matrices of
// the same memory, and the transposes are loaded as they are.
void BM_SetMeshConstantsGlm(benchmark::State& state) {
    cScene& scene = Scene();
    eVideoPlatform::Lock(true);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const glm::mat4 viewProjection = Glm(scene.camera.GetViewProjection());
    const glm::mat4 view = Glm(scene.camera.GetView());
    const glm::vec3 key(-0.57735f, 0.57735f, -0.57735f);
    for (auto _ : state)
        for (int i = 0; i < DRAWS; ++i) {
            const glm::mat4 m = Glm(mMatrix44(scene.transforms[size_t(i % GEOMS)]));
            glm::mat4 scaled = m;
            for (int r = 0; r < 3; ++r) scaled[r] *= 1.0f / 128.0f;
            // c0-c11 in one call, as the material loads them.
            const glm::mat4 c0to11[3] = {glm::transpose(viewProjection * scaled),
                                         glm::transpose(view * scaled), glm::transpose(view * m)};
            device->SetVertexShaderConstantF(0, glm::value_ptr(c0to11[0]), 12);
            const float c28[4] = {scene.info.m_fAlpha, 1.0f, 1.0f, 0.0f};
            device->SetVertexShaderConstantF(28, c28, 1);
            // Object space: the key light by the inverse of the rotation (its rows as columns).
            const glm::vec3 direction = glm::transpose(glm::mat3(m)) * key;
            const float c = 128.0f / 255.0f;
            const float lighting[12] = {direction.x, direction.y, direction.z, 1.0f,     0.4f * c, 0.4f * c,
                                        0.4f * c,    0.0f,        0.6f * c,    0.6f * c, 0.6f * c, 1.0f};
            device->SetVertexShaderConstantF(29, lighting, 3);
        }
    eVideoPlatform::Lock(false);
    state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_SetMeshConstantsGlm)->Unit(benchmark::kMillisecond);

// One material switch: the current one ends, the next begins.
void BM_BeginEndPerSwitch(benchmark::State& state) {
    cScene& scene = Scene();
    eVideoPlatform::Lock(true);
    for (auto _ : state) {
        scene.one->Begin(&scene.camera, nullptr);
        scene.one->End();
        scene.two->Begin(&scene.camera, nullptr);
        scene.two->End();
    }
    eVideoPlatform::Lock(false);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BeginEndPerSwitch);

}  // namespace
