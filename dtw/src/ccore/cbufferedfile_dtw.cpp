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
      m_eFill(FILL_NONE) {}

cBufferedFile::~cBufferedFile() { Close(); }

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
    DWORD flags = overlapped ? FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING : 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cLogInfo("cBufferedFile::Failed to open [%s]", path ? path : "");
        if (!cThread::InPrimary()) cFileSystem::SetReadError();
        return false;
    }
    m_hFile = file;
    std::memset(&m_overlapped, 0, sizeof(m_overlapped));
    if (overlapped) m_overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!AllocateBuffers() || (overlapped && !m_overlapped.hEvent)) {
        cLogError("cBufferedFile::OpenRead no memory for the buffers of [%s]", path);
        Close();
        return false;
    }
    m_nFileSize = ::GetFileSize(m_hFile, nullptr);
    cASSERT(m_nFileSize != INVALID_FILE_SIZE);
    SetPosition(0, false);
    return true;
}

bool cBufferedFile::OpenWrite(const char* path) {
    cASSERT(m_hFile == INVALID_HANDLE_VALUE);
    if (IsOpen()) Close();
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    m_hFile = file;
    m_bWriting = true;
    return true;
}

void cBufferedFile::SetPosition(uint32_t position, bool waitFirst) {
    // clang-format off
    cASSERT(!m_bWriting);
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (waitFirst) WaitForFill();
    m_nCurrent = 0;
    m_anBufferOffset[0] = position - position % BUFFER_SIZE;
    m_anBufferOffset[1] = NextBlockOffset(m_anBufferOffset[0]);
    m_nOffset = static_cast<int>(position - m_anBufferOffset[0]);
    FillBuffer(0);
    WaitForFill();
    FillBuffer(1);
}

void cBufferedFile::ReadFailed(const char* message) {
    cLogError("%s", message);
    cFileSystem::SetReadError();
}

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
    WaitForSingleObject(m_overlapped.hEvent, INFINITE);
    DWORD count = 0;
    if (GetOverlappedResult(m_hFile, &m_overlapped, &count, FALSE)) {
        m_anValid[m_nFillBuffer] = count;
    } else if (GetLastError() != ERROR_HANDLE_EOF) {
        ReadFailed("cBufferedFile::WaitForFill ReadFailure!");
    }
}

void cBufferedFile::NextBuffer() {
    // clang-format off
    cASSERT(!m_bWriting);
    // clang-format on
    WaitForFill();
    int left = m_nCurrent;
    m_nCurrent = 1 - m_nCurrent;
    m_nOffset = 0;
    m_anBufferOffset[left] = NextBlockOffset(m_anBufferOffset[m_nCurrent]);
    FillBuffer(left);
}

void cBufferedFile::Seek(uint32_t position) {
    // clang-format off
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (m_bWriting) {
        SetFilePointer(m_hFile, static_cast<LONG>(position), nullptr, FILE_BEGIN);
        return;
    }
    int other = 1 - m_nCurrent;
    if (position >= m_anBufferOffset[m_nCurrent] && position - m_anBufferOffset[m_nCurrent] < BUFFER_SIZE) {
        m_nOffset = static_cast<int>(position - m_anBufferOffset[m_nCurrent]);
    } else if (position >= m_anBufferOffset[other] && position - m_anBufferOffset[other] < BUFFER_SIZE) {
        NextBuffer();
        m_nOffset = static_cast<int>(position - m_anBufferOffset[m_nCurrent]);
    } else {
        SetPosition(position, true);
    }
}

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
        uint32_t offset = static_cast<uint32_t>(m_nOffset);
        uint32_t valid = m_anValid[m_nCurrent];
        if (offset >= valid) break;  // the end of the file, or a block that failed to read
        uint32_t chunk = n - done < valid - offset ? n - done : valid - offset;
        std::memcpy(destination + done, m_apBuffer[m_nCurrent] + offset, chunk);
        done += chunk;
        m_nOffset += static_cast<int>(chunk);
        if (m_nOffset == static_cast<int>(BUFFER_SIZE)) NextBuffer();
    }
    // clang-format off
    cASSERT(GetFilePos( ) <= m_nFileSize);
    // clang-format on
    return done;
}

uint32_t cBufferedFile::Write(const void* pData, uint32_t nBytes) {
    // clang-format off
    cASSERT(m_bWriting);
    cASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // clang-format on
    if (nBytes == 0 || !m_bWriting) return 0;
    DWORD nWroteBytes = 0;
    WriteFile(m_hFile, pData, nBytes, &nWroteBytes, nullptr);
    cASSERTMSG(nBytes == nWroteBytes, "cBufferedFile::Write failed!");
    return nWroteBytes;
}

void cBufferedFile::Close() {
    if (m_bWriting) {
        CloseHandle(m_hFile);
        m_bWriting = false;
        m_hFile = INVALID_HANDLE_VALUE;
        return;
    }
    if (m_hFile != INVALID_HANDLE_VALUE) {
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
    m_nCurrent = 0;
    m_nOffset = 0;
    m_anBufferOffset[0] = m_anBufferOffset[1] = 0;
    m_anValid[0] = m_anValid[1] = 0;
    m_nFileSize = 0;
    ReleaseBuffers();
}
