#pragma once
// Pages beneath every pool region.

#include <cstdint>

// Fresh committed pages of size bytes; null for size 0. A failure asserts "pMem" and gives null.
void* cMemPageAlloc(uint32_t size, uint32_t flags);
// Releases pages that cMemPageAlloc gave; null is ignored.
void cMemPageFree(void* p, uint32_t flags);
