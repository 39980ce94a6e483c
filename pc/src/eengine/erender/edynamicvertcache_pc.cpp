/*
 * Hands out stretches of dynamic vertex buffers that last for one frame. Lock appends after the
 * vertices already used and returns a pointer with a handle, and a cache must be unlocked before
 * it can be locked again. Each cache owns two buffers: the frame's end empties the current one,
 * then switches to the other, so handles from earlier frames go stale. The registered video object
 * creates the buffers for the device's path, releases them and does the switch. With vertex
 * shaders only the main cache has buffers; the fixed path also fills the second.
 */
#include "eengine/erender/edynamicvertcache_pc.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cprofiler.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

constexpr const char* MISMATCH = "Dynamic vert cache lock/unlock mismatch";

// Stays null until the first frame ends, and GetUsageText returns an empty text until then.
cProfiler* s_pUsageLine = nullptr;

// The configuration's count within 1 to 65,535: above that the handles' first vertex overflows.
int32_t ConfiguredCapacity() {
    // A missing configuration takes the default silently, while a bad count is replaced with a
    // warning.
    const eConfigBase* config = eConfigBase::Instance();
    int32_t count = config ? config->m_nVertexCacheCount : eDynamicVertCache::DEFAULT_CAPACITY;
    if (count <= 0) {
        cLogWarning("Vertex cache count %i is not positive; using %i.", count,
                    eDynamicVertCache::DEFAULT_CAPACITY);
        return eDynamicVertCache::DEFAULT_CAPACITY;
    }
    if (count > eDynamicVertCache::MAX_CAPACITY) {
        cLogWarning("Vertex cache count %i is above %i; using %i.", count, eDynamicVertCache::MAX_CAPACITY,
                    eDynamicVertCache::MAX_CAPACITY);
        return eDynamicVertCache::MAX_CAPACITY;
    }
    return count;
}

void CreateBuffer(IDirect3DVertexBuffer9** buffer, int32_t capacity, DWORD usage, DWORD fvf, D3DPOOL pool) {
    // The product is formed in 64 bits so that an oversized buffer is caught by the check below
    // instead of wrapping to a small UINT.
    uint64_t length =
        static_cast<uint64_t>(capacity) * static_cast<uint64_t>(eDynamicVertCache::GetVertexSize());
    if (length > UINT32_MAX ||
        FAILED(eVideoPlatform::GetDevice()->CreateVertexBuffer(static_cast<UINT>(length), usage, fvf, pool,
                                                               buffer, nullptr)) ||
        !*buffer)
        cFatalError("Failed to create vertex buffer!");
}

}  // namespace

eDynamicVertCache::Cache eDynamicVertCache::s_cache[NUM_CACHES];

// Buffers are sized and lock offsets computed with this stride, so the answer must not change
// while the buffers exist.
int32_t eDynamicVertCache::GetVertexSize() {
    return eVideoPlatform::HasVertexShaders() ? SHADER_VERTEX_SIZE : FIXED_VERTEX_SIZE;
}

// The sum is widened so that a huge count cannot wrap. Filling up exactly is allowed: with 900 of
// 1000 used, 100 more fit and 101 do not.
bool eDynamicVertCache::HasRoom(int cache, int32_t count) {
    return static_cast<int64_t>(s_cache[cache].nUsed) + count <= s_nCapacity;
}

// The conditions are asserted and then tested again, so a build without assertions still refuses
// the lock. CACHE_ALT is refused on the shader path, where its buffers are not created.
bool eDynamicVertCache::CanLock(int cache) {
    Cache* pCache = &s_cache[cache];
    cASSERTEXPR(pCache->pVB[0] != nullptr && pCache->pVB[1] != nullptr,
                "pCache->pVB[0] != NULL && pCache->pVB[1] != NULL", nullptr);
    cASSERTEXPR(!pCache->bLocked, "!pCache->bLocked", MISMATCH);
    return pCache->pVB[0] && pCache->pVB[1] && !pCache->bLocked;
}

// Success shows in the returned pointer, not in the handle: 0 is also the handle of the first
// vertex in a frame whose low 16 counter bits are zero.
void* eDynamicVertCache::Lock(int cache, int32_t count, int32_t* handle) {
    *handle = 0;
    if (!CanLock(cache) || count <= 0) return nullptr;
    Cache* pCache = &s_cache[cache];
    if (!HasRoom(cache, count)) {
        cLogWarning("Filled Dynamic Vert Cache. Some models will not display.");
        return nullptr;
    }
    int32_t size = GetVertexSize();
    void* pV = nullptr;
    // D3DLOCK_NOOVERWRITE promises not to touch vertices the GPU may still be reading, which lets
    // the driver skip waiting. The promise holds because the range starts at nUsed, past
    // everything handed out this frame.
    if (FAILED(GetCurrentBuffer(cache)->Lock(static_cast<UINT>(pCache->nUsed * size),
                                             static_cast<UINT>(count * size), &pV, D3DLOCK_NOOVERWRITE)))
        pV = nullptr;
    cASSERT(pV != NULL);
    if (!pV) return nullptr;
    // The frame's low 16 bits go above the first vertex: frame 3 with 100 vertices used gives 3 *
    // 65536 + 100 = 196708.
    uint32_t frame = static_cast<uint32_t>(eVideo::GetFrameCounter()) & 0xFFFFu;
    *handle = static_cast<int32_t>((frame << 16) | static_cast<uint32_t>(pCache->nUsed));
    // The count moves only after the lock has succeeded, so a failed one uses up no room.
    pCache->nUsed += count;
    pCache->bLocked = true;
    return pV;
}

void eDynamicVertCache::Unlock(int cache, int32_t handle) {
    (void)handle;  // checked only where assertions are compiled
    cASSERTEXPR(IsHandleValid(handle), "IsHandleValid( nHandle )", nullptr);
    cASSERTEXPR(s_cache[cache].bLocked, "s_cache[cache].bLocked", MISMATCH);
    if (!s_cache[cache].bLocked) return;
    GetCurrentBuffer(cache)->Unlock();
    s_cache[cache].bLocked = false;
}

// Reopens vertices for reading: nUsed stays as it is and no handle is made. The range is checked
// against the capacity, and UnlockRange must follow before the cache can be locked again.
void* eDynamicVertCache::LockRange(int cache, int32_t first, int32_t count) {
    if (!CanLock(cache) || first < 0 || count <= 0 || static_cast<int64_t>(first) + count > s_nCapacity)
        return nullptr;
    int32_t size = GetVertexSize();
    void* pV = nullptr;
    if (FAILED(GetCurrentBuffer(cache)->Lock(static_cast<UINT>(first * size), static_cast<UINT>(count * size),
                                             &pV, D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY)))
        return nullptr;
    s_cache[cache].bLocked = true;
    return pV;
}

void eDynamicVertCache::UnlockRange(int cache) {
    cASSERTEXPR(s_cache[cache].bLocked, "s_cache[cache].bLocked", MISMATCH);
    if (!s_cache[cache].bLocked) return;
    GetCurrentBuffer(cache)->Unlock();
    s_cache[cache].bLocked = false;
}

// Only 16 bits of the counter are compared, so an old handle would match again after 65,536
// frames.
bool eDynamicVertCache::IsHandleValid(int32_t handle) {
    uint32_t frame = static_cast<uint32_t>(eVideo::GetFrameCounter()) & 0xFFFFu;
    return (static_cast<uint32_t>(handle) >> 16) == frame;
}

const char* eDynamicVertCache::GetUsageText() { return s_pUsageLine ? s_pUsageLine->GetText() : ""; }

// The two caches' buffers for the device's path.
class eDynamicVertCacheVideoRegisterInit final : public eIVideoRegisterInit {
    using Cache = eDynamicVertCache;

public:
    bool Create() override {
        int32_t capacity = Cache::s_nCapacity = ConfiguredCapacity();
        bool shaders = eVideoPlatform::HasVertexShaders();
        for (IDirect3DVertexBuffer9*& buffer : Cache::s_cache[Cache::CACHE_MAIN].pVB) {
            if (shaders)
                CreateBuffer(&buffer, capacity, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT);
            else
                CreateBuffer(&buffer, capacity, D3DUSAGE_DYNAMIC, Cache::FIXED_FVF, D3DPOOL_SYSTEMMEM);
        }
        cASSERTEXPR(Created(Cache::CACHE_MAIN),
                    "s_cache[CACHE_MAIN].pVB[0] != NULL && s_cache[CACHE_MAIN].pVB[1] != NULL", nullptr);
        // Shaders draw from the main cache alone, so CACHE_ALT keeps its null buffers. The fixed
        // path has its main buffers in system memory and needs the second pair in the default
        // pool.
        if (shaders) return true;
        for (IDirect3DVertexBuffer9*& buffer : Cache::s_cache[Cache::CACHE_ALT].pVB)
            CreateBuffer(&buffer, capacity, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, Cache::FIXED_FVF,
                         D3DPOOL_DEFAULT);
        cASSERTEXPR(Created(Cache::CACHE_ALT),
                    "s_cache[CACHE_ALT].pVB[0] != NULL && s_cache[CACHE_ALT].pVB[1] != NULL", nullptr);
        return true;
    }
    // Default-pool buffers must be gone before a Direct3D 9 device can be reset. Nulling the
    // pointers makes CanLock refuse until Create runs again.
    void Release() override {
        for (Cache::Cache& cache : Cache::s_cache) {
            for (IDirect3DVertexBuffer9*& buffer : cache.pVB) {
                if (buffer) buffer->Release();
                buffer = nullptr;
            }
            cache.bLocked = false;
            cache.nUsed = 0;  // the buffers made next are empty
        }
    }
    const char* GetName() const override { return "eDynamicVertCacheInit"; }
    // The order matters: the usage text needs nUsed before Discard clears it, and Discard must
    // reach the buffer just filled before the index flips to the other one.
    void OnFrameEnd() override {
        char text[cProfiler::TEXT_SIZE];
        std::snprintf(text, sizeof(text), "Dynamic Vert Cache Usage = %i/%i",
                      Cache::s_cache[Cache::CACHE_MAIN].nUsed, Cache::s_nCapacity);
        if (!s_pUsageLine) s_pUsageLine = new cProfiler(cProfiler::LEVEL_INFO);
        s_pUsageLine->SetText(text);
        for (int i = 0; i < Cache::NUM_CACHES; ++i) Discard(i);
        Cache::s_nCurrentBuffer ^= 1;
    }

private:
    static bool Created(int index) { return Cache::s_cache[index].pVB[0] && Cache::s_cache[index].pVB[1]; }

    // The used vertices of the current buffer go to the driver for renaming.
    static void Discard(int index) {
        Cache::Cache& cache = Cache::s_cache[index];
        IDirect3DVertexBuffer9* buffer = Cache::GetCurrentBuffer(index);
        int32_t used = cache.nUsed;
        // Reset ahead of the early return, so the count starts at zero next frame even when there
        // is no buffer.
        cache.nUsed = 0;
        if (used <= 0 || !buffer) return;
        void* data = nullptr;
        // Nothing is written: locking with D3DLOCK_DISCARD only tells the driver that the old
        // contents may be dropped while the GPU finishes with them.
        if (SUCCEEDED(
                buffer->Lock(0, static_cast<UINT>(used * Cache::GetVertexSize()), &data, D3DLOCK_DISCARD)))
            buffer->Unlock();
    }
};

// The static makes repeated calls harmless, as the object is constructed once.
void eDynamicVertCacheVideoRegister() { static eDynamicVertCacheVideoRegisterInit s_registration; }
