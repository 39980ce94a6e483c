/*
 * Takes zero-filled read-write pages straight from the system and releases each block whole, so
 * freeing needs only its base address.
 */
#include "ccore/cmempage.h"

#include "ccore/cassert.h"
#include "win32/windows.h"

void* cMemPageAlloc(uint32_t size, uint32_t) {
    if (size == 0) return nullptr;
    void* pMem = VirtualAlloc(NULL, size, MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE);
    cASSERT(pMem);
    return pMem;
}

void cMemPageFree(void* p, uint32_t) {
    if (p) VirtualFree(p, 0, MEM_RELEASE);
}
