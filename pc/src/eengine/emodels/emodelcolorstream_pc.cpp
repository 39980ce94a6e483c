/*
 * Builds, loads, saves and frees a record holding one 4-byte colour per entry, plus a Direct3D
 * vertex buffer with the same colours. ReadRecord fills the record from a file chunk and
 * MakeRecord from a callback; both get their memory from Allocate and then call CreateBuffer to
 * copy the colours to the device. The record keeps its own colour array after that copy, which is
 * what Write saves. Release undoes all three allocations.
 */
#include "eengine/emodels/emodelcolorstream_pc.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

// The size may exceed eModelPCData, so a caller can have a larger structure that begins with one.
// Returns null if either block fails, after freeing the other.
eModelPCData* eModelColorStream::Allocate(const void* owner, uint32_t size, int32_t count) {
    cMemAllocator* allocator = eVideo::GetVideoPool(owner)->GetAllocator();
    void* memory = allocator->Alloc(size, alignof(eModelPCData), cSOURCE_FILE, __LINE__);
    void* colors = allocator->Alloc(size_t(count) * 4, alignof(mColor), cSOURCE_FILE, __LINE__);
    if (!memory || !colors) {
        if (memory) cMemFree(memory);
        if (colors) cMemFree(colors);
        return nullptr;
    }
    // Clearing the whole size also nulls pColorBuffer, which CreateBuffer and Release test.
    std::memset(memory, 0, size);
    auto* record = static_cast<eModelPCData*>(memory);
    record->nColors = count;
    record->pColors = static_cast<mColor*>(colors);
    return record;
}

// Null with readable still true means that the chunk stored no colours or that allocation failed;
// readable turns false only when the chunk itself is rejected.
eModelPCData* eModelColorStream::ReadRecord(cFile& file, const char* typeName, const void* owner,
                                            uint32_t size, uint32_t fvf, bool& readable) {
    readable = ePlatformBlockFits(file, typeName, VERSION);
    if (!readable) return nullptr;
    cReadBlock chunk(file, VERSION, true);
    readable = ePlatformBlockReadable(chunk, typeName, VERSION, VERSION);
    eModelPCData* record = nullptr;
    if (readable && chunk.ReadBool()) {
        const int32_t count = chunk.ReadInt();
        // The sign is tested before the cast, and the product is taken in 64 bits: a count of
        // 0x40000000 would wrap to 0 bytes in 32 bits and pass.
        if (count < 0 || uint64_t(count) * 4 > chunk.GetBytesLeft()) {
            cLogError("A colour chunk of [%s] holds %i colours, more than it has bytes for.", typeName,
                      int(count));
            chunk.FailBlock();
            readable = false;
        } else if (count > 0 && (record = Allocate(owner, size, count))) {
            chunk.ReadRaw(count * 4, record->pColors);
        }
    }
    chunk.End();
    if (record) CreateBuffer(*record, fvf);
    return record;
}

eModelPCData* eModelColorStream::MakeRecord(const void* owner, uint32_t size, int32_t count, uint32_t fvf,
                                            uint32_t (*colorOf)(int)) {
    // A count below 1 gives null, so a record made here has at least one colour.
    eModelPCData* record = count >= 1 ? Allocate(owner, size, count) : nullptr;
    if (!record) return nullptr;
    for (int32_t i = 0; i < count; ++i) record->pColors[i] = mColor(colorOf(int(i)));
    CreateBuffer(*record, fvf);
    return record;
}

// With no device, or if creation fails, the record stays usable with its colour array and a null
// buffer. The managed pool lets Direct3D restore the buffer's contents after a device reset.
void eModelColorStream::CreateBuffer(eModelPCData& record, uint32_t fvf) {
    {
        eVideoLockScope lock;
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        if (device && FAILED(device->CreateVertexBuffer(uint32_t(record.nColors) * 4, D3DUSAGE_WRITEONLY, fvf,
                                                        D3DPOOL_MANAGED, &record.pColorBuffer, nullptr)))
            record.pColorBuffer = nullptr;
    }
    void* locked = nullptr;
    if (!record.pColorBuffer || FAILED(record.pColorBuffer->Lock(0, 0, &locked, 0)) || !locked) return;
    std::memcpy(locked, record.pColors, size_t(record.nColors) * 4);
    record.pColorBuffer->Unlock();
}

// The record goes last because both pointers are read from it; the reference is dead afterwards.
void eModelColorStream::Release(eModelPCData& record) {
    if (record.pColorBuffer) record.pColorBuffer->Release();
    if (record.pColors) cMemFree(record.pColors);
    cMemFree(&record);
}

#if !defined(KG_FINAL)
// The order of flag, count and raw colours must match ReadRecord. A null record is stored as a
// lone false flag.
void eModelColorStream::Write(cFile& file, const eModelPCData* record) {
    cWriteBlock chunk(file, VERSION);
    chunk.WriteBool(record != nullptr);
    if (record) {
        chunk.WriteInt(record->nColors);
        chunk.WriteRaw(record->nColors * 4, record->pColors);
    }
    chunk.End();
}
#endif
