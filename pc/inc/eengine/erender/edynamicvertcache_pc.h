#pragma once
// Vertices the CPU makes per frame for models: two caches, each double-buffered across frames
// (the current-buffer index flips at every end of frame, so the CPU writes one buffer while the GPU
// may still read the other), with a fixed vertex budget per frame. A handle holds the frame
// counter's low 16 bits over the first vertex and is valid only in the frame that made it. The
// caller holds the device lock.

#include <cstdint>

struct IDirect3DVertexBuffer9;

class eDynamicVertCache {
public:
    enum : int { CACHE_MAIN = 0, CACHE_ALT = 1, NUM_CACHES = 2 };
    // Vertices per frame and buffer without a configured count; the most a 16-bit first vertex reaches.
    static constexpr int32_t DEFAULT_CAPACITY = 20000;
    static constexpr int32_t MAX_CAPACITY = 65535;
    static constexpr int32_t SHADER_VERTEX_SIZE = 16;  // packed model vertex
    static constexpr int32_t FIXED_VERTEX_SIZE = 32;   // float position, normal and texture coordinate
    static constexpr uint32_t FIXED_FVF = 0x112;

    struct Cache {
        int32_t nUsed = 0;
        IDirect3DVertexBuffer9* pVB[2] = {};
        bool bLocked = false;
    };

    // used + count is within the capacity.
    static bool HasRoom(int cache, int32_t count);
    // count vertices at the used position of the current buffer, and their handle; null with
    // handle 0 when the cache is full ("Filled Dynamic Vert Cache. Some models will not display."),
    // has no buffers or is locked already.
    static void* Lock(int cache, int32_t count, int32_t* handle);
    static void Unlock(int cache, int32_t handle);
    // Reopens count written vertices from first for reading; null outside the capacity.
    static void* LockRange(int cache, int32_t first, int32_t count);
    static void UnlockRange(int cache);

    static bool IsHandleValid(int32_t handle);
    static int32_t GetFirstVertex(int32_t handle) { return handle & 0xFFFF; }
    // The buffer written in this frame, for binding as a stream.
    static IDirect3DVertexBuffer9* GetCurrentBuffer(int cache) {
        return s_cache[cache].pVB[s_nCurrentBuffer];
    }
    static int32_t GetVertexSize();
    static int32_t GetCapacity() { return s_nCapacity; }
    static int32_t GetUsed(int cache) { return s_cache[cache].nUsed; }
    // The usage line of the last end of frame ("" before the first).
    static const char* GetUsageText();

private:
    friend class eDynamicVertCacheVideoRegisterInit;
    static bool CanLock(int cache);

    static Cache s_cache[NUM_CACHES];
    static inline int s_nCurrentBuffer = 0;
    static inline int32_t s_nCapacity = DEFAULT_CAPACITY;
};

// The start-up routine that builds the caches' device-resource registration.
void eDynamicVertCacheVideoRegister();
