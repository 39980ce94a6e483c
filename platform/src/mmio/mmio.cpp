// Multimedia file calls over the win32 stand-in's files. The handle keeps its own position, so
// every read and write first puts the file there.

#include <cstring>
#include <new>

#include "mmio/mmsystem.h"
#include "win32/winerror.h"
#include "win32/winfileio.h"

// Made by mmioOpenA and freed by mmioClose. The direction is fixed at opening: mmioRead refuses a
// writing handle and mmioWrite a reading one.
struct HMMIO__ {
    HANDLE file;
    uint64_t position;
    bool writing;
};

namespace {

// The largest value a LONG holds, because mmioSeek returns positions and SetFilePointer takes them
// in that type.
constexpr uint64_t MAX_POSITION = 0x7FFFFFFF;

bool PutFileAt(HMMIO mmio) {
    return SetFilePointer(mmio->file, static_cast<LONG>(mmio->position), nullptr, FILE_BEGIN) !=
           INVALID_SET_FILE_POINTER;
}

// All or nothing: a short read fails and leaves the position where it was. mmioRead, in contrast,
// accepts fewer bytes.
bool ReadAt(HMMIO mmio, void* buffer, DWORD count) {
    DWORD got = 0;
    if (!PutFileAt(mmio) || !ReadFile(mmio->file, buffer, count, &got, nullptr) || got != count) return false;
    mmio->position += got;
    return true;
}

// A failed write leaves the position unmoved, though some bytes may already be in the file.
bool WriteAt(HMMIO mmio, const void* buffer, DWORD count) {
    DWORD put = 0;
    if (!PutFileAt(mmio) || !WriteFile(mmio->file, buffer, count, &put, nullptr) || put != count)
        return false;
    mmio->position += put;
    return true;
}

// The chunk header at the position: id and size, and the form type of RIFF and LIST chunks.
bool ReadHeader(HMMIO mmio, MMCKINFO* ck) {
    // RIFF stores both words little-endian and they are taken as they lie, so this relies on a
    // little-endian host.
    DWORD header[2];
    if (!ReadAt(mmio, header, sizeof(header))) return false;
    ck->ckid = header[0];
    ck->cksize = header[1];
    // Taken before the form type is read, because the chunk's size counts those four bytes. For a
    // RIFF chunk at 0 the data offset is 8 and the position ends at 12.
    ck->dwDataOffset = static_cast<DWORD>(mmio->position);
    ck->dwFlags = 0;
    ck->fccType = 0;
    if (ck->ckid == FOURCC_RIFF || ck->ckid == FOURCC_LIST)
        return ReadAt(mmio, &ck->fccType, sizeof(ck->fccType));
    return true;
}

// A form type of 0 asks for any form.
bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags) {
    const bool form = !wanted.fccType || found.fccType == wanted.fccType;
    if (flags & MMIO_FINDRIFF) return found.ckid == FOURCC_RIFF && form;
    if (flags & MMIO_FINDLIST) return found.ckid == FOURCC_LIST && form;
    // Without a RIFF or LIST flag only the id counts; the form type is ignored.
    return found.ckid == wanted.ckid;
}

// Chunk data is padded to an even length: offset 20 and size 5 end at 26. The 64-bit sum keeps a
// huge size from wrapping.
uint64_t ChunkEnd(const MMCKINFO& ck) { return uint64_t{ck.dwDataOffset} + ck.cksize + (ck.cksize & 1u); }

}  // namespace

HMMIO mmioOpenA(LPSTR name, MMIOINFO* info, DWORD flags) {
    // MMIO_ALLOCBUF is accepted and dropped, as no buffer is kept here.
    const DWORD mode = flags & ~MMIO_ALLOCBUF;
    if (info || (mode != MMIO_READ && mode != (MMIO_CREATE | MMIO_WRITE))) {
        PlatUnsupported("mmioOpenA", "an info block or any mode but MMIO_READ and MMIO_CREATE | MMIO_WRITE");
        return nullptr;
    }
    if (!name) return nullptr;
    const bool writing = mode != MMIO_READ;
    HANDLE file =
        CreateFileA(name, writing ? GENERIC_WRITE : GENERIC_READ, writing ? 0 : FILE_SHARE_READ, nullptr,
                    writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return new (std::nothrow) HMMIO__{file, 0, writing};
}

// Returns the bytes read, which may be fewer than asked near the end of the file, or -1 on
// failure.
LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count) {
    if (!mmio || mmio->writing || count < 0 || (count && !buffer)) return -1;
    if (count == 0) return 0;
    DWORD got = 0;
    if (!PutFileAt(mmio) || !ReadFile(mmio->file, buffer, static_cast<DWORD>(count), &got, nullptr))
        return -1;
    mmio->position += got;
    return static_cast<LONG>(got);
}

LONG mmioWrite(HMMIO mmio, const char* buffer, LONG count) {
    if (!mmio || !mmio->writing || count < 0 || (count && !buffer)) return -1;
    if (count == 0) return 0;
    return WriteAt(mmio, buffer, static_cast<DWORD>(count)) ? count : -1;
}

// Changes only the stored position; the file itself moves at the next read or write. From SEEK_END
// the offset is added, so -4 in a 100-byte file gives 96. A refused target leaves the position
// alone.
LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
    if (!mmio) return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = static_cast<int64_t>(mmio->position);
    } else if (origin == SEEK_END) {
        const DWORD size = GetFileSize(mmio->file, nullptr);
        if (size == INVALID_FILE_SIZE) return -1;
        base = size;
    } else if (origin != SEEK_SET) {
        PlatUnsupported("mmioSeek", "an origin but SEEK_SET, SEEK_CUR and SEEK_END");
        return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(MAX_POSITION)) return -1;
    mmio->position = static_cast<uint64_t>(target);
    return static_cast<LONG>(target);
}

// Without flags it takes the chunk at the position, whatever its id; with flags it walks from
// chunk to chunk until one matches. ck holds the wanted ids going in and is overwritten only on
// success. After a failed search the position stays where the walk stopped.
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags) {
    if (!mmio || !ck || (flags & ~(MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST))) {
        if (flags & ~(MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST))
            PlatUnsupported("mmioDescend", "flags");
        return MMSYSERR_INVALPARAM;
    }
    // Without a parent, the walk ends when a header can no longer be read.
    const uint64_t limit = parent ? ChunkEnd(*parent) : UINT64_MAX;
    MMCKINFO found{};
    for (;;) {
        // A header needs 8 bytes: with a parent ending at 30, one at 22 still fits and one at 24
        // does not.
        if (mmio->position + 8 > limit || !ReadHeader(mmio, &found)) return MMIOERR_CHUNKNOTFOUND;
        if (!flags || Matches(found, *ck, flags)) break;
        mmio->position = ChunkEnd(found);
        // A larger position would turn negative in PutFileAt's cast to LONG.
        if (mmio->position > MAX_POSITION) return MMIOERR_CHUNKNOTFOUND;
    }
    *ck = found;
    return MMSYSERR_NOERROR;
}

// A chunk still marked dirty gets its size from how far writing went; any other chunk is left by
// moving to its padded end.
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO ck, UINT flags) {
    if (!mmio || !ck || flags) return MMSYSERR_INVALPARAM;
    if (ck->dwFlags & MMIO_DIRTY) {
        if (mmio->position < ck->dwDataOffset) return MMIOERR_CANNOTSEEK;
        const uint64_t end = mmio->position;
        // Measured before the pad byte, which the size must not count: data at 20 and position 25
        // give size 5, a pad at 25 and a resume position of 26.
        const DWORD size = static_cast<DWORD>(end - ck->dwDataOffset);
        if (size & 1u) {
            const char pad = 0;
            if (!WriteAt(mmio, &pad, 1)) return MMIOERR_CANNOTWRITE;
        }
        const uint64_t resume = mmio->position;
        // The size word lies directly before the data: at 16 for data at 20.
        mmio->position = ck->dwDataOffset - sizeof(DWORD);
        if (!WriteAt(mmio, &size, sizeof(size))) return MMIOERR_CANNOTWRITE;
        mmio->position = resume;
        ck->cksize = size;
        // Once clean, a second ascend only seeks and does not measure again.
        ck->dwFlags &= ~MMIO_DIRTY;
        return MMSYSERR_NOERROR;
    }
    const uint64_t end = ChunkEnd(*ck);
    if (end > MAX_POSITION) return MMIOERR_CANNOTSEEK;
    mmio->position = end;
    return MMSYSERR_NOERROR;
}

// Writes the caller's cksize for now; the dirty flag makes mmioAscend replace it with the real
// one.
MMRESULT mmioCreateChunk(HMMIO mmio, LPMMCKINFO ck, UINT flags) {
    if (!mmio || !ck || !mmio->writing || (flags & ~(MMIO_CREATERIFF | MMIO_CREATELIST)))
        return MMSYSERR_INVALPARAM;
    if (flags & MMIO_CREATERIFF) ck->ckid = FOURCC_RIFF;
    if (flags & MMIO_CREATELIST) ck->ckid = FOURCC_LIST;
    const DWORD header[2] = {ck->ckid, ck->cksize};
    if (!WriteAt(mmio, header, sizeof(header))) return MMIOERR_CANNOTWRITE;
    // Set before the form type is written, so that the size measured later includes it.
    ck->dwDataOffset = static_cast<DWORD>(mmio->position);
    if (flags && !WriteAt(mmio, &ck->fccType, sizeof(ck->fccType))) return MMIOERR_CANNOTWRITE;
    ck->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}

// Patches no sizes: a chunk not ascended from keeps the size written at its creation.
MMRESULT mmioClose(HMMIO mmio, UINT flags) {
    if (!mmio || flags) return MMSYSERR_INVALPARAM;
    CloseHandle(mmio->file);
    delete mmio;
    return MMSYSERR_NOERROR;
}
