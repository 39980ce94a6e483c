/*
 * Reads a file through a window of two blocks: one is copied from while the next is read ahead,
 * overlapped where the system allows it. Large block-aligned reads skip the window and go straight
 * into the caller's memory, while writes go to the file unbuffered. A single OVERLAPPED structure
 * and event serve both buffers and direct reads, so one read at most may be in flight, and
 * WaitForFill has to collect it before another starts or the window is dropped. Seek mostly just
 * moves offsets; Read then decides between filling the window and reading directly.
 */
#include "ccore/cbufferedfile.h"

#include <atomic>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/cthread.h"
#include "win32/winerror.h"
#include "win32/winevent.h"
#include "win32/winmem.h"

namespace {

constinit std::atomic<bool> s_bOverlapped{false};  // start-up sets it before any file opens

// The block after offset, saturated so that a block past 4 GB stays past every file's end.
uint32_t NextBlockOffset(uint32_t offset) {
    return offset > 0xFFFFFFFFu - cBufferedFile::BUFFER_SIZE ? 0xFFFFFFFFu
                                                             : offset + cBufferedFile::BUFFER_SIZE;
}

}  // namespace

// The low byte of GetVersion is the major version, so Windows 2000 (5.0) and later use overlapped
// reads and NT 4 and older plain ones. The mode must not change while a file is open, as the flags
// given to CreateFileA depend on it.
void cBufferedFile::InitOverlappedMode() { s_bOverlapped.store((GetVersion() & 0xFFu) > 4); }

bool cBufferedFile::IsOverlappedMode() { return s_bOverlapped.load(); }

cBufferedFile::cBufferedFile()
    : m_bWriting(false),
      m_apBuffer{nullptr, nullptr},
      m_nCurrent(0),
      m_nOffset(0),
      m_anBufferOffset{0, 0},
      m_nFileSize(0),
      m_hFile(INVALID_HANDLE_VALUE),
      m_overlapped{},
      m_anValid{0, 0},
      m_nFillBuffer(0),
      m_eFill(FILL_NONE),
      m_bEmpty(false),
      m_bNoReadAhead(false) {}

cBufferedFile::~cBufferedFile() { Close(); }

// VirtualAlloc returns page-aligned memory, which unbuffered reads need. If just one allocation
// succeeds, the caller's Close frees it.
bool cBufferedFile::AllocateBuffers() {
    for (uint8_t*& buffer : m_apBuffer)
        buffer = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, BUFFER_SIZE, MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE));
    return m_apBuffer[0] && m_apBuffer[1];
}

void cBufferedFile::ReleaseBuffers() {
    for (uint8_t*& buffer : m_apBuffer) {
        if (buffer) VirtualFree(buffer, 0, MEM_RELEASE);
        buffer = nullptr;
    }
}

bool cBufferedFile::OpenRead(const char* path) {
    // clang-format off
    cASSERT(!m_bWriting);
    cASSERT(m_hFile == INVALID_HANDLE_VALUE);
    // clang-format on
    bool overlapped = IsOverlappedMode();
    // Without system buffering, file offset, length and memory address must all be sector-aligned;
    // this is why the window moves in whole blocks.
    DWORD flags = overlapped ? FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING : 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cLogInfo("cBufferedFile::Failed to open [%s]", path ? path : "");
        // On the primary thread a failed open is reported by the return value alone; other threads
        // also raise the file system's read error.
        if (!cThread::InPrimary()) cFileSystem::SetReadError();
        return false;
    }
    m_hFile = file;
    std::memset(&m_overlapped, 0, sizeof(m_overlapped));
    // An auto-reset event: a wait that succeeds also clears it for the next read.
    if (overlapped) m_overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!AllocateBuffers() || (overlapped && !m_overlapped.hEvent)) {
        cLogError("cBufferedFile::OpenRead no memory for the buffers of [%s]", path);
        Close();
        return false;
    }
    m_nFileSize = ::GetFileSize(m_hFile, nullptr);
    cASSERT(m_nFileSize != INVALID_FILE_SIZE);
    // No read has been started yet, so there is nothing to wait for. This blocks until the first
    // block is in and starts on the second.
    SetPosition(0, false);
    return true;
}

// Creates the file or empties an existing one. No buffers or event are allocated, which is why
// Close has a shorter path for writing.
bool cBufferedFile::OpenWrite(const char* path) {
    cASSERT(m_hFile == INVALID_HANDLE_VALUE);
    if (IsOpen()) Close();
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    m_hFile = file;
    m_bWriting = true;
    return true;
}

// Rebuilds the window around position: the block holding it is read and waited for, the following
// one is only started. Pass waitFirst as false only when no read is in flight, because EmptyWindow
// forgets a pending read that could still write into a buffer.
void cBufferedFile::SetPosition(uint32_t position, bool waitFirst) {
    // clang-format off
    cASSERT(!m_bWriting);
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (waitFirst) WaitForFill();
    EmptyWindow(position);
    m_bEmpty = false;
    FillBuffer(0);
    WaitForFill();
    FillBuffer(1);
}

void cBufferedFile::ReadFailed(const char* message) {
    cLogError("%s", message);
    cFileSystem::SetReadError();
}

// Starts reading one block at the offset already set in m_anBufferOffset. Any earlier read must
// have been collected, since m_overlapped is reused. The valid count stays 0 until data has
// arrived, so a failed block looks like the end of the file to Read.
void cBufferedFile::FillBuffer(int index) {
    // clang-format off
    cASSERT(!m_bWriting);
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    m_anValid[index] = 0;
    m_nFillBuffer = index;
    m_eFill = FILL_EMPTY;
    if (m_anBufferOffset[index] >= m_nFileSize) return;  // past the end: nothing to read or wait for
    m_overlapped.Offset = m_anBufferOffset[index];
    m_overlapped.OffsetHigh = 0;
    DWORD count = 0;
    if (!IsOverlappedMode()) {
        // The plain read finishes here, so m_eFill stays FILL_EMPTY and WaitForFill has nothing to
        // do.
        SetFilePointer(m_hFile, static_cast<LONG>(m_anBufferOffset[index]), nullptr, FILE_BEGIN);
        if (ReadFile(m_hFile, m_apBuffer[index], BUFFER_SIZE, &count, nullptr))
            m_anValid[index] = count;
        else
            ReadFailed("cBufferedFile::FillBuffer ReadFailure!");
        return;
    }
    ReadFile(m_hFile, m_apBuffer[index], BUFFER_SIZE, &count, &m_overlapped);
    DWORD hr = GetLastError();
    if (hr == ERROR_IO_PENDING || hr == S_OK) {
        // The byte count isn't known yet; WaitForFill stores it in m_anValid for the buffer named
        // by m_nFillBuffer.
        m_eFill = FILL_IN_FLIGHT;
        return;
    }
    // clang-format off
    cASSERT(hr == ERROR_IO_PENDING || hr == S_OK);
    // clang-format on
    ReadFailed("cBufferedFile::FillBuffer ReadFailure!");
}

void cBufferedFile::WaitForFill() {
    if (!IsOverlappedMode() || m_eFill != FILL_IN_FLIGHT) return;
    // clang-format off
    cASSERT(!m_bWriting);
    // clang-format on
    m_eFill = FILL_EMPTY;
    // This wait clears the event, so waiting twice for one read would hang. Setting m_eFill
    // beforehand makes a second call return at once.
    WaitForSingleObject(m_overlapped.hEvent, INFINITE);
    DWORD count = 0;
    // Hitting the end of the file is no failure: the block keeps the 0 valid bytes set by
    // FillBuffer.
    if (GetOverlappedResult(m_hFile, &m_overlapped, &count, FALSE)) {
        m_anValid[m_nFillBuffer] = count;
    } else if (GetLastError() != ERROR_HANDLE_EOF) {
        ReadFailed("cBufferedFile::WaitForFill ReadFailure!");
    }
}

// Makes the other block current and reuses the one left behind for the block after it: holding
// blocks 4 and 5, it moves to 5 and reads 6 into the buffer that held 4. Without readAhead that
// buffer stays empty, and m_bNoReadAhead tells Read and Seek not to move on to it.
void cBufferedFile::NextBuffer(bool readAhead) {
    // clang-format off
    cASSERT(!m_bWriting);
    // clang-format on
    WaitForFill();
    int left = m_nCurrent;
    m_nCurrent = 1 - m_nCurrent;
    m_nOffset = 0;
    m_anBufferOffset[left] = NextBlockOffset(m_anBufferOffset[m_nCurrent]);
    m_bNoReadAhead = !readAhead;
    if (readAhead) {
        FillBuffer(left);
    } else {
        m_anValid[left] = 0;
        m_eFill = FILL_EMPTY;
    }
}

void cBufferedFile::Seek(uint32_t position) {
    // clang-format off
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (m_bWriting) {
        SetFilePointer(m_hFile, static_cast<LONG>(position), nullptr, FILE_BEGIN);
        return;
    }
    // Where the read position already is: nothing moves (the next read crosses a used-up block).
    if (position == GetFilePos()) return;
    int other = 1 - m_nCurrent;
    // Subtracting the block's offset, rather than adding BUFFER_SIZE to it, avoids overflow near 4
    // GB.
    bool inCurrent =
        position >= m_anBufferOffset[m_nCurrent] && position - m_anBufferOffset[m_nCurrent] < BUFFER_SIZE;
    // Neither state has a read in flight, so the window can be dropped without waiting.
    if (m_bEmpty || (m_bNoReadAhead && !inCurrent)) {
        EmptyWindow(position);  // nothing is read until the next read says how much it needs
        return;
    }
    if (inCurrent) {
        m_nOffset = static_cast<int>(position - m_anBufferOffset[m_nCurrent]);
    } else if (position >= m_anBufferOffset[other] && position - m_anBufferOffset[other] < BUFFER_SIZE) {
        // The target lies in the block read ahead, so that data is kept and the block after it is
        // requested.
        NextBuffer();
        m_nOffset = static_cast<int>(position - m_anBufferOffset[m_nCurrent]);
    } else {
        // A fresh window, read when the next read says how much it needs: whole blocks go direct.
        WaitForFill();
        EmptyWindow(position);
    }
}

// Returns the bytes copied, which is less than n at the end of the file or after a failed read.
// Each pass reads whole blocks directly, rebuilds the window, or copies what the current block
// still holds.
uint32_t cBufferedFile::Read(void* pData, uint32_t n) {
    // clang-format off
    cASSERT(!m_bWriting);
    if (n == 0) return 0;
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (!IsOpen() || m_bWriting) return 0;
    uint8_t* destination = static_cast<uint8_t*>(pData);
    uint32_t done = 0;
    while (done < n) {
        uint32_t left = n - done;
        if (m_bEmpty) {
            // Whole blocks go straight to the caller; anything else fills the window first.
            if (m_nOffset == 0 && left >= BUFFER_SIZE && CanReadDirect(destination + done)) {
                // For 2.5 blocks, two are read directly and the remaining half goes through the
                // window on the next pass.
                uint32_t want = left - left % BUFFER_SIZE;
                uint32_t got = ReadDirect(destination + done, want);
                done += got;
                if (got < want) break;  // the end of the file, or a failed read
                continue;
            }
            SetPosition(GetFilePos(), false);
        }
        if (m_nOffset == static_cast<int>(BUFFER_SIZE)) {
            // The current block is used up (the move on waits for the read that needs it).
            if (m_bNoReadAhead) {
                // The other buffer holds nothing, so the window restarts at this block boundary.
                // With three blocks wanted at the end of a block, the first is copied from the
                // window and this leads to a direct read of the other two.
                EmptyWindow(GetFilePos());
                continue;
            }
            // When whole blocks follow the next one, they are read directly, not ahead.
            NextBuffer(!(left >= 2 * BUFFER_SIZE && CanReadDirect(destination + done + BUFFER_SIZE)));
        }
        uint32_t offset = static_cast<uint32_t>(m_nOffset);
        // The current block has already been waited for, so this count is final.
        uint32_t valid = m_anValid[m_nCurrent];
        if (offset >= valid) break;  // the end of the file, or a block that failed to read
        uint32_t chunk = left < valid - offset ? left : valid - offset;
        std::memcpy(destination + done, m_apBuffer[m_nCurrent] + offset, chunk);
        done += chunk;
        m_nOffset += static_cast<int>(chunk);
    }
    // clang-format off
    cASSERT(GetFilePos( ) <= m_nFileSize);
    // clang-format on
    return done;
}

bool cBufferedFile::CanReadDirect(const void* destination) {
    // Unbuffered reads need sector-aligned memory; plain reads take any.
    return !IsOverlappedMode() || reinterpret_cast<uintptr_t>(destination) % PLAT_SECTOR_SIZE == 0;
}

// Expects an empty window, a block-aligned position and a count in whole blocks. It waits for its
// own read, so the caller's memory is filled on return and no read stays in flight.
uint32_t cBufferedFile::ReadDirect(uint8_t* destination, uint32_t count) {
    uint32_t at = GetFilePos();
    if (at >= m_nFileSize) return 0;
    uint32_t left = m_nFileSize - at;
    // Rounds the rest of the file up to whole blocks: with 1.25 blocks left and 3 asked for, it
    // requests 2. The result never exceeds the original count, so it fits the caller's memory.
    if (count > left) count = left + (BUFFER_SIZE - left % BUFFER_SIZE) % BUFFER_SIZE;  // whole blocks
    DWORD got = 0;
    if (!IsOverlappedMode()) {
        SetFilePointer(m_hFile, static_cast<LONG>(at), nullptr, FILE_BEGIN);
        if (!ReadFile(m_hFile, destination, count, &got, nullptr)) {
            got = 0;
            ReadFailed("cBufferedFile::FillBuffer ReadFailure!");
        }
    } else {
        m_overlapped.Offset = at;
        m_overlapped.OffsetHigh = 0;
        ReadFile(m_hFile, destination, count, &got, &m_overlapped);
        DWORD hr = GetLastError();
        if (hr != ERROR_IO_PENDING && hr != S_OK) {
            got = 0;
            ReadFailed("cBufferedFile::FillBuffer ReadFailure!");
        } else {
            WaitForSingleObject(m_overlapped.hEvent, INFINITE);
            if (!GetOverlappedResult(m_hFile, &m_overlapped, &got, FALSE)) {
                if (GetLastError() != ERROR_HANDLE_EOF) ReadFailed("cBufferedFile::WaitForFill ReadFailure!");
                got = 0;
            }
        }
    }
    if (got > left) got = left;
    // Moves the read position past the data. At the end of the file this can land inside a block.
    EmptyWindow(at + got);
    return got;
}

// Sets the read position without reading: for two blocks plus 100 bytes, buffer 0 is assigned the
// third block and m_nOffset becomes 100. Any read in flight must be collected first.
void cBufferedFile::EmptyWindow(uint32_t position) {
    m_bEmpty = true;
    m_bNoReadAhead = false;
    m_eFill = FILL_EMPTY;
    m_nCurrent = 0;
    m_anBufferOffset[0] = position - position % BUFFER_SIZE;
    m_anBufferOffset[1] = NextBlockOffset(m_anBufferOffset[0]);
    m_nOffset = static_cast<int>(position - m_anBufferOffset[0]);
    m_anValid[0] = m_anValid[1] = 0;
}

uint32_t cBufferedFile::Write(const void* pData, uint32_t nBytes) {
    // clang-format off
    cASSERT(m_bWriting);
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (nBytes == 0 || !m_bWriting) return 0;
    DWORD nWroteBytes = 0;
    WriteFile(m_hFile, pData, nBytes, &nWroteBytes, nullptr);
    // A short write also shows in the return value, which is the count actually written.
    cASSERTMSG(nBytes == nWroteBytes, "cBufferedFile::Write failed!");
    return nWroteBytes;
}

// Can be called with nothing open, as the destructor may do, because each handle and buffer is
// checked before its release.
void cBufferedFile::Close() {
    if (m_bWriting) {
        CloseHandle(m_hFile);
        m_bWriting = false;
        m_hFile = INVALID_HANDLE_VALUE;
        return;
    }
    if (m_hFile != INVALID_HANDLE_VALUE) {
        // The system may still be writing into a buffer, so the read has to finish before
        // ReleaseBuffers frees the memory.
        if (IsOverlappedMode() && m_eFill == FILL_IN_FLIGHT) {
            DWORD count = 0;
            GetOverlappedResult(m_hFile, &m_overlapped, &count, TRUE);
        }
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    if (m_overlapped.hEvent) CloseHandle(m_overlapped.hEvent);
    m_overlapped.hEvent = nullptr;
    m_eFill = FILL_NONE;
    m_bEmpty = false;
    m_bNoReadAhead = false;
    m_nCurrent = 0;
    m_nOffset = 0;
    m_anBufferOffset[0] = m_anBufferOffset[1] = 0;
    m_anValid[0] = m_anValid[1] = 0;
    m_nFileSize = 0;
    ReleaseBuffers();
}
