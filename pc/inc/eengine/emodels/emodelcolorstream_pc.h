#pragma once
// The per-vertex colour streams of models: a colour per rigid vertex of the mesh, kept in the video
// pool of the model's pool and in a managed vertex buffer bound as stream 1 (4 bytes a vertex).
//
// Colour chunk, version 1 (1 and later read): has-data bool; then nColors (u32) and the colours
// (u32 each). A count that the bytes left cannot hold is refused with an error.

#include <cstdint>

#include "mmath/mcolor.h"

class cFile;
struct IDirect3DVertexBuffer9;

struct eModelPCData {
    int32_t nColors;
    mColor* pColors;
    // Null when nColors < 1 or creation failed.
    IDirect3DVertexBuffer9* pColorBuffer;
};
struct eStaticModelPCData : eModelPCData {};
struct eDynamicModelPCData : eModelPCData {};

class eModelColorStream {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t WHITE = 0xFFFFFFFFu;
    // The white stream's format on the fixed-function path for static models.
    static constexpr uint32_t FVF_DIFFUSE = 0x40;

    eModelColorStream() = delete;

    // Reads the chunk into a new record in the owner's video pool, its buffer made with the vertex
    // format; null for no colours or a refused chunk. readable is false for a chunk that could not
    // be read (reported).
    template <class T>
    static T* Read(cFile& file, const char* typeName, const void* owner, uint32_t fvf, bool& readable) {
        return static_cast<T*>(ReadRecord(file, typeName, owner, sizeof(T), fvf, readable));
    }
#if !defined(KG_FINAL)
    // The chunk of the record (null: no data).
    static void Write(cFile& file, const eModelPCData* record);
#endif
    // A record of count white colours and its buffer in the owner's video pool; null for a count
    // below 1.
    template <class T>
    static T* MakeWhite(const void* owner, int32_t count, uint32_t fvf) {
        return static_cast<T*>(MakeRecord(owner, sizeof(T), count, fvf, &White));
    }
    // The same with colour i = colorOf(i).
    template <class T>
    static T* Make(const void* owner, int32_t count, uint32_t fvf, uint32_t (*colorOf)(int)) {
        return static_cast<T*>(MakeRecord(owner, sizeof(T), count, fvf, colorOf));
    }
    // Frees the colours, releases the buffer and deletes the record; the pointer is cleared.
    template <class T>
    static void Free(T*& record) {
        if (record) Release(*record);
        record = nullptr;
    }
    // The record holds a colour for each of count vertices.
    static bool Fits(const eModelPCData* record, int32_t count) { return record && record->nColors == count; }

private:
    static eModelPCData* ReadRecord(cFile& file, const char* typeName, const void* owner, uint32_t size,
                                    uint32_t fvf, bool& readable);
    static eModelPCData* MakeRecord(const void* owner, uint32_t size, int32_t count, uint32_t fvf,
                                    uint32_t (*colorOf)(int));
    static uint32_t White(int) { return WHITE; }
    // A zeroed record with room for count colours, in the owner's video pool.
    static eModelPCData* Allocate(const void* owner, uint32_t size, int32_t count);
    static void CreateBuffer(eModelPCData& record, uint32_t fvf);
    static void Release(eModelPCData& record);
};
