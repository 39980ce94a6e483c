#pragma once
// Opening, reading and writing files: plain calls at the file position, and overlapped reads that
// complete on a helper thread and signal their event. Paths may use '\' or '/'; a missing exact
// name is matched case-insensitively.

#include "win32/winfile.h"
#include "win32/winhandle.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_BEGIN 0u

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define ERROR_WRITE_FAULT 29u
#define ERROR_READ_FAULT 30u
#define ERROR_HANDLE_EOF 38u
#define ERROR_IO_INCOMPLETE 996u
#define ERROR_IO_PENDING 997u

// Sector size that reads of a file opened with FILE_FLAG_NO_BUFFERING keep to: offset, length and
// buffer address are multiples of it.
#define PLAT_SECTOR_SIZE 512u

struct OVERLAPPED {
    uintptr_t Internal;      // completion state; read only through GetOverlappedResult
    uintptr_t InternalHigh;  // bytes transferred
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

// Opens a regular file: GENERIC_READ with OPEN_EXISTING, or GENERIC_WRITE with CREATE_ALWAYS
// (made or truncated; refused with ERROR_ACCESS_DENIED when the file is read-only). Sharing 0 or
// FILE_SHARE_READ; flags 0, FILE_ATTRIBUTE_NORMAL, FILE_FLAG_OVERLAPPED, FILE_FLAG_NO_BUFFERING.
// INVALID_HANDLE_VALUE with the last error on failure; anything else is not supported.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Without an OVERLAPPED (files opened without FILE_FLAG_OVERLAPPED): reads at the file position and
// advances it; fewer bytes at the end. With one (files opened overlapped): resets hEvent and reads at
// Offset. When every byte is already in memory (the system's file cache) the read completes at once:
// TRUE, hEvent signalled. Otherwise it returns FALSE with ERROR_IO_PENDING and completes on a helper
// thread, which then signals hEvent. A read at or past the end completes with ERROR_HANDLE_EOF.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped);
// Writes at the file position and advances it; overlapped writes are not supported.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped);
// Moves the file position to distance from the start (FILE_BEGIN only; high part null or 0);
// the new position, or INVALID_SET_FILE_POINTER.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// The size's low 32 bits (the high ones into sizeHigh when given); INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// The outcome of an overlapped read: TRUE with the bytes, or FALSE with the error (ERROR_HANDLE_EOF
// for a read at the end, ERROR_IO_INCOMPLETE while it runs and wait is FALSE). With wait it blocks
// until the read has completed; it does not need the event, which an earlier wait may have taken.
BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL, with FILE_ATTRIBUTE_READONLY when the owner
// may not write; INVALID_FILE_ATTRIBUTES when the path names nothing.
DWORD GetFileAttributesA(LPCSTR path);
// The system's version: the low byte is the major version (6 unless a test set another).
DWORD GetVersion();

// Test hook: the value GetVersion returns from now on.
void PlatSetVersion(DWORD version);
// Test hook: the next ReadFile on any thread fails at once with ERROR_READ_FAULT.
void PlatFailNextRead();
// Test hook: the next overlapped read starts, and then completes with ERROR_READ_FAULT.
void PlatFailNextReadCompletion();
// Test hook: the next WriteFile on any thread writes nothing and fails with ERROR_WRITE_FAULT.
void PlatFailNextWrite();
// Test hook: every overlapped read completes no sooner than this many milliseconds after it started.
void PlatDelayReadCompletion(DWORD milliseconds);
// Test hook: every overlapped read completes on the helper thread (TRUE), or as data allows (FALSE).
void PlatSetOverlappedReadsPending(BOOL always);
// Test hook: number of ReadFile calls so far in the process, plain and overlapped.
DWORD PlatGetReadCount();
