// Fuzz target: the sprite, weather, particle and trail materials' records, the sprite material set
// and the geom helper material over hostile bytes (seeds for all but the last), with their platform blocks
// and owned generators, then each material's drawing on the Direct3D 9 stand-in's null device, on the shader
// path. The input's first byte chooses the class (modulo seven); the rest follows the object-file header.
// Invariants: no read outside the file, owned generators of their own class only and present
// exactly in mode 1, the state block built, and every drawing entry safe after any read.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/emodels/egeomhelpermtl_pc.h"
#include "eengine/erender/espritemtlset.h"
#include "eengine/erender/estandardgeomtrailmtl.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/estandardweathereffectmtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "fuzzinput.h"
#include "win32/windows.h"

void eMaterialShadersRegister();
void ePassThroughShaderRegister();
void ePixelShaderVideoRegister();
void eVertexShaderVideoRegister();

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("effectmtl", "material.mtl");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eTexCoordGen::Type();
    eSpriteMtlSet::Type();
    eStandardSpriteMtl::Type();
    eStandardWeatherEffectMtl::Type();
    eStandardParticleSystemMtl::Type();
    eStandardGeomTrailMtl::Type();
    eGeomHelperMtl::Type();
    eTextureMap::Type();
    eMaterialShadersRegister();
    ePassThroughShaderRegister();
    // The programs are made with the device.
    ePixelShaderVideoRegister();
    eVertexShaderVideoRegister();
    PlatD3D9SetBackend("null");
    cCore::SetCommandLine("/width 64 /height 48");
    if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return false;
    eVideo::SetCurrentViewport(eViewport{0, 0, 64, 48});
    return true;
}

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("FuzzEffectMtl", 0x40000, 0);
    static cStaticMemPool s_videoPool("FuzzEffectMtlVideo", 0x8000, 0);
    static bool s_bLinked =
        (s_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &s_videoPool),
         true);
    (void)s_bLinked;
    return s_pool;
}

template <class T>
T* Read(cFile& in, bool* ok) {
    T* material = FuzzMake<T>(Pool());
    *ok = material->Read(in, &Pool());
    return material;
}

template <class T>
void CheckGenerator(const T& m) {
    Check((m.m_pTexCoordGen != nullptr) == (m.m_nTexCoordMode == 1));
    Check(!m.m_pTexCoordGen || m.m_pTexCoordGen->IsA(eTexCoordGen::Type()));
}

// Begin, the family's entry and End, as the geoms and the draw bins run them.
template <class F>
void Draw(eMaterial& material, F&& entry) {
    static eCamera s_camera;
    eVideoPlatform::Lock(true);
    material.Begin(&s_camera, nullptr);
    entry(&s_camera);
    material.End();
    eVideoPlatform::Lock(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = false;
    const mMatrix4 world = mMatrix4::Identity();
    switch (data[0] % 7) {
        case 0: {
            auto* m = Read<eStandardSpriteMtl>(in, &ok);
            if (ok) CheckGenerator(*m);
            Draw(*m, [&](eCamera* camera) { m->BeginSprite(camera, world, mColor(0x80FFFFFFu), 0.5f); });
            delete m;
            break;
        }
        case 1: {
            auto* m = Read<eStandardWeatherEffectMtl>(in, &ok);
            Draw(*m, [&](eCamera* camera) { m->BeginWeather(camera, world, 1.0f, 0.0f, 1.0f, 5.0f, 5.0f); });
            delete m;
            break;
        }
        case 2: {
            auto* m = Read<eStandardParticleSystemMtl>(in, &ok);
            Draw(*m, [&](eCamera* camera) { m->SetupDraw(camera, world, 2.0f, 0.5f); });
            delete m;
            break;
        }
        case 3: {
            auto* m = Read<eStandardGeomTrailMtl>(in, &ok);
            if (ok) CheckGenerator(*m);
            Draw(*m, [&](eCamera* camera) { m->SetupDraw(camera, world, 1.0f, 1.0f); });
            delete m;
            break;
        }
        case 4: {
            auto* m = Read<eGeomHelperMtl>(in, &ok);
            Draw(*m, [&](eCamera* camera) { m->SetupDraw(world, camera, true, false, false, true); });
            delete m;
            break;
        }
        default: {
            eSpriteMtlSet* set = FuzzMake<eSpriteMtlSet>(Pool());
            set->Read(in, &Pool());
            delete set;
            break;
        }
    }
    in.Close(false);
    return 0;
}
