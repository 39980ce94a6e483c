#pragma once
// The multimedia file calls the wave-file reader and writer use: RIFF chunks over buffered files.
// Files go through the win32 stand-in's file calls, so paths map as they do there. Flags the
// stand-in does not support fail with the function's name logged.

#include "win32/wintypes.h"

using FOURCC = DWORD;
using MMRESULT = UINT;
using HPSTR = char*;
struct HMMIO__;
using HMMIO = HMMIO__*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) | static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8 |
           static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16 |
           static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24;
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

// mmioOpenA
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr DWORD MMIO_CREATE = 0x00001000;
// mmioDescend
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
// mmioCreateChunk
constexpr UINT MMIO_CREATERIFF = 0x0020;
constexpr UINT MMIO_CREATELIST = 0x0040;
// MMCKINFO::dwFlags: a chunk created here whose size mmioAscend writes.
constexpr DWORD MMIO_DIRTY = 0x10000000;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTWRITE = 262;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

// A chunk: id, size of its data, form type (RIFF and LIST only), file offset of its data (for RIFF
// and LIST, of the form type) and flags.
struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};
static_assert(sizeof(MMCKINFO) == 20);
using LPMMCKINFO = MMCKINFO*;

struct MMIOINFO;

constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 1)
// The wave format as files store it: tag, channels, samples per second, average bytes per
// second, block align, bits per sample, extra size.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
// The PCM format without the extra size: the smallest 'fmt ' chunk.
constexpr DWORD PCMWAVEFORMAT_SIZE = 16;

// Opens a file for reading (MMIO_READ) or creates one (MMIO_CREATE | MMIO_WRITE); MMIO_ALLOCBUF is
// accepted. The info block must be null. Null on failure.
HMMIO mmioOpenA(LPSTR name, MMIOINFO* info, DWORD flags);
// Bytes read at the position (fewer at the end), or -1.
LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count);
// Bytes written at the position, or -1.
LONG mmioWrite(HMMIO mmio, const char* buffer, LONG count);
// The new position (SEEK_SET, SEEK_CUR, SEEK_END), or -1 for a position below 0 or past 4 GB.
LONG mmioSeek(HMMIO mmio, LONG offset, int origin);
// Reads the chunk header at the position, or with MMIO_FINDCHUNK / MMIO_FINDRIFF / MMIO_FINDLIST
// searches, inside the parent when given, for the chunk whose id (and form type, any form when 0)
// ck names; the position is then its first data byte (past the form type). MMIOERR_CHUNKNOTFOUND
// when none.
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags);
// Moves past the end of the chunk (and its pad byte); a chunk created here first gets its size
// written from the position and a pad byte when odd.
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO ck, UINT flags);
// Writes a chunk header at the position (with ck's form type for MMIO_CREATERIFF / LIST) and marks
// ck so that mmioAscend fixes its size.
MMRESULT mmioCreateChunk(HMMIO mmio, LPMMCKINFO ck, UINT flags);
// Closes the file; MMSYSERR_NOERROR.
MMRESULT mmioClose(HMMIO mmio, UINT flags);
