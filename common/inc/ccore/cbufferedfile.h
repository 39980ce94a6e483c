#pragma once
// The platform file under the file system, opened either for reading or for writing. Reading is
// sequential in blocks of 32,768 bytes through two page-aligned buffers: the block holding the read
// position and a read-ahead of the next one. With overlapped reads (NT-family systems) the
// read-ahead arrives while the current block is consumed; otherwise the same blocks are read
// synchronously. A read that covers whole blocks from a block boundary reads them straight into the
// caller's memory (with overlapped reads, when that memory is sector-aligned, as unbuffered reads
// need); only its head and tail go through the buffers. Writing goes straight to the file. The class
// takes no lock: the file system serialises its use.

#include <cstdint>

#include "win32/winfileio.h"

class cBufferedFile {
public:
    static constexpr uint32_t BUFFER_SIZE = 32768;

    // Closed, with no buffers.
    cBufferedFile();
    // Closes a file still open.
    ~cBufferedFile();
    cBufferedFile(const cBufferedFile&) = delete;
    cBufferedFile& operator=(const cBufferedFile&) = delete;

    // Sets the read mode from the system's version: overlapped when the major version is above 4.
    // Start-up calls it; tests call it again after changing the version, with no file open.
    static void InitOverlappedMode();
    // True when reads are overlapped.
    static bool IsOverlappedMode();

    // Opens an existing file for reading and loads its first block; on failure logs
    // "cBufferedFile::Failed to open [path]" and, off the primary thread, sets the read-error state.
    bool OpenRead(const char* path);
    // Creates or truncates a file for writing; false without a message.
    bool OpenWrite(const char* path);
    // Copies up to n bytes from the read position and advances it; returns the bytes copied, fewer
    // at the end of the file or of a block that failed to read. A count of 0 returns 0 at once.
    uint32_t Read(void* pData, uint32_t n);
    // Moves the read position (free inside the current and read-ahead blocks; elsewhere the next read
    // fills a fresh window), or the write position.
    void Seek(uint32_t position);
    // The read position.
    uint32_t GetFilePos() const { return m_anBufferOffset[m_nCurrent] + static_cast<uint32_t>(m_nOffset); }
    // Size at open of a file open for reading.
    uint32_t GetFileSize() const { return m_nFileSize; }
    // Writes at the write position; returns the bytes written (0 for a count of 0).
    uint32_t Write(const void* pData, uint32_t nBytes);
    // True while a file is open.
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    // Closes the file, waiting for a read in flight, and releases the buffers.
    void Close();

private:
    enum eFill { FILL_NONE, FILL_EMPTY, FILL_IN_FLIGHT };

    void SetPosition(uint32_t position, bool waitFirst);
    void FillBuffer(int index);
    void WaitForFill();
    // Moves on to the other buffer; without readAhead the block after it is left unread.
    void NextBuffer(bool readAhead = true);
    void ReadFailed(const char* message);
    static bool CanReadDirect(const void* destination);
    // Reads count bytes (whole blocks) at the read position into the destination; the window is
    // then empty at the position after them. Returns the bytes of the file read.
    uint32_t ReadDirect(uint8_t* destination, uint32_t count);
    // No buffer holds data and no read is in flight; the next read or seek decides what to fill.
    void EmptyWindow(uint32_t position);
    bool AllocateBuffers();
    void ReleaseBuffers();

    bool m_bWriting;
    uint8_t* m_apBuffer[2];
    int m_nCurrent;
    int m_nOffset;
    uint32_t m_anBufferOffset[2];
    uint32_t m_nFileSize;
    HANDLE m_hFile;
    OVERLAPPED m_overlapped;
    // Bytes of each buffer that hold file data: short at the end, 0 for a block that failed.
    uint32_t m_anValid[2];
    // The fill that WaitForFill completes: its buffer and whether a read was started for it.
    int m_nFillBuffer;
    eFill m_eFill;
    // After a direct read: the buffers hold nothing, and the read position is only recorded.
    bool m_bEmpty;
    // The other buffer was left unread for a direct read of the blocks after the current one.
    bool m_bNoReadAhead;
};
