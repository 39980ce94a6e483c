/*
 * Owns the two buffers that heightmap patches share: one triangle strip of indices and one stream
 * of default vertex colours. The registered init object forwards the video system's create and
 * release calls to eHeightmapSharedData, while Reserve may enlarge the colour stream in between.
 * s_nPatches links them, since it sets the stream's size whenever the stream is built.
 */
#include "eengine/erender/eheightmapshareddata_pc.h"

#include <cstring>

#include "ccore/cassert.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

// Four rows of a 5 x 5 vertex grid as one strip. Rows are joined by repeating two indices (9, 4,
// 4, 10, 10, 5), which gives four empty triangles and keeps the winding: 46 indices make 44
// triangles, 12 of them empty, leaving 32 for 16 cells.
constexpr uint16_t STRIP[eHeightmapSharedData::NUM_INDICES] = {
    5,  0,  6,  1,  7,  2,  8,  3,  9,  4,  4,  10, 10, 5,  11, 6,  12, 7,  13, 8,  14, 9,  9,
    15, 15, 10, 16, 11, 17, 12, 18, 13, 19, 14, 14, 20, 20, 15, 21, 16, 22, 17, 23, 18, 24, 19};

class eHeightmapTemplateDataVideoRegisterInit final : public eIVideoRegisterInit {
public:
    bool Create() override { return eHeightmapSharedData::Create(); }
    void Release() override { eHeightmapSharedData::Release(); }
    const char* GetName() const override { return "eHeightmapTemplateDataInit"; }
    void OnFrameEnd() override {}
};

template <class T>
void ReleaseBuffer(T*& buffer) {
    // Taking the pointer by reference lets it be cleared here, so a second release does nothing.
    if (buffer) buffer->Release();
    buffer = nullptr;
}

}  // namespace

const uint16_t* eHeightmapSharedData::GetIndices() { return STRIP; }

bool eHeightmapSharedData::Create() {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (FAILED(device->CreateIndexBuffer(sizeof(STRIP), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &s_pIndexBuffer, nullptr)))
        s_pIndexBuffer = nullptr;
    cASSERT(s_pIndexBuffer != NULL);
    void* locked = nullptr;
    if (s_pIndexBuffer && SUCCEEDED(s_pIndexBuffer->Lock(0, 0, &locked, 0)) && locked) {
        std::memcpy(locked, STRIP, sizeof(STRIP));
        s_pIndexBuffer->Unlock();
    }
    CreateDefaultColorStream();
    return true;
}

bool eHeightmapSharedData::CreateDefaultColorStream() {
    // s_nPatches counts along one side: 4 gives 16 patches' worth of vertices.
    const int count = s_nPatches * s_nPatches * PATCH_VERTICES;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (FAILED(device->CreateVertexBuffer(UINT(count) * 4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                          &s_pDefaultColorStream, nullptr)))
        s_pDefaultColorStream = nullptr;
    cASSERT(s_pDefaultColorStream);
    void* locked = nullptr;
    if (!s_pDefaultColorStream || FAILED(s_pDefaultColorStream->Lock(0, 0, &locked, 0)) || !locked)
        return false;
    uint32_t* colors = static_cast<uint32_t*>(locked);
    for (int i = 0; i < count; ++i) colors[i] = GetDefaultColor(i);
    s_pDefaultColorStream->Unlock();
    return true;
}

void eHeightmapSharedData::Release() {
    ReleaseBuffer(s_pIndexBuffer);
    ReleaseBuffer(s_pDefaultColorStream);
}

// The size only grows. It is stored before the early return, so a call made before Create still
// decides how large Create makes the stream.
void eHeightmapSharedData::Reserve(int patches) {
    if (patches <= s_nPatches) return;
    s_nPatches = patches;
    if (!s_pDefaultColorStream || !eVideoPlatform::HasDevice()) return;
    // A vertex buffer cannot be resized, so the old one is dropped and a larger one filled from
    // the start.
    ReleaseBuffer(s_pDefaultColorStream);
    CreateDefaultColorStream();
}

void eHeightmapTemplateDataVideoRegister() { static eHeightmapTemplateDataVideoRegisterInit s_registration; }
