/*
 * Reads and writes files framed by a magic number, the target platform and a closing magic. Writes
 * gather in a memory window that is flushed when the next write does not fit; reads go straight to
 * cFileSystem, bounded by the file and the innermost block. Failed reads do not stop the caller
 * but fill its buffer with zeros. A file is started with Create or Open and must end with Close,
 * which writes the closing magic and flushes the window.
 */
#include "ccore/cfile.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cbits.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"

bool cFile::Create(const char* path) {
    cASSERTEXPR(!IsOpen(), "!IsOpen( )", nullptr);
    if (IsOpen()) return false;
    cStrCopyN(m_path.GetBuffer(), path, cFixedString::cFIXEDSTRING_SIZE);
    cCore::CreateDirectories(m_path.c_str());
    m_pFile = cFileSystem::Create(m_path.c_str());
    if (!m_pFile) {
        cLogWarning("Unable to create file: [%s]", m_path.c_str());
        return false;
    }
    m_bReading = m_bStripped = m_bDamaged = false;
    m_nFailedDepth = 0;
    m_nBlockLimit = 0;
    m_nBlockDepth = 0;
    // Without the window every write goes to the file at once.
    m_pWindow = static_cast<uint8_t*>(cMemNew(WRITE_WINDOW));
    m_nWindowStart = m_nWindowLength = m_nWritePos = 0;
    const uint32_t header[2] = {MAGICNUMBER_FILE, static_cast<uint32_t>(GetTargetPlatform())};
    Write(header, sizeof(header));
    return true;
}

bool cFile::Open(const char* path) {
    cASSERTEXPR(!IsOpen(), "!IsOpen( )", nullptr);
    if (IsOpen()) return false;
    cStrCopyN(m_path.GetBuffer(), path, cFixedString::cFIXEDSTRING_SIZE);
    m_pFile = cFileSystem::Open(m_path.c_str());
    if (!m_pFile) return false;
    m_bReading = true;
    m_bDamaged = false;
    m_nFailedDepth = 0;
    m_nBlockLimit = cFileSystem::GetSize(m_pFile);
    m_nBlockDepth = 0;
    // Preset so that a short file fails.
    uint32_t header[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    if (cFileSystem::Read(m_pFile, header, sizeof(header)) != sizeof(header)) header[0] = 0xFFFFFFFF;
    bool known = header[0] == MAGICNUMBER_FILE || header[0] == MAGICNUMBER_FILE_ALTERNATE;
    // A file made for another platform is refused like a foreign one. Forget then leaves the
    // object ready for another Open.
    if (!known || header[1] != static_cast<uint32_t>(GetTargetPlatform())) {
        cFileSystem::Close(m_pFile);
        Forget();
        return false;
    }
    m_bStripped = header[0] == MAGICNUMBER_FILE_ALTERNATE;
    return true;
}

void cFile::Close([[maybe_unused]] bool checkEnd) {
    if (!m_pFile) return;
    if (!m_bReading) {
        cASSERTEXPR(cAlign4(GetCurrentPos()) == GetCurrentPos(),
                    "cAlign4( GetCurrentPos( ) ) == GetCurrentPos( )", nullptr);
        Seek(cAlign4(GetCurrentPos()));
        const uint32_t magic = MAGICNUMBER_END_FILE;
        Write(&magic, sizeof(magic));
        // The window must go out before the handle closes, since Forget frees it without writing.
        Flush();
    } else if (checkEnd && !IsDamaged()) {
#if !defined(KG_FINAL)
        uint32_t nMagicNum = 0xFFFFFFFF;
        Read(&nMagicNum, sizeof(nMagicNum));
        cASSERT(nMagicNum == MAGICNUMBER_END_FILE);
#endif
    }
    cFileSystem::Close(m_pFile);
    Forget();
}

void cFile::Forget() {
    cMemFree(m_pWindow);
    m_pWindow = nullptr;
    m_nWindowStart = m_nWindowLength = m_nWritePos = 0;
    m_pFile = nullptr;
    m_bReading = m_bStripped = m_bDamaged = false;
    m_nFailedDepth = 0;
    m_nBlockLimit = 0;
    m_nBlockDepth = 0;
}

uint32_t cFile::GetCurrentPos() const {
    if (!m_pFile) return 0;
    // While writing, the handle's own position lags behind the window, so m_nWritePos is the true
    // one.
    return m_bReading ? cFileSystem::GetPosition(m_pFile) : m_nWritePos;
}

void cFile::Seek(uint32_t offset) {
    if (!m_pFile) return;
    if (m_bReading)
        cFileSystem::Seek(m_pFile, offset);
    else
        m_nWritePos = offset;  // the next write decides whether the window can stay
}

uint32_t cFile::GetSize() const { return m_pFile && m_bReading ? cFileSystem::GetSize(m_pFile) : 0; }

uint32_t cFile::Read(void* data, uint32_t n) {
    if (n == 0) return 0;
    uint32_t got = 0;
    if (m_pFile && m_bReading && !m_nFailedDepth) {
        // Never past the file's end (a pack entry would read the data of the next file), nor past
        // the innermost block's end: a field the block lacks reads as zero, not as the next block.
        uint32_t pos = GetCurrentPos(), size = GetSize();
        // Outside a block, m_nBlockLimit does not apply.
        if (m_nBlockDepth > 0 && m_nBlockLimit < size) size = m_nBlockLimit;
        uint32_t have = pos < size ? size - pos : 0;
        uint32_t ask = n < have ? n : have;
        if (ask) got = static_cast<uint32_t>(cFileSystem::Read(m_pFile, data, ask));
        if (got > ask) got = ask;
        if (got < n) {
            std::memset(static_cast<uint8_t*>(data) + got, 0, n - got);
            // The position advances as if the full amount had been there. Asking for 10 bytes at
            // 96 in a block ending at 100 reads 4, zeroes 6, returns 4 and leaves the position at
            // 106.
            Seek(n > UINT32_MAX - pos ? UINT32_MAX : pos + n);
        }
    } else {
        std::memset(data, 0, n);
    }
    return got;
}

uint32_t cFile::Write(const void* data, uint32_t n) {
    if (n == 0 || !m_pFile || m_bReading) return 0;
    uint64_t at = m_nWritePos, start = m_nWindowStart;
    // A write may start anywhere in the filled part, so seeking back patches bytes in place. A
    // start beyond the filled part would leave a gap of stale bytes and forces a flush instead.
    // The sums are 64-bit so they cannot wrap.
    bool fits = m_pWindow && at >= start && at <= start + m_nWindowLength && at + n <= start + WRITE_WINDOW;
    if (!fits) {
        Flush();
        // Data larger than the window goes directly to the file, after the flush has kept the
        // order.
        if (!m_pWindow || n > WRITE_WINDOW) {
            cFileSystem::Seek(m_pFile, m_nWritePos);
            uint32_t written = cFileSystem::Write(m_pFile, data, n);
            m_nWritePos += written;
            return written;
        }
        m_nWindowStart = m_nWritePos;
    }
    uint32_t offset = m_nWritePos - m_nWindowStart;
    std::memcpy(m_pWindow + offset, data, n);
    // Patching earlier bytes must not shorten the filled part.
    if (offset + n > m_nWindowLength) m_nWindowLength = offset + n;
    m_nWritePos += n;
    return n;
}

void cFile::Flush() {
    if (!m_nWindowLength) return;
    cFileSystem::Seek(m_pFile, m_nWindowStart);
    cFileSystem::Write(m_pFile, m_pWindow, m_nWindowLength);
    m_nWindowLength = 0;
}

// While reading, moving to the end leaves nothing to read, so later fields come back as zeros.
void cFile::SetDamaged() {
    m_bDamaged = true;
    Seek(GetSize());
}

void cFile::FailBlock() {
    // Outside a block the whole file counts as damaged; inside one, the failure is limited to that
    // depth and the position jumps to the block's end.
    if (m_nBlockDepth == 0) {
        SetDamaged();
        return;
    }
    // Inside an already failed block reads give zeros: the outer failure stands.
    if (m_bDamaged || m_nFailedDepth) return;
    m_nFailedDepth = m_nBlockDepth;
    Seek(m_nBlockLimit);
}
