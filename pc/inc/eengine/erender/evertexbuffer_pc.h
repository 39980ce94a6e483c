#pragma once
// The shared vertex streams, the quad index buffer and the counted draw calls. Stream 0 is the
// shared dynamic stream of 24-byte vertices (position, colour, texture coordinate) that immediate
// geometry is appended to with no-overwrite locks; it wraps with a discard lock when a frame writes
// past its end and is discarded at every end of frame. The caller holds the device lock.

#include <cstdint>

struct IDirect3DIndexBuffer9;
struct IDirect3DVertexBuffer9;

class eVertexBuffer {
public:
    struct Stream {
        IDirect3DVertexBuffer9* pVB = nullptr;
        uint32_t nFVF = 0;  // given to SetFVF when bound; 0 on the shader path
        int32_t nPosition = 0;
        int32_t nStride = 0;
        int32_t nCapacity = 0;
        bool bDynamic = false;
        bool bDiscard = false;  // the next lock starts on fresh memory
    };
    static constexpr int NUM_STREAMS = 1;
    static constexpr int32_t STREAM0_STRIDE = 24;
    static constexpr uint32_t STREAM0_FVF = 0x142;  // position, diffuse colour, one texture coordinate
    // Stream 0's vertices without an engine configuration.
    static constexpr int32_t DEFAULT_VERTICES = 65536;
    // Quads the index buffer holds, and so the most one indexed draw takes.
    static constexpr int32_t MAX_QUADS = 2048;

    // Makes stream 0; a failure ends the process with "Failed to create vertex buffer!".
    static void CreateStream(uint32_t fvf, int32_t stride, int32_t count, bool dynamic);
    static void ReleaseStream();
    // Makes the stream current and binds it as source 0 (source 1 unbound), with its format.
    static void SetStream(int index);
    // Locks count vertices. A dynamic stream locks at its position with no-overwrite, or wraps to 0
    // with a discard when the lock would reach its end, and gives the first vertex; null, with the
    // position kept, for a count the stream cannot hold. A static stream locks at its position.
    static void* Lock(int index, int32_t count, int32_t* first);
    static void Unlock(int index);

    // Draws on the current stream, counted in the frame statistics (triangles as static or dynamic).
    static void DrawTriangles(int32_t first, int32_t triangles, bool isStatic);
    // Through the quad index buffer, in draws of at most MAX_QUADS quads.
    static void DrawQuads(int32_t first, int32_t quads, bool isStatic);
    static void DrawStrip(int32_t first, int32_t vertices, bool isStatic);
    static void DrawFan(int32_t first, int32_t vertices, bool isStatic);
    static void DrawLines(int32_t first, int32_t lines);

    static const Stream& GetStream(int index) { return s_streams[index]; }
    static IDirect3DIndexBuffer9* GetQuadIndexBuffer() { return s_pQuadIB; }

    static inline int32_t s_nLockCount[NUM_STREAMS] = {};
    static inline int s_curStream = 0;
    static inline IDirect3DIndexBuffer9* s_pQuadIB = nullptr;

private:
    friend class eVertexBufferVideoRegisterInit;
    static void CountTriangles(int32_t triangles, int32_t vertices, bool isStatic);
    static void DrawList(uint32_t type, int32_t first, int32_t vertices, bool isStatic);

    static Stream s_streams[NUM_STREAMS];
};

// The start-up routine that builds the vertex buffers' device-resource registration.
void eVertexBufferVideoRegister();
