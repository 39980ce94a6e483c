#pragma once
// AddressSanitizer hooks for the core's allocators. In sanitizer builds the allocators
// poison free memory and their own bookkeeping, so that a stray access inside a pool is
// caught like one on the C heap; their own code reads that bookkeeping unchecked.

#if defined(__SANITIZE_ADDRESS__)
#define KG_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KG_ASAN 1
#endif
#endif

#if defined(KG_ASAN) && (defined(KG_SANITIZE) || defined(__SANITIZE_ADDRESS__))
#include <sanitizer/asan_interface.h>
#define cMEM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define cMEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define cMEM_NOSANITIZE __attribute__((no_sanitize_address))
#else
#define cMEM_POISON(p, n) ((void)(p), (void)(n))
#define cMEM_UNPOISON(p, n) ((void)(p), (void)(n))
#define cMEM_NOSANITIZE
#endif
