// The texture map's platform read (record to managed texture, the stand-in's null device) of a
// 1024 x 1024 DXT1 map with 11 levels beside memcpy of the same bytes, and eTexCoordGen::Evaluate in
// transform mode beside the same matrix built with glm (translate x rotate x scale).

#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "benchscratch.h"
#include "ccore/ccore.h"
#include "ccore/cfile.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo_pc.h"
#include "mmath/mmatrix44.h"
#include "win32/windows.h"

namespace {

// The benchmarks here fall into two groups: moving a full mip chain, and building a texture matrix
// from waves. For the first, a map file is written once to a scratch folder and read back per
// iteration, a plain copy of as many bytes serves as the floor, and a separate device takes the
// levels by lock and draw. For the second, two loops evaluate the same Generator waves at rising
// tick counts. Video start-up and the map file are function statics, made on first use and outside
// the timed loops.
constexpr int SIZE = 1024;
constexpr int LEVELS = 11;

// The static's initializer runs once, so the benchmarks can call this freely. The backend is
// chosen before Init, and the command line sits in a static array so that it outlives the lambda.
void StartVideo() {
    static bool s_bStarted = [] {
        cCore::InitTimer();
        PlatD3D9SetBackend("null");
        static char line[] = "/windowed /width 64 /height 48";
        cCore::SetCommandLine(line);
        return eVideoPlatform::Init(nullptr, DefWindowProcA);
    }();
    (void)s_bStarted;
}

// Sums the chain at 4 bits a texel: size 1024 gives 512 * 1024 = 524,288 bytes, size 4 gives 8,
// size 2 gives 2 and size 1 gives 0, for a total of 699,050. The writer uses this sum as the
// length of the raw texel data.
size_t LevelBytes() {
    size_t total = 0;
    for (int i = 0, s = SIZE; i<LEVELS; ++i, s = s> 1 ? s / 2 : 1) total += ((4u * s) >> 3) * s;
    return total;
}

const std::string& MapFile() {
    static const std::string s_path = [] {
        // Static, so the scratch object lives until exit and not just until the lambda returns the
        // path.
        static const cBenchScratch s_scratch("texture");
        std::string path = s_scratch.File("bench.txr");
        std::vector<uint8_t> texels(LevelBytes());
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 31);
        eTextureMap map;
        map.SetName("Bench");
        map.m_nWidth = map.m_nHeight = SIZE;
        cFile file;
        file.Create(path.c_str());
        cWriteBlock block(file, eTextureMap::VERSION);
        // The qualified name calls the base class's Write without virtual dispatch, so just the
        // base part is written here and the map's own fields follow by hand.
        map.eTexture::Write(file);
        block.WriteBool(true);
        block.WriteU8(255);
        cWriteBlock platform(file, eTextureMap::PLATFORM_VERSION);
        platform.WriteBool(true);
        platform.WriteU32(LEVELS);
        platform.WriteRaw(static_cast<int>(texels.size()), texels.data());
        // The platform block is nested in the map's block, so it has to end first.
        platform.End();
        block.End();
        file.Close();
        return path;
    }();
    return s_path;
}

void BM_TextureMapRead(benchmark::State& state) {
    StartVideo();
    static cStaticMemPool s_pool("BenchTextures", 0x10000, 0);
    const std::string& path = MapFile();
    for (auto _ : state) {
        // A new map per iteration makes every read start from an empty object; its destruction is
        // timed too, as are the file's open and close.
        eTextureMap map;
        cFile file;
        file.Open(path.c_str());
        benchmark::DoNotOptimize(map.Read(file, &s_pool));
        file.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LevelBytes()));
}
BENCHMARK(BM_TextureMapRead)->Unit(benchmark::kMicrosecond);

void BM_MemcpyLevels(benchmark::State& state) {
    // Both vectors are filled on construction, so their pages are already touched when timing
    // starts.
    std::vector<uint8_t> from(LevelBytes(), 7), to(LevelBytes());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LevelBytes()));
}
BENCHMARK(BM_MemcpyLevels)->Unit(benchmark::kMicrosecond);

// The GL upload alone: the same levels locked and unlocked on a texture of the stand-in's OpenGL
// backend (llvmpipe), then one textured triangle drawn so that the levels, marked at unlock, go to GL
// (glCompressedTexSubImage2D) at bind. The read above runs on the null device, so its figure is
// the copy path without the upload.
void BM_TextureGlUpload(benchmark::State& state) {
    StartVideo();
    // The backend setting is global. It is switched just for the creation of this device and put
    // back before the failure check, so the early return cannot leave "gl" behind for the other
    // benchmarks.
    PlatD3D9SetBackend("gl");
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (d3d) d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
    // A Direct3D 9 device holds its own reference to the object that created it, so this one can
    // go at once.
    if (d3d) d3d->Release();
    PlatD3D9SetBackend("null");
    if (!device || FAILED(device->CreateTexture(SIZE, SIZE, LEVELS, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture,
                                                nullptr))) {
        if (device) device->Release();
        state.SkipWithError("no OpenGL device");
        return;
    }
    std::vector<uint8_t> texels(LevelBytes(), 7);
    // Three vertices of five floats, x, y, z, u, v, in the order the FVF demands; the stream
    // stride below is therefore 20 bytes.
    const float triangle[15] = {-1, -1, 0.5f, 0, 0, 1, -1, 0.5f, 1, 0, -1, 1, 0.5f, 0, 1};
    constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX1;
    IDirect3DVertexBuffer9* vb = nullptr;
    device->CreateVertexBuffer(sizeof(triangle), D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED, &vb, nullptr);
    void* data = nullptr;
    if (vb && SUCCEEDED(vb->Lock(0, 0, &data, 0))) {
        std::memcpy(data, triangle, sizeof(triangle));
        vb->Unlock();
    }
    device->SetFVF(FVF);
    device->SetStreamSource(0, vb, 0, 5 * sizeof(float));
    device->SetTexture(0, texture);
    for (auto _ : state) {
        for (int i = 0, s = SIZE; i<LEVELS; ++i, s = s> 1 ? s / 2 : 1) {
            D3DLOCKED_RECT locked;
            if (FAILED(texture->LockRect(i, &locked, nullptr, 0))) continue;
            // DXT1 stores blocks of 4 x 4 texels in 8 bytes. Size 1024 makes 256 rows of 2,048
            // bytes; sizes 2 and 1 still take one whole block, hence the rounding up.
            const int rows = (s + 3) / 4;
            const size_t row = static_cast<size_t>((s + 3) / 4) * 8;
            // The destination steps by Pitch, which may be larger than the bytes in a row. The
            // source restarts at the same texels for each row.
            for (int r = 0; r < rows; ++r)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + r * locked.Pitch, texels.data(), row);
            texture->UnlockRect(i);
        }
        device->BeginScene();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        device->EndScene();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LevelBytes()));
    // The texture and the buffer are unbound before their release, and the device goes last
    // because they belong to it.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    if (vb) vb->Release();
    texture->Release();
    device->Release();
}
BENCHMARK(BM_TextureGlUpload)->Unit(benchmark::kMicrosecond);

// Sets three waves and leaves the V scale and V scroll as the base class has them. Both matrix
// benchmarks build one of these, so they evaluate equal waves.
struct Generator : eTexCoordGen {
    Generator() {
        m_bGlobalTime = false;
        m_waves[WAVE_SCALEU] = mWave{1.0f, 0.5f, 0.0f, 0.25f, mWave::WAVE_SIN};
        m_waves[WAVE_SCROLLU] = mWave{0.0f, 1.0f, 0.0f, 0.1f, mWave::WAVE_SAW};
        m_waves[WAVE_ROTATION] = mWave{0.0f, 1.0f, 0.0f, 0.05f, mWave::WAVE_SAW};
    }
};

void BM_TexCoordGenEvaluate(benchmark::State& state) {
    Generator gen;
    mMatrix44 out;
    int32_t ticks = 0;
    for (auto _ : state) {
        gen.Evaluate(cTime(ticks++), out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TexCoordGenEvaluate);

void BM_GlmTranslateRotateScale(benchmark::State& state) {
    Generator gen;
    int32_t ticks = 0;
    for (auto _ : state) {
        // The tick count rises per iteration, so the waves are evaluated at a new time and the
        // work cannot be folded into one result.
        const float t = cTime(ticks++).GetSeconds();
        const float su = gen.m_waves[eTexCoordGen::WAVE_SCALEU].Evaluate(t);
        const float sv = gen.m_waves[eTexCoordGen::WAVE_SCALEV].Evaluate(t);
        const float ou = gen.m_waves[eTexCoordGen::WAVE_SCROLLU].Evaluate(t);
        const float ov = gen.m_waves[eTexCoordGen::WAVE_SCROLLV].Evaluate(t);
        const float turns = gen.m_waves[eTexCoordGen::WAVE_ROTATION].Evaluate(t);
        // glm multiplies on the right, so the last call acts first on a point: centre to origin,
        // scale, rotate, then back with the scroll added. With su = 2 and no turn or scroll, u =
        // 0.75 goes to 0.25, 0.5 and then 1.0.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(ou + 0.5f, ov + 0.5f, 0.0f));
        m = glm::rotate(m, glm::radians(turns * 360.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        m = glm::scale(m, glm::vec3(su, sv, 1.0f));
        m = glm::translate(m, glm::vec3(-0.5f, -0.5f, 0.0f));
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_GlmTranslateRotateScale);

}  // namespace
