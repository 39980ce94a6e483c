// The Direct3D 9 stand-in's per-call cost on the null backend (text log off) beside the same stores
// into a std::array under a std::mutex, and the parse of the built-in programs.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "d3d9/d3d9plat.h"

namespace {

IDirect3DDevice9* Device() {
    static IDirect3DDevice9* s_pDevice = [] {
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 640;
        p.BackBufferHeight = 480;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        IDirect3DDevice9* device = nullptr;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
        d3d->Release();
        return device;
    }();
    return s_pDevice;
}

const D3DRENDERSTATETYPE s_states[] = {D3DRS_ZENABLE, D3DRS_ALPHAREF, D3DRS_CULLMODE, D3DRS_SRCBLEND};

void BM_SetRenderState(benchmark::State& state) {
    IDirect3DDevice9* device = Device();
    DWORD i = 0;
    for (auto _ : state) {
        device->SetRenderState(s_states[i & 3], i);
        ++i;
    }
}
void BM_SetRenderState_Baseline(benchmark::State& state) {
    std::mutex mutex;
    std::array<DWORD, 256> states{};
    DWORD i = 0;
    for (auto _ : state) {
        std::lock_guard<std::mutex> guard(mutex);
        states[s_states[i & 3]] = i;
        ++i;
        benchmark::ClobberMemory();
    }
}

void BM_SetVertexShaderConstantF(benchmark::State& state) {
    IDirect3DDevice9* device = Device();
    float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    UINT i = 0;
    for (auto _ : state) {
        device->SetVertexShaderConstantF((i & 7) * 4, values, 4);
        ++i;
    }
}
void BM_SetVertexShaderConstantF_Baseline(benchmark::State& state) {
    std::mutex mutex;
    std::array<float, 96 * 4> constants{};
    float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    UINT i = 0;
    for (auto _ : state) {
        std::lock_guard<std::mutex> guard(mutex);
        std::memcpy(&constants[(i & 7) * 16], values, sizeof(values));
        ++i;
        benchmark::ClobberMemory();
    }
}

void BM_LockNoOverwrite96(benchmark::State& state) {
    IDirect3DVertexBuffer9* vb = nullptr;
    Device()->CreateVertexBuffer(96 * 64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb,
                                 nullptr);
    BYTE vertices[96] = {};
    UINT i = 0;
    for (auto _ : state) {
        void* data = nullptr;
        vb->Lock((i & 63) * 96, 96, &data, D3DLOCK_NOOVERWRITE);
        std::memcpy(data, vertices, sizeof(vertices));
        vb->Unlock();
        ++i;
    }
    vb->Release();
}
// Lock and Unlock are two calls, each under the lock: the lock state and range stored by the one and
// cleared by the other, the vertices written between them.
void BM_LockNoOverwrite96_Baseline(benchmark::State& state) {
    std::mutex mutex;
    std::vector<BYTE> buffer(96 * 64);
    BYTE vertices[96] = {};
    struct {
        bool locked;
        UINT offset;
        BYTE* data;
    } lock{};
    UINT i = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            lock = {true, (i & 63) * 96, buffer.data() + (i & 63) * 96};
            benchmark::ClobberMemory();
        }
        std::memcpy(lock.data, vertices, sizeof(vertices));
        {
            std::lock_guard<std::mutex> guard(mutex);
            lock.locked = false;
            benchmark::ClobberMemory();
        }
        ++i;
    }
}

BENCHMARK(BM_SetRenderState)->Iterations(1000000);
BENCHMARK(BM_SetRenderState_Baseline)->Iterations(1000000);
BENCHMARK(BM_SetVertexShaderConstantF)->Iterations(1000000);
BENCHMARK(BM_SetVertexShaderConstantF_Baseline)->Iterations(1000000);
BENCHMARK(BM_LockNoOverwrite96)->Iterations(1000000);
BENCHMARK(BM_LockNoOverwrite96_Baseline)->Iterations(1000000);

// A 40-token program shaped as the built-in ones: inputs declared, a transform, colour, texture, fog.
std::vector<DWORD> Program() {
    auto reg = [](DWORD type, DWORD index, DWORD bits) {
        return 0x80000000u | ((type & 7) << 28) | ((type & 0x18) << 8) | bits | index;
    };
    const DWORD full = 0xF << 16, same = 0xE4 << 16;
    // clang-format off
    return {0xFFFE0101,
            31, 0x80000000u, reg(1, 0, full),                                   // dcl_position v0
            31, 0x8000000Au, reg(1, 1, full),                                   // dcl_color v1
            31, 0x80000005u, reg(1, 2, full),                                   // dcl_texcoord v2
            20, reg(0, 0, full), reg(1, 0, same), reg(2, 0, same),          // m4x4 r0, v0, c0
            1, reg(4, 0, full), reg(0, 0, same),                                // mov oPos, r0
            4, reg(5, 0, full), reg(1, 1, same), reg(2, 23, same), reg(2, 22, same),  // mad oD0, v1, c23, c22
            5, reg(0, 1, full), reg(1, 1, 0xFF << 16), reg(2, 24, same),        // mul r1, v1.w, c24
            1, reg(6, 0, 0x3 << 16), reg(1, 2, same),                           // mov oT0.xy, v2
            4, reg(4, 1, 0x1 << 16), reg(0, 0, 0xAA << 16), reg(2, 12, same), reg(2, 12, 0x55 << 16),  // fog
            4, reg(0, 2, full), reg(0, 1, same), reg(2, 24, same), reg(2, 22, same),  // mad r2, r1, c24, c22
            0x0000FFFF};
    // clang-format on
}

void BM_Parse99Programs(benchmark::State& state) {
    IDirect3DDevice9* device = Device();
    std::vector<DWORD> program = Program();
    for (auto _ : state) {
        for (int i = 0; i < 99; ++i) {
            IDirect3DVertexShader9* shader = nullptr;
            device->CreateVertexShader(program.data(), &shader);
            shader->Release();
        }
    }
    state.counters["tokens"] = static_cast<double>(program.size());
}
BENCHMARK(BM_Parse99Programs)->Unit(benchmark::kMicrosecond);

}  // namespace
