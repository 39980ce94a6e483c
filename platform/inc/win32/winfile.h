#pragma once
// Directory search, file deletion, the working directory, and the C runtime's directory calls.
// Paths may use '\' or '/'; a missing exact name is matched case-insensitively.

#include "win32/wintypes.h"

#define MAX_PATH 260

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

#define ERROR_DIRECTORY 267u

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH];
};

// Starts a search of one directory; the last component may hold '*' and '?' ("*.*" matches every
// name). Entries come sorted by name, "." and ".." included. A symbolic link is reported as itself,
// with FILE_ATTRIBUTE_REPARSE_POINT and never FILE_ATTRIBUTE_DIRECTORY, so it is not followed.
// INVALID_HANDLE_VALUE when nothing matches or the directory cannot be read.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
// Ends a search; FALSE for a handle that is not an open search.
BOOL FindClose(HANDLE search);
// Deletes a file or a symbolic link (never what it points to); FALSE for a directory.
BOOL DeleteFileA(LPCSTR path);
// Makes the directory the process's working directory.
BOOL SetCurrentDirectoryA(LPCSTR path);
// The process's working directory into buffer (size counts the terminating zero): its length; the
// size it needs, terminator included, when it does not fit; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};

#define MOVEFILE_REPLACE_EXISTING 0x00000001u

// The bytes free to the caller, the volume's size and its free bytes, for the volume holding the
// directory (statvfs); any out pointer may be null. FALSE with the last error when the directory is
// missing.
BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);
// Renames a file; an existing target is replaced only with MOVEFILE_REPLACE_EXISTING (atomically, as
// rename(2) does). Other flags are not supported.
BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);

// Test hook: GetDiskFreeSpaceExA answers these bytes for every existing directory (all three
// values); PLAT_DISK_FREE_SPACE_REAL asks the system again.
constexpr ULONGLONG PLAT_DISK_FREE_SPACE_REAL = ~0ull;
void PlatSetDiskFreeSpace(ULONGLONG bytes);

// The C runtime's directory calls: 0 on success, -1 with errno set.
int _mkdir(const char* path);
// Removes an empty directory.
int _rmdir(const char* path);
