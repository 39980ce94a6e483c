#include "ccore/cfilesystem.h"

#include <atomic>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cexittrace.h"
#include "ccore/cfilesystemfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cpackfile.h"
#include "ccore/cscopedlock.h"
#include "ccore/cstaticlock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cstrutil.h"
#include "win32/winfileio.h"

namespace {

constexpr const char* PACK_NAME = "data.pak";
// Larger directories are taken for damage rather than allocated.
constexpr uint64_t MAX_PACK_REGION = 0x10000000u;

// The file system's process-wide objects, each made at its first use: start-up makes the pool of
// files, the pack record and the file lock in this order; the "Pack File Pool" follows at the first
// pack read. Exit destroys them in the reverse order, so the pool goes first and takes the pack with
// it while the lock and the files are still there.
struct cFilePool {
    ~cFilePool() { cExitTraceNote("file pool"); }
    cFileSystemFile m_aFiles[cFileSystem::NUM_FILES];
};

cFileSystemFile* Files() {
    static cFilePool s_files;
    return s_files.m_aFiles;
}

struct cPackState {
    ~cPackState() { cExitTraceNote("file record"); }
    cPackFile m_pack;
};

cPackFile& Pack() {
    static cPackState s_state;
    return s_state.m_pack;
}

// After exit destroyed it, what remains (the record and the files) is used on the exiting thread only.
constinit std::atomic<bool> s_bFileLockGone{false};

cCriticalSection* FileLock() {
    static cStaticLock s_lock("file", &s_bFileLockGone);
    return cStaticLock::Get(s_lock, s_bFileLockGone);
}

cFixedString& DataRootPath() {
    static cFixedString s_root;
    return s_root;
}

constinit std::atomic<bool> s_bReadError{false};

void FreePackMemory(cMemPool& pool) {
    uint8_t* directory;
    void* index;
    Pack().Unlink(&directory, &index);
    cMemAllocator* allocator = pool.GetAllocator();
    if (index) allocator->Free(index);
    if (directory) allocator->Free(directory);
    if (allocator->GetAllocatedSize() > 0) allocator->Destroy();
}

void ClosePack() {
    if (cFileSystemFile* file = Pack().GetPackFile()) {
        cFileSystem::Close(file);
        Pack().SetPackFile(nullptr);
    }
}

struct cPackPool {
    // What the pool's end uses is made first, so that it outlives the pool.
    cPackPool() {
        Files();
        Pack();
        FileLock();
    }
    ~cPackPool() {
        FreePackMemory(m_pool);
        ClosePack();
    }
    cStaticMemPool m_pool{"Pack File Pool", 0, MAF_QUIET};  // its region is made per pack
};

cMemPool& PackPool() {
    static cPackPool s_pool;
    return s_pool.m_pool;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The part of path after the data root and its separator (the root compared without case, either
// separator matching either); null when the path does not lie under the data root.
const char* BelowDataRoot(const char* path) {
    const char* root = DataRootPath().c_str();
    size_t length = std::strlen(root);
    if (std::strlen(path) <= length) return nullptr;
    for (size_t i = 0; i < length; ++i) {
        bool same =
            IsPathSeparator(root[i]) ? IsPathSeparator(path[i]) : cToLower(root[i]) == cToLower(path[i]);
        if (!same) return nullptr;
    }
    if (length > 0 && IsPathSeparator(root[length - 1])) return path + length;
    return IsPathSeparator(path[length]) ? path + length + 1 : nullptr;
}

cFileSystemFile* FindFreeFile() {
    cFileSystemFile* files = Files();
    for (int i = 0; i < cFileSystem::NUM_FILES; ++i)
        if (!files[i].IsInUse()) return &files[i];
    return nullptr;
}

bool OpenInPack(cFileSystemFile* file, const char* path) {
    const cPackFile& pack = Pack();
    if (!pack.IsLoaded()) return false;
    const char* rest = BelowDataRoot(path);
    uint32_t block, size;
    if (!rest || !pack.Find(rest, &block, &size)) return false;
    file->m_nStart = block * pack.GetBlockSize();  // validated to lie inside data.pak
    file->m_nSize = size;
    file->m_nPosition = file->m_nStart;
    file->m_bInPack = true;
    return true;
}

bool OpenOnDisk(cFileSystemFile* file, const char* path) {
    if (cStrLength(path) >= cFixedString::cFIXEDSTRING_SIZE) {
        cLogError("cFileSystem::Open path longer than %d characters [%.64s...]",
                  cFixedString::cFIXEDSTRING_SIZE - 1, path);
        return false;
    }
    // Named as the host names it, in the log lines too; the stand-in takes either separator.
    cFixedString diskPath;
    cStrCopyN(diskPath.GetBuffer(), path, cFixedString::cFIXEDSTRING_SIZE);
    cStrReplaceChar(diskPath.GetBuffer(), '\\', '/');
    if (!file->m_file.OpenRead(diskPath.c_str())) return false;
    file->m_nStart = 0;
    file->m_nSize = file->m_file.GetFileSize();
    file->m_nPosition = 0;
    file->m_bInPack = false;
    return true;
}

void ClearEntry(cFileSystemFile* file) {
    file->m_nStart = 0;
    file->m_nSize = 0;
    file->m_nPosition = 0;
    file->m_bInPack = false;
}

// Gives up the pack: logged, and every file then comes from disk.
bool Damaged(const char* path, const char* reason) {
    cLogError("cFileSystem::Init damaged pack file [%s]: %s; reading every file from disk", path, reason);
    return true;
}

// Reads the header and the directory of the open data.pak, then links and indexes it. False only
// when its memory cannot be had; a damaged pack leaves nothing loaded.
bool LoadPack(cFileSystemFile* file, const char* path) {
    uint8_t bytes[cPackFile::HEADER_SIZE];
    uint32_t count = cFileSystem::Read(file, bytes, sizeof(bytes));
    cPackFile::cHeader header;
    const char* reason = nullptr;
    uint32_t packSize = cFileSystem::GetSize(file);
    if (!cPackFile::ParseHeader(bytes, count, packSize, &header, &reason)) return Damaged(path, reason);
    uint64_t region = uint64_t{header.m_nDirectorySize} + 256 + cPackFile::GetIndexBound(header);
    if (region > MAX_PACK_REGION) return Damaged(path, "the directory is too large");
    cMemAllocator* allocator = PackPool().GetAllocator();
    if (!allocator->CreateRegion(static_cast<uint32_t>(region), nullptr)) return false;
    auto* directory =
        static_cast<uint8_t*>(allocator->Alloc(header.m_nDirectorySize, 16, cSOURCE_FILE, __LINE__));
    if (!directory) return false;
    cFileSystem::Seek(file, header.m_nDirectoryBlock * header.m_nBlockSize);
    if (cFileSystem::Read(file, directory, header.m_nDirectorySize) != header.m_nDirectorySize) {
        allocator->Free(directory);
        return Damaged(path, "the directory cannot be read");
    }
    if (!Pack().Link(directory, header, packSize, &reason)) {
        allocator->Free(directory);
        return Damaged(path, reason);
    }
    if (void* index = allocator->Alloc(Pack().GetIndexSize(), 16, cSOURCE_FILE, __LINE__))
        Pack().BuildIndex(index);
    cLogInfo("Pack file [%s]: %d files in %d directories", path, Pack().GetFileCount(),
             Pack().GetDirectoryCount());
    return true;
}

}  // namespace

bool cFileSystem::Init() {
    Shutdown();
    cFixedString path;
    path.Format("%s/%s", DataRootPath().c_str(), PACK_NAME);
    cFileSystemFile* file = Open(path.c_str());
    if (!file) {  // no pack: every file from disk
        cLogWarning("No %s found beside the program at [%s]; reading files from [%s]", PACK_NAME,
                    path.c_str(), DataRootPath().c_str());
        return true;
    }
    bool ok = LoadPack(file, path.c_str());
    if (Pack().IsLoaded()) {
        Pack().SetPackFile(file);
    } else {
        Close(file);
        FreePackMemory(PackPool());
    }
    return ok;
}

void cFileSystem::Shutdown() {
    FreePackMemory(PackPool());
    ClosePack();
}

void cFileSystem::InitFiles() { Files(); }

void cFileSystem::InitRecord() { Pack(); }

void cFileSystem::InitLock() { FileLock(); }

cFileSystemFile* cFileSystem::Open(const char* path) {
    cScopedLock lock(FileLock());
    cFileSystemFile* file = FindFreeFile();
    if (!file || !path) return nullptr;
    if (OpenInPack(file, path) || OpenOnDisk(file, path)) return file;
    return nullptr;
}

cFileSystemFile* cFileSystem::Create(const char* path) {
    if (!path || IsReadOnly(path)) return nullptr;
    cScopedLock lock(FileLock());
    cFileSystemFile* file = FindFreeFile();
    if (!file || !file->m_file.OpenWrite(path)) return nullptr;
    ClearEntry(file);
    return file;
}

uint32_t cFileSystem::Read(cFileSystemFile* pFile, void* pData, uint32_t n) {
    cASSERT(pFile != NULL);
    cASSERT(pData != NULL);
    if (n == 0 || !pFile || !pData) return 0;
    cScopedLock lock(FileLock());
    uint32_t relative = pFile->m_nPosition - pFile->m_nStart;
    if (relative >= pFile->m_nSize) return 0;
    if (n > pFile->m_nSize - relative) n = pFile->m_nSize - relative;
    uint32_t count = 0;
    if (pFile->m_bInPack) {
        if (cFileSystemFile* pack = Pack().GetPackFile()) {
            Seek(pack, pFile->m_nPosition);
            count = Read(pack, pData, n);  // enters the file lock again
        }
    } else {
        pFile->m_file.Seek(pFile->m_nPosition);
        count = pFile->m_file.Read(pData, n);
    }
    pFile->m_nPosition += count;
    return count;
}

uint32_t cFileSystem::Write(cFileSystemFile* pFile, const void* pData, uint32_t n) {
    cASSERT(pFile != NULL);
    cASSERT(pData != NULL);
    if (n == 0 || !pFile || !pData || pFile->m_bInPack) return 0;
    cScopedLock lock(FileLock());
    pFile->m_file.Seek(pFile->m_nPosition);
    uint32_t count = pFile->m_file.Write(pData, n);
    pFile->m_nPosition += count;
    return count;
}

void cFileSystem::Seek(cFileSystemFile* pFile, uint32_t offset) {
    cASSERT(pFile != NULL);
    if (pFile) pFile->m_nPosition = pFile->m_nStart + offset;
}

uint32_t cFileSystem::GetPosition(cFileSystemFile* pFile) {
    cASSERT(pFile != NULL);
    return pFile ? pFile->m_nPosition - pFile->m_nStart : 0;
}

uint32_t cFileSystem::GetSize(cFileSystemFile* pFile) {
    cASSERT(pFile != NULL);
    return pFile ? pFile->m_nSize : 0;
}

void cFileSystem::Close(cFileSystemFile* pFile) {
    if (!pFile) return;
    cScopedLock lock(FileLock());
    if (!pFile->m_bInPack) pFile->m_file.Close();
    ClearEntry(pFile);
}

bool cFileSystem::Exists(const char* path) {
    if (!path) return false;
    {
        cScopedLock lock(FileLock());
        const cPackFile& pack = Pack();
        const char* rest = pack.IsLoaded() ? BelowDataRoot(path) : nullptr;
        uint32_t block = 0, size = 0;
        if (rest && pack.Find(rest, &block, &size)) return true;
    }
    return cCore::FileExists(path);
}

int cFileSystem::GetStatus() { return s_bReadError.load() ? STATUS_READ_ERROR : STATUS_READY; }

void cFileSystem::SetReadError() { s_bReadError.store(true); }

bool cFileSystem::HasReadError() { return s_bReadError.load(); }

const char* cFileSystem::GetDataRoot() { return DataRootPath().c_str(); }

void cFileSystem::SetDataRoot(const char* root) {
    // Copied, never formatted: a directory may hold '%'.
    cStrCopyN(DataRootPath().GetBuffer(), root, cFixedString::cFIXEDSTRING_SIZE);
}

bool cFileSystem::IsReadOnly(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void cFileSystem::Backup(void*) { cASSERTFALSE("cFileSystem::Backup not implemented on DTW"); }

void cFileSystem::NotifyState(bool) {}

void cFileSystem::NotifyDebugger() {}

void cFileSystem::NotifyObject(cObject*) {}

const cPackFile& cFileSystem::GetPackFile() { return Pack(); }

bool cCore::FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
