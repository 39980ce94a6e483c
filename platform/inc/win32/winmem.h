#pragma once
// Virtual memory and the C library's aligned heap.

#include "win32/wintypes.h"

using SIZE_T = size_t;

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_RELEASE 0x00008000u
#define MEM_TOP_DOWN 0x00100000u
#define PAGE_READWRITE 0x04u

// Reserves and commits fresh zeroed pages of at least size bytes; page-aligned, or NULL with the
// last error set. Supported: address NULL, MEM_COMMIT (with MEM_RESERVE and the placement hint
// MEM_TOP_DOWN), PAGE_READWRITE; anything else fails loudly.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// Releases a whole VirtualAlloc region: only (region start, 0, MEM_RELEASE) is supported.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);

// Heap memory aligned to a power-of-two alignment; NULL for a bad alignment or when out of memory.
void* _aligned_malloc(size_t size, size_t alignment);
// Frees _aligned_malloc memory; NULL is ignored.
void _aligned_free(void* memory);

// Test hook: the next VirtualAlloc fails with ERROR_NOT_ENOUGH_MEMORY.
void PlatFailNextVirtualAlloc();
// Test hook: after count more VirtualAlloc calls succeed (on any thread), the next one fails.
void PlatFailVirtualAllocAfter(DWORD count);
