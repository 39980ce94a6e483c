/*
 * Keeps the vertex streams and issues the draw calls that read from them. A caller locks a stream,
 * writes its vertices, unlocks it, binds it with SetStream and then draws from the first vertex
 * that Lock reported; the draw functions assert that the bound stream is no longer locked. A
 * dynamic stream is used as a ring: locks move forward through it and start over with fresh memory
 * when the end or a new frame is reached. Quads share one prebuilt index buffer. A registered
 * object creates stream 0 and that index buffer with the device and releases them before it goes.
 */
#include "eengine/erender/evertexbuffer_pc.h"

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

constexpr UINT QUAD_INDICES = eVertexBuffer::MAX_QUADS * 6;
// The engine configuration's own default.
constexpr int32_t RECORD_DEFAULT_VERTICES = 524288;

// The configuration's count, the record's built-in value for 0 or less.
int32_t Stream0Vertices() {
    const eConfigBase* config = eConfigBase::Instance();
    // Without a configuration object the class default is used and nothing is logged; the warning
    // below is for a configuration that holds a bad count.
    if (!config) return eVertexBuffer::DEFAULT_VERTICES;
    if (config->m_nDynamicVertexCount > 0) return config->m_nDynamicVertexCount;
    cLogWarning("Dynamic vertex count %i is not positive; using %i.", config->m_nDynamicVertexCount,
                RECORD_DEFAULT_VERTICES);
    return RECORD_DEFAULT_VERTICES;
}

// Fills the shared index buffer once, since the pattern is the same for every quad. Any failure is
// fatal, so DrawQuads can use the buffer without checking it.
void CreateQuadIndices() {
    cASSERT(eVertexBuffer::s_pQuadIB == NULL);
    IDirect3DIndexBuffer9*& buffer = eVertexBuffer::s_pQuadIB;
    void* data = nullptr;
    if (FAILED(eVideoPlatform::GetDevice()->CreateIndexBuffer(QUAD_INDICES * sizeof(uint16_t),
                                                              D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                              D3DPOOL_MANAGED, &buffer, nullptr)) ||
        !buffer || FAILED(buffer->Lock(0, 0, &data, 0)) || !data)
        cFatalError("Unable to create index buffer!");
    // Two triangles of one winding per quad whose corners come row by row.
    auto* indices = static_cast<uint16_t*>(data);
    for (int k = 0; k < eVertexBuffer::MAX_QUADS; ++k) {
        // Indices are 16 bits wide, so MAX_QUADS may not exceed 16384: the last corner of quad
        // 16383 is 4 * 16383 + 3 = 65535, the largest value that fits.
        uint16_t base = static_cast<uint16_t>(4 * k);
        // Quad 1 has base 4 and gives 4, 5, 6 and 7, 6, 5. The second triangle runs backwards from
        // the last corner, which keeps its winding equal to the first one's.
        const uint16_t quad[6] = {base,
                                  uint16_t(base + 1),
                                  uint16_t(base + 2),
                                  uint16_t(base + 3),
                                  uint16_t(base + 2),
                                  uint16_t(base + 1)};
        for (int i = 0; i < 6; ++i) indices[6 * k + i] = quad[i];
    }
    buffer->Unlock();
}

}  // namespace

eVertexBuffer::Stream eVertexBuffer::s_streams[NUM_STREAMS];

// Overwrites the buffer pointer of stream 0 without releasing it, so ReleaseStream has to come
// before a second call. The buffer lies in the default pool and must therefore be gone before the
// device is reset.
void eVertexBuffer::CreateStream(uint32_t fvf, int32_t stride, int32_t count, bool dynamic) {
    Stream& s = s_streams[0];
    // The product is formed in 64 bits so that a large count cannot wrap into a small,
    // valid-looking size. A negative stride or count becomes 0 and ends in the same fatal error as
    // a length above 32 bits.
    uint64_t length =
        static_cast<uint64_t>(stride > 0 ? stride : 0) * static_cast<uint64_t>(count > 0 ? count : 0);
    DWORD usage = D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0u);
    if (length == 0 || length > UINT32_MAX ||
        FAILED(eVideoPlatform::GetDevice()->CreateVertexBuffer(static_cast<UINT>(length), usage, fvf,
                                                               D3DPOOL_DEFAULT, &s.pVB, nullptr)) ||
        !s.pVB)
        cFatalError("Failed to create vertex buffer!");
    s.nFVF = fvf;
    s.nPosition = 0;
    s.nStride = stride;
    s.nCapacity = count;
    s.bDynamic = dynamic;
}

// May be called with no buffer present. With the pointer null, Lock returns null and SetStream
// binds nothing until CreateStream runs again.
void eVertexBuffer::ReleaseStream() {
    Stream& s = s_streams[0];
    if (s.pVB) s.pVB->Release();
    s.pVB = nullptr;
    s.nPosition = s.nStride = s.nCapacity = 0;
}

void eVertexBuffer::SetStream(int index) {
    const Stream& s = s_streams[index];
    cASSERT(s.pVB != NULL);
    if (!s.pVB) return;
    s_curStream = index;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetFVF(s.nFVF);
    device->SetStreamSource(0, s.pVB, 0, static_cast<UINT>(s.nStride));
    // Model declarations read their vertex colours from stream 1. Vertices drawn from here use
    // stream 0 alone, so the colour buffer of an earlier draw is unbound.
    device->SetStreamSource(1, nullptr, 0, 0);
}

// Returns room for count vertices, or null when the stream has no buffer, the count is not
// positive or exceeds the capacity, or the device refuses. For a dynamic stream, first receives
// the index to pass to the draw call; for a static one it is left untouched and the lock starts at
// vertex 0.
void* eVertexBuffer::Lock(int index, int32_t count, int32_t* first) {
    Stream& s = s_streams[index];
    cASSERT(s.pVB != NULL);
    if (!s.pVB || count <= 0 || count > s.nCapacity) return nullptr;
    DWORD flags = 0;
    if (s.bDynamic) {
        // No-overwrite promises the driver that vertices already handed out stay as they are, so
        // it need not wait for the GPU. The promise holds because the position only moves forward
        // until a discard.
        flags = D3DLOCK_NOOVERWRITE;
        // With a capacity of 1000 and the position at 900, a lock of 99 goes in at 900, while one
        // of 100 starts over at 0, since an exact fit also wraps. The sum is formed in 64 bits so
        // that it cannot overflow.
        if (s.bDiscard || static_cast<int64_t>(s.nPosition) + count >= s.nCapacity) {
            s.nPosition = 0;
            s.bDiscard = false;
            flags = D3DLOCK_DISCARD;
        }
    }
    void* pVertexData = nullptr;
    // Computed after the wrap above, so that a discarding lock begins at byte 0.
    UINT offset = static_cast<UINT>(s.nPosition) * static_cast<UINT>(s.nStride);
    UINT size = static_cast<UINT>(count) * static_cast<UINT>(s.nStride);
    if (FAILED(s.pVB->Lock(offset, size, &pVertexData, flags))) pVertexData = nullptr;
    cASSERT(pVertexData != NULL);
    if (!pVertexData) return nullptr;
    // Counted only on success: a caller that got null must not call Unlock.
    ++s_nLockCount[index];
    if (s.bDynamic) {
        if (first) *first = s.nPosition;
        s.nPosition += count;
    }
    return pVertexData;
}

void eVertexBuffer::Unlock(int index) {
    int stream = index;
    cASSERT(s_nLockCount[stream] > 0);
    if (s_nLockCount[stream] <= 0) return;
    s_streams[stream].pVB->Unlock();
    --s_nLockCount[stream];
}

void eVertexBuffer::CountTriangles(int32_t triangles, int32_t vertices, bool isStatic) {
    eVideo::s_nStats[isStatic ? eVideo::STAT_STATIC_TRIANGLES : eVideo::STAT_DYNAMIC_TRIANGLES] += triangles;
    eVideo::s_nStats[eVideo::STAT_VERTICES] += vertices;
}

void eVertexBuffer::DrawTriangles(int32_t first, int32_t triangles, bool isStatic) {
    cASSERT(s_nLockCount[s_curStream] == 0);
    eVideoPlatform::GetDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(first),
                                               static_cast<UINT>(triangles));
    CountTriangles(triangles, 3 * triangles, isStatic);
}

// The index buffer covers MAX_QUADS quads, so a longer run is split, and each batch reuses the
// indices from 0 with a shifted base vertex. For MAX_QUADS + 10 quads the second batch has n = 10,
// base vertex first + 4 * MAX_QUADS, 40 vertices and 20 triangles.
void eVertexBuffer::DrawQuads(int32_t first, int32_t quads, bool isStatic) {
    cASSERT(s_nLockCount[s_curStream] == 0);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetIndices(s_pQuadIB);
    for (int32_t done = 0; done < quads; done += MAX_QUADS) {
        UINT n = static_cast<UINT>(quads - done < MAX_QUADS ? quads - done : MAX_QUADS);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first + 4 * done, 0, 4 * n, 0, 2 * n);
    }
    CountTriangles(2 * quads, 4 * quads, isStatic);
}

// Shared by strips and fans, where each vertex after the second adds a triangle: 5 vertices make
// 3. Fewer than 3 assert and draw nothing.
void eVertexBuffer::DrawList(uint32_t type, int32_t first, int32_t vertices, bool isStatic) {
    int32_t nVerts = vertices;
    cASSERT(s_nLockCount[s_curStream] == 0);
    cASSERT(nVerts > 2);
    if (nVerts <= 2) return;
    eVideoPlatform::GetDevice()->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(type), static_cast<UINT>(first),
                                               static_cast<UINT>(nVerts - 2));
    CountTriangles(nVerts - 2, nVerts, isStatic);
}

void eVertexBuffer::DrawStrip(int32_t first, int32_t vertices, bool isStatic) {
    DrawList(D3DPT_TRIANGLESTRIP, first, vertices, isStatic);
}

void eVertexBuffer::DrawFan(int32_t first, int32_t vertices, bool isStatic) {
    DrawList(D3DPT_TRIANGLEFAN, first, vertices, isStatic);
}

void eVertexBuffer::DrawLines(int32_t first, int32_t lines) {
    cASSERT(s_nLockCount[s_curStream] == 0);
    eVideoPlatform::GetDevice()->DrawPrimitive(D3DPT_LINELIST, static_cast<UINT>(first),
                                               static_cast<UINT>(lines));
    eVideo::s_nStats[eVideo::STAT_LINES] += lines;
    eVideo::s_nStats[eVideo::STAT_VERTICES] += 2 * lines;
}

// Stream 0 and the quad index buffer.
class eVertexBufferVideoRegisterInit final : public eIVideoRegisterInit {
public:
    bool Create() override {
        // With vertex shaders the layout comes from the declaration that eVertexShader::Set binds,
        // so the buffer carries no vertex format of its own.
        uint32_t fvf = eVideoPlatform::HasVertexShaders() ? 0u : eVertexBuffer::STREAM0_FVF;
        eVertexBuffer::CreateStream(fvf, eVertexBuffer::STREAM0_STRIDE, Stream0Vertices(), true);
        CreateQuadIndices();
        return true;
    }
    void Release() override {
        eVertexBuffer::ReleaseStream();
        if (eVertexBuffer::s_pQuadIB) eVertexBuffer::s_pQuadIB->Release();
        eVertexBuffer::s_pQuadIB = nullptr;
        // The device holds its own reference to a bound buffer. Unbinding it lets the default-pool
        // memory really go, without which a device reset would fail.
        if (IDirect3DDevice9* device = eVideoPlatform::GetDevice()) device->SetStreamSource(0, nullptr, 0, 0);
    }
    const char* GetName() const override { return "eVertexBufferInit"; }
    // The next frame starts on fresh memory: its first lock discards, so only what it writes is
    // uploaded (a lock of the whole buffer here would upload all of it).
    void OnFrameEnd() override {
        eVertexBuffer::Stream& s = eVertexBuffer::s_streams[0];
        s.nPosition = 0;
        s.bDiscard = s.bDynamic;
    }
};

// The static is constructed on the first call, so calling this again adds no second object.
void eVertexBufferVideoRegister() { static eVertexBufferVideoRegisterInit s_registration; }
