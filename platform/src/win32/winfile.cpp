/*
 * Implements Windows calls for directory searches, deleting and moving files, the current
 * directory and free disk space on top of POSIX calls. Paths given by the caller pass through
 * PlatHostPath first, and failures are reported through SetLastError, except in _mkdir and _rmdir,
 * which leave errno set. A search is a snapshot: FindFirstFileA reads, filters and sorts the
 * directory, FindNextFileA steps through the stored entries and FindClose frees them. The set of
 * live searches, guarded by one mutex, decides whether a handle is valid.
 */
#include "win32/winfile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "win32/winerror.h"
#include "winpath.h"

namespace {

struct FindEntry {
    std::string name;
    WIN32_FIND_DATAA data;
};

struct FindSearch {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Guards s_searches and the position inside each search. A handle is looked up in the set before
// it is dereferenced, so an unknown pointer gives ERROR_INVALID_HANDLE.
std::mutex s_searchMutex;
std::set<FindSearch*> s_searches;

// Folds ASCII letters only, whatever the locale; other bytes compare exactly.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive wildcard match; a trailing ".*" also matches a name without a dot.
bool Matches(const char* p, const char* n) {
    if (*p == 0) return *n == 0;
    // The star tries each length from zero up and recurses on the rest of the pattern: for "*.txt"
    // and "a.txt", ".txt" fails against "a.txt" and then matches ".txt".
    if (*p == '*') {
        for (;; ++n) {
            if (Matches(p + 1, n)) return true;
            if (*n == 0) return false;
        }
    }
    // "*.*" finds "readme" here: the star takes the whole name and the leftover ".*" is accepted
    // at its end.
    if (*n == 0) return std::strcmp(p, ".*") == 0;
    return (*p == '?' || Fold(*p) == Fold(*n)) && Matches(p + 1, n + 1);
}

FILETIME ToFileTime(const timespec& ts) {
    // 100-nanosecond intervals since 1601.
    constexpr uint64_t SECONDS_1601_TO_1970 = 11644473600ull;
    // Times before 1970 come out right as well: a tv_sec of -1 wraps as unsigned, and the sum is
    // 11644473599.
    uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + SECONDS_1601_TO_1970) * 10000000ull +
                 static_cast<uint64_t>(ts.tv_nsec) / 100;
    return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

bool Describe(const std::string& hostPath, const std::string& name, WIN32_FIND_DATAA* data) {
    struct stat st;
    // lstat describes a link itself, so a broken link is still listed. The name must leave room
    // for its terminator in MAX_PATH characters, or the entry is skipped.
    if (lstat(hostPath.c_str(), &st) != 0 || name.size() >= MAX_PATH) return false;
    std::memset(data, 0, sizeof(*data));
    DWORD attributes = 0;
    if (S_ISLNK(st.st_mode))
        attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    else if (S_ISDIR(st.st_mode))
        attributes = FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    // A file of 5 GiB (0x140000000 bytes) gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Fills the search with the entries of hostDir that match; false when the directory cannot be read.
bool Collect(const std::string& hostDir, const std::string& pattern, FindSearch* search) {
    DIR* d = opendir(hostDir.empty() ? "." : hostDir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        FindEntry entry{e->d_name, {}};
        // The name is matched first, so entries that don't match cost no lstat. "." and ".." get
        // no special treatment: "*" finds them too.
        if (Matches(pattern.c_str(), e->d_name) &&
            Describe(Join(hostDir, entry.name), entry.name, &entry.data))
            search->entries.push_back(entry);
    }
    closedir(d);
    // readdir promises no order. Sorting by bytes makes the result repeatable, with "B" before
    // "a".
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text(pattern);
    size_t cut = text.find_last_of("\\/");
    // "data\*.txt" splits into "data" and "*.txt". For a separator at index 0 that one character
    // is kept, since an empty dir would mean the current directory.
    std::string dir = cut == std::string::npos ? "" : text.substr(0, cut == 0 ? 1 : cut);
    std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
    std::string hostDir = PlatHostPath(dir.c_str());
    FindSearch* search = new FindSearch;
    // An empty result counts as failure, so a registered search has at least one entry and
    // entries[0] exists.
    if (!Collect(hostDir, last, search) || search->entries.empty()) {
        SetLastError(access(hostDir.empty() ? "." : hostDir.c_str(), F_OK) == 0 ? ERROR_FILE_NOT_FOUND
                                                                                : ERROR_PATH_NOT_FOUND);
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[0].data;
    search->next = 1;
    // Taken only now, so that reading a directory doesn't hold up other searches.
    std::lock_guard<std::mutex> lock(s_searchMutex);
    s_searches.insert(search);
    return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    std::lock_guard<std::mutex> lock(s_searchMutex);
    auto it = s_searches.find(static_cast<FindSearch*>(handle));
    if (it == s_searches.end() || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FindSearch* search = *it;
    // Reaching the end leaves the search registered; its memory is held until FindClose.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++].data;
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    std::lock_guard<std::mutex> lock(s_searchMutex);
    auto it = s_searches.find(static_cast<FindSearch*>(handle));
    if (it == s_searches.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete *it;
    s_searches.erase(it);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string host = PlatHostPath(path);
    struct stat st;
    // With lstat, a link to a directory is not refused here, and unlink then removes just the
    // link.
    if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(host.c_str()) != 0) {
        SetLastError(PlatErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (chdir(PlatHostPath(path).c_str()) != 0) {
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : PlatErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::vector<char> host(4096);
    while (!getcwd(host.data(), host.size())) {
        // The buffer doubles from 4096 bytes while getcwd reports ERANGE; the last size tried is 2
        // MiB.
        if (errno != ERANGE || host.size() > (1u << 20)) {
            SetLastError(PlatErrorFromErrno(errno));
            return 0;
        }
        host.resize(host.size() * 2);
    }
    const size_t length = std::strlen(host.data());
    // Two meanings of the result: for "/tmp", a size of 5 copies the text and returns 4, while a
    // size of 4 copies nothing and returns 5, the size needed with the terminator.
    if (!buffer || length + 1 > size) return DWORD(length + 1);
    std::memcpy(buffer, host.data(), length + 1);
    return DWORD(length);
}

int _mkdir(const char* path) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return mkdir(PlatHostPath(path).c_str(), 0777) == 0 ? 0 : -1;
}

int _rmdir(const char* path) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return rmdir(PlatHostPath(path).c_str()) == 0 ? 0 : -1;
}

namespace {
std::atomic<ULONGLONG> s_nDiskFreeSpace{PLAT_DISK_FREE_SPACE_REAL};

void Put(ULARGE_INTEGER* out, ULONGLONG value) {
    if (out) out->QuadPart = value;
}
}  // namespace

void PlatSetDiskFreeSpace(ULONGLONG bytes) { s_nDiskFreeSpace = bytes; }

BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
    struct statvfs st;
    if (statvfs(PlatHostPath(directory ? directory : ".").c_str(), &st) != 0) {
        SetLastError(PlatErrorFromErrno(errno));
        return FALSE;
    }
    // Read once, so that the three results agree even if the setting changes meanwhile. statvfs
    // has already run, so a bad path fails with the override too.
    ULONGLONG hooked = s_nDiskFreeSpace;
    if (hooked != PLAT_DISK_FREE_SPACE_REAL) {
        Put(freeToCaller, hooked);
        Put(totalBytes, hooked);
        Put(totalFreeBytes, hooked);
        return TRUE;
    }
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0. With 4096-byte
    // units, 1000 available blocks give 4096000 bytes.
    ULONGLONG unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    Put(freeToCaller, unit * st.f_bavail);
    Put(totalBytes, unit * st.f_blocks);
    Put(totalFreeBytes, unit * st.f_bfree);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
    if (flags & ~MOVEFILE_REPLACE_EXISTING) {
        PlatUnsupported("MoveFileExA", "flags other than MOVEFILE_REPLACE_EXISTING");
        return FALSE;
    }
    if (!existing || !newName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = PlatHostPath(existing);
    std::string to = PlatHostPath(newName);
    struct stat st;
    // rename replaces an existing target silently, so without the replace flag the target is
    // looked for first. lstat makes a broken link count as existing.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(to.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(PlatErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
