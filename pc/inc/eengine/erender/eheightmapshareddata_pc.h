#pragma once
// What every heightmap draws with: one 46-index strip over a patch's 5 x 5 grid (44 triangles, with
// degenerate joins), and the default colour stream (white, each vertex's index in its patch in
// alpha) for instances without colours of their own. The stream covers the largest map built so
// far, at least 16 x 16 patches, and is made again when a larger one is built. Both live in the
// managed pool from the device's creation to its release, through the registration
// "eHeightmapTemplateDataInit".

#include <cstdint>

struct IDirect3DIndexBuffer9;
struct IDirect3DVertexBuffer9;

class eHeightmapSharedData {
public:
    static constexpr int NUM_INDICES = 46;
    static constexpr int NUM_TRIANGLES = 44;
    static constexpr int PATCH_VERTICES = 25;
    static constexpr int MIN_PATCHES = 16;

    eHeightmapSharedData() = delete;

    // The index buffer and the default stream (asserting "s_pIndexBuffer != NULL" and
    // "s_pDefaultColorStream" on failure); true. The caller holds the device lock.
    static bool Create();
    static void Release();
    // The default stream covers patches x patches from now on: made again, larger, when it exists.
    // The caller holds the device lock.
    static void Reserve(int patches);

    static IDirect3DIndexBuffer9* GetIndexBuffer() { return s_pIndexBuffer; }
    static IDirect3DVertexBuffer9* GetDefaultColorStream() { return s_pDefaultColorStream; }
    // Patches per side the default stream covers.
    static int GetDefaultPatches() { return s_nPatches; }
    // The strip's indices.
    static const uint16_t* GetIndices();
    // Default colour i: 0x00FFFFFF with i mod 25 in alpha.
    static uint32_t GetDefaultColor(int i) { return 0x00FFFFFFu | (uint32_t(i % PATCH_VERTICES) << 24); }

private:
    static bool CreateDefaultColorStream();

    static inline IDirect3DIndexBuffer9* s_pIndexBuffer = nullptr;
    static inline IDirect3DVertexBuffer9* s_pDefaultColorStream = nullptr;
    static inline int s_nPatches = MIN_PATCHES;
};

// The start-up routine that builds the shared data's device-resource registration.
void eHeightmapTemplateDataVideoRegister();
