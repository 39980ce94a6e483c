// Fuzz target: the heightmap drawing's readers over hostile bytes on the Direct3D 9 stand-in's null
// device, shader path. The input's first byte chooses the reader (modulo six): 0 the template's
// platform chunk and 1 the instance's colour chunk (byte 1 chooses the template's tiles a side, 1 to
// 4; the rest follows the object-file header); 2 a height file (byte 1 chooses the window's
// samples, bytes 2 and 3 its signed origin; the rest is the file, read through LoadHeightFile from
// a scratch data root); 3 to 5 the standard, dynamic-light and projected heightmap materials' records
// (the rest follows the header), then a patch drawn with each. Invariants: vertex and colour records
// hold exactly the template's tiles x tiles x 25 entries or none, every tile's height span lies in
// [0, 160] once built, and no read leaves its buffer.
// Runs in CI: 1000

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmap_pc.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/erender/edynamiclightheightmapmtl.h"
#include "eengine/erender/eprojectedheightmapmtl.h"
#include "eengine/erender/estandardheightmapmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "fuzzinput.h"
#include "mmath/mvector2.h"
#include "win32/windows.h"

void eHeightmapShadersRegister();
void eHeightmapTemplateDataVideoRegister();

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("heightmapdata", "input.obj");
    return s_path;
}

const std::string& DataRoot() {
    static const std::string s_root = FuzzScratchDir("heightmapdata") + "/data";
    return s_root;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eHeightmapTemplate::Type();
    eHeightmap::Type();
    eHeightmapShape::Type();
    eStandardHeightmapMtl::Type();
    eDynamicLightHeightmapMtl::Type();
    eProjectedHeightmapMtl::Type();
    eHeightmapShadersRegister();
    eHeightmapTemplateDataVideoRegister();
    PlatD3D9SetBackend("null");
    cCore::SetCommandLine("/width 64 /height 48");
    if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return false;
    eVideo::SetCurrentViewport(eViewport{0, 0, 64, 48});
    std::filesystem::create_directories(DataRoot() + "/Heightmaps");
    cFileSystem::SetDataRoot(DataRoot().c_str());
    return true;
}

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("FuzzHeightmapData", 0x40000, 0);
    static cStaticMemPool s_videoPool("FuzzHeightmapDataVideo", 0x1000000, 0);
    static bool s_bLinked =
        (s_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &s_videoPool),
         true);
    (void)s_bLinked;
    return s_pool;
}

// A registered template of the samples, every tile without a material.
eHeightmapTemplate* Template(int samples) {
    static uint32_t s_nNext = 0;
    eHeightmapTemplate* t = FuzzMake<eHeightmapTemplate>(Pool());
    t->SetGUID(cGUID(0x48E1F000, ++s_nNext));
    cManager::Add(t);
    t->m_nSamples = uint32_t(samples);
    t->m_nTiles = uint32_t((samples - 1) / 4);
    t->m_tiles.SetSize(int(t->m_nTiles * t->m_nTiles), eHeightmapTile());
    return t;
}

void CheckTemplate(const eHeightmapTemplate& t) {
    const int tiles = t.GetTilesAcross();
    if (!t.m_pPlatformData) return;
    Check(t.m_pPlatformData->nVerts == tiles * tiles * 25);
    for (int i = 0; i < t.m_tiles.GetSize(); ++i)
        Check(t.m_tiles[i].fMinHeight >= 0.0f && t.m_tiles[i].fMaxHeight <= 160.0f);
}

void ReadChunk(bool colors, int tiles) {
    eHeightmapTemplate* t = Template(4 * tiles + 1);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    if (!colors) {
        t->PlatformRead(in, &Pool());
        CheckTemplate(*t);
    } else {
        eHeightmap* geom = FuzzMake<eHeightmap>(Pool());
        geom->SetTemplate(t->GetHandle(), false);
        geom->PlatformRead(in, &Pool());
        FuzzDestroy(Pool(), geom);
    }
    in.Close(false);
    FuzzDestroy(Pool(), t);
}

void LoadHeightFile(const uint8_t* data, size_t size) {
    if (size < 3) return;
    FILE* f = std::fopen((DataRoot() + "/Heightmaps/fuzz.raw").c_str(), "wb");
    Check(f != nullptr);
    if (size > 3) std::fwrite(data + 3, 1, size - 3, f);
    std::fclose(f);
    eHeightmapTemplate* t = Template(4 * (1 + data[0] % 16) + 1);
    t->m_nPlatformA = uint32_t(int32_t(int8_t(data[1])));
    t->m_nPlatformB = uint32_t(int32_t(int8_t(data[2])));
    t->SetDataFileName("fuzz");
    t->LoadHeightFile();
    CheckTemplate(*t);
    FuzzDestroy(Pool(), t);
}

template <class T>
void ReadMaterial() {
    static eCamera s_camera;
    T* material = FuzzMake<T>(Pool());
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    material->Read(in, &Pool());
    in.Close(false);
    Check(material->GetStateBlock() != nullptr);
    eVideoPlatform::Lock(true);
    material->Begin(&s_camera, nullptr);
    material->DrawPatch(&s_camera, nullptr, mMatrix4::Identity(), 1.0f, 0.5f, mVector2(-4.0f, -4.0f), 4.0f,
                        int(material->m_nFlags), nullptr, true);
    material->End();
    eVideoPlatform::Lock(false);
    FuzzDestroy(Pool(), material);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 2 || size > 0x20000) return 0;
    const int kind = data[0] % 6;
    if (kind == 2) {
        LoadHeightFile(data + 1, size - 1);
        return 0;
    }
    const size_t skip = kind < 2 ? 2 : 1;
    Check(WriteFuzzObjectFile(ScratchPath(), data + skip, size - skip));
    switch (kind) {
        case 0:
        case 1:
            ReadChunk(kind == 1, 1 + data[1] % 4);
            break;
        case 3:
            ReadMaterial<eStandardHeightmapMtl>();
            break;
        case 4:
            ReadMaterial<eDynamicLightHeightmapMtl>();
            break;
        default:
            ReadMaterial<eProjectedHeightmapMtl>();
            break;
    }
    return 0;
}
