#include "ccore/cstrutil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ccore/cassert.h"

namespace {

// Unit conversions between the widths: widening sign-extends, narrowing keeps the low byte.
inline char Convert(char c, char) { return c; }
inline char16_t Convert(char16_t c, char16_t) { return c; }
inline char16_t Convert(char c, char16_t) { return static_cast<char16_t>(static_cast<signed char>(c)); }
inline char Convert(char16_t c, char) { return static_cast<char>(c & 0xFF); }

// Compared value of a unit: bytes as 0..255, wide units as 0..65535.
inline unsigned Unit(char c) { return static_cast<unsigned char>(c); }
inline unsigned Unit(char16_t c) { return c; }
inline unsigned Fold(unsigned u) { return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u; }

template <typename C>
int Length(const C* s) {
    if (!s) return 0;
    const C* p = s;
    while (*p) ++p;
    return static_cast<int>(p - s);
}

// Length of a text inside a buffer of nMaxSize characters, never reading past it.
template <typename C>
int BoundedLength(const C* s, int nMaxSize) {
    int n = 0;
    while (n < nMaxSize && s[n]) ++n;
    return n;
}

// cASSERTMSG rather than cASSERT: cASSERT would expand NULL before taking the expression text.
template <typename D, typename S>
D* CopyN(D* sDest, const S* sSrc, int nMaxSize) {
    cASSERTMSG(sDest != NULL && nMaxSize > 0, nullptr);
    if (sDest == nullptr || nMaxSize <= 0) return sDest;
    int k = sSrc ? nMaxSize : 0;
    D* p = sDest;
    for (; k > 1 && *sSrc; --k) *p++ = Convert(*sSrc++, D());
    *p = 0;
    return p;
}

template <typename D, typename S>
void Copy(D* sDest, const S* sSrc) {
    cASSERTMSG(sDest != NULL, nullptr);
    if (sDest == nullptr) return;
    if (sSrc)
        while (*sSrc) *sDest++ = Convert(*sSrc++, D());
    *sDest = 0;
}

template <typename C>
void Cat(C* sDest, const C* sSrc) {
    cASSERTMSG(sDest != NULL, nullptr);
    if (sDest == nullptr || sSrc == nullptr) return;
    sDest += Length(sDest);
    while (*sSrc) *sDest++ = *sSrc++;
    *sDest = 0;
}

template <typename C>
C* CatN(C* sDest, const C* sSrc, int nMaxSize) {
    cASSERTMSG(sDest != NULL && nMaxSize > 0, nullptr);
    if (sDest == nullptr || nMaxSize <= 0) return sDest;
    int nLength = BoundedLength(sDest, nMaxSize);
    if (nLength == nMaxSize) {  // unterminated: cut to fit
        sDest[nMaxSize - 1] = 0;
        return sDest + nMaxSize - 1;
    }
    if (sSrc == nullptr) return sDest + nLength;
    return CopyN(sDest + nLength, sSrc, nMaxSize - nLength);
}

#if defined(__x86_64__)
constexpr uintptr_t PAGE_SIZE = 4096;

// True when n bytes from p stay inside p's page: such a load cannot fault even past the text's end.
inline bool InPage(const char* p, uintptr_t n) {
    return (reinterpret_cast<uintptr_t>(p) & (PAGE_SIZE - 1)) <= PAGE_SIZE - n;
}

// The byte loop's answer for one pair, folded or not.
inline int PairResult(unsigned ua, unsigned ub, bool bNoCase) {
    if (bNoCase) return static_cast<int>(ua) - static_cast<int>(ub);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

// The first stop (a pair that differs after folding, or a's end) in a block whose folded bytes were
// stored; -1 for none. Blocks reach past the terminator (within the page): those bytes are never
// used, so the sanitizer does not check the loads of the block compares below.
inline int FirstStop(unsigned stop, const unsigned char* fa, const unsigned char* fb, bool bNoCase) {
    int i = __builtin_ctz(stop);
    return PairResult(fa[i], fb[i], bNoCase);
}

// One pair at a time, near a page's end; false while the texts go on equal.
inline bool ComparePair(const char*& a, const char*& b, bool bNoCase, int* result) {
    unsigned ua = Unit(*a++), ub = Unit(*b++);
    if (bNoCase) ua = Fold(ua), ub = Fold(ub);
    *result = PairResult(ua, ub, bNoCase);
    return ua != ub || ua == 0;
}

// The fold's three byte constants, 32 of each. Built in registers (a move and a broadcast each,
// which the compiler prefers for a repeated byte) they would take a tenth of a short compare.
struct alignas(32) cFoldConstants {
    unsigned char shift[32], limit[32], lower[32];
};
constexpr cFoldConstants MakeFoldConstants() {
    cFoldConstants k{};
    for (int i = 0; i < 32; ++i) {
        k.shift[i] = static_cast<unsigned char>(128 - 'A');
        k.limit[i] = static_cast<unsigned char>(26 - 128);
        k.lower[i] = static_cast<unsigned char>('a' - 'A');
    }
    return k;
}
constexpr cFoldConstants s_fold = MakeFoldConstants();

// The constants' address, hidden from the compiler so that it reads them instead of rebuilding them.
inline const cFoldConstants* FoldConstants() {
    const cFoldConstants* k = &s_fold;
    asm("" : "+r"(k));
    return k;
}

// A-Z to a-z in each byte: v - 'A' + 128 as a signed byte is below -102 exactly for the 26 letters
// (bytes 0x80..0xFF included, which stay as they are).
__attribute__((target("avx2"))) inline __m256i Fold32(__m256i v, const cFoldConstants* k) {
    __m256i shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(k->shift));
    __m256i limit = _mm256_load_si256(reinterpret_cast<const __m256i*>(k->limit));
    __m256i lower = _mm256_load_si256(reinterpret_cast<const __m256i*>(k->lower));
    return _mm256_add_epi8(v, _mm256_and_si256(_mm256_cmpgt_epi8(limit, _mm256_add_epi8(v, shift)), lower));
}
__attribute__((target("avx2"))) inline __m256i Fold32(__m256i v) { return Fold32(v, FoldConstants()); }

inline __m128i Fold16(__m128i v) {
    __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(128 - 'A')));
    __m128i upper = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
    return _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
}

// 32 bytes at a time while both texts are inside their pages.
__attribute__((target("avx2"), no_sanitize_address, no_sanitize_thread)) int CompareBlocks32(const char* a,
                                                                                             const char* b,
                                                                                             bool bNoCase) {
    for (int result;;) {
        if (!InPage(a, 32) || !InPage(b, 32)) {
            if (ComparePair(a, b, bNoCase, &result)) return result;
            continue;
        }
        __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        if (bNoCase) va = Fold32(va), vb = Fold32(vb);
        // a's byte where the pair is equal, 0 where it differs: a 0 marks either stop.
        __m256i kept = _mm256_min_epu8(_mm256_cmpeq_epi8(va, vb), va);
        if (unsigned stop = static_cast<unsigned>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(kept, _mm256_setzero_si256())))) {
            alignas(32) unsigned char fa[32], fb[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(fa), va);
            _mm256_store_si256(reinterpret_cast<__m256i*>(fb), vb);
            return FirstStop(stop, fa, fb, bNoCase);
        }
        a += 32;
        b += 32;
    }
}

// The same 16 bytes at a time, for processors without AVX2.
__attribute__((no_sanitize_address, no_sanitize_thread)) int CompareBlocks16(const char* a, const char* b,
                                                                             bool bNoCase) {
    for (int result;;) {
        if (!InPage(a, 16) || !InPage(b, 16)) {
            if (ComparePair(a, b, bNoCase, &result)) return result;
            continue;
        }
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        if (bNoCase) va = Fold16(va), vb = Fold16(vb);
        __m128i kept = _mm_min_epu8(_mm_cmpeq_epi8(va, vb), va);
        if (unsigned stop =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(kept, _mm_setzero_si128())))) {
            alignas(16) unsigned char fa[16], fb[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(fa), va);
            _mm_store_si128(reinterpret_cast<__m128i*>(fb), vb);
            return FirstStop(stop, fa, fb, bNoCase);
        }
        a += 16;
        b += 16;
    }
}

// The stop mask of one folded 32-byte pair: a bit where the pair differs or a's byte is 0.
__attribute__((target("avx2"))) inline unsigned StopMask32(__m256i va, __m256i vb) {
    __m256i kept = _mm256_min_epu8(_mm256_cmpeq_epi8(va, vb), va);
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(kept, _mm256_setzero_si256())));
}

// 32 folded bytes; like the block compares it reads past the terminator within the page.
__attribute__((target("avx2"), no_sanitize_address, no_sanitize_thread)) inline __m256i LoadFolded32(
    const char* p, const cFoldConstants* k) {
    return Fold32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), k);
}

// The answer at a stop: the folded pair's difference, read from the texts.
inline int StopResult(const char* a, const char* b, size_t i) {
    return static_cast<int>(Fold(Unit(a[i]))) - static_cast<int>(Fold(Unit(b[i])));
}

// The no-case compare on its own, the hot one (names and paths): no mode tests in the loop, 64
// bytes a step while both texts are that far from their pages' ends, and the answer read from the
// texts at the stop instead of from stored blocks.
__attribute__((target("avx2"), no_sanitize_address, no_sanitize_thread)) int CompareNoCase32(const char* a,
                                                                                             const char* b) {
    const cFoldConstants* k = FoldConstants();
    for (int result;;) {
        // The two offsets or-ed together are at least the larger one: one test for both.
        if (InPage(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(a) |
                                                 reinterpret_cast<uintptr_t>(b)),
                   64)) {
            // The halves' stops are tested apart: joining them would put a shift and an or on the
            // way to the answer.
            unsigned low = StopMask32(LoadFolded32(a, k), LoadFolded32(b, k));
            unsigned high = StopMask32(LoadFolded32(a + 32, k), LoadFolded32(b + 32, k));
            if (low) return StopResult(a, b, static_cast<size_t>(__builtin_ctz(low)));
            if (high) return StopResult(a + 32, b + 32, static_cast<size_t>(__builtin_ctz(high)));
            a += 64;
            b += 64;
        } else if (InPage(a, 32) && InPage(b, 32)) {
            if (unsigned stop = StopMask32(LoadFolded32(a, k), LoadFolded32(b, k)))
                return StopResult(a, b, static_cast<size_t>(__builtin_ctz(stop)));
            a += 32;
            b += 32;
        } else if (ComparePair(a, b, true, &result)) {
            return result;
        }
    }
}

const bool s_bAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// Chosen once: AVX2 where the processor has it.
int CompareBlocks(const char* a, const char* b, bool bNoCase) {
    if (bNoCase && s_bAvx2) return CompareNoCase32(a, b);
    return s_bAvx2 ? CompareBlocks32(a, b, bNoCase) : CompareBlocks16(a, b, bNoCase);
}
#endif

template <typename C>
int Compare(const C* a, const C* b, bool bNoCase) {
    // Two texts need no empty test: the loops below end equal on two terminators.
    if (!a || !b) {
        if ((!a || !*a) && (!b || !*b)) return 0;
        return a ? 1 : -1;
    }
#if defined(__x86_64__)
    if constexpr (sizeof(C) == 1) return CompareBlocks(a, b, bNoCase);
#endif
    if (bNoCase) {
        // Fold only where the raw units differ: names mostly match byte for byte.
        for (;; ++a, ++b) {
            unsigned ua = Unit(*a), ub = Unit(*b);
            if (ua != ub && (ua = Fold(ua)) != (ub = Fold(ub)))
                return static_cast<int>(ua) - static_cast<int>(ub);
            if (ua == 0) return 0;
        }
    }
    while (*a == *b && *a) ++a, ++b;
    return Unit(*a) < Unit(*b) ? -1 : (Unit(*a) > Unit(*b) ? 1 : 0);
}

template <typename C>
int CompareN(const C* a, const C* b, int n, bool bNoCase) {
    // Two texts need no empty test: the loops below end equal on two terminators.
    if (!a || !b) {
        if ((!a || !*a) && (!b || !*b)) return 0;
        return a ? 1 : -1;
    }
    for (int i = 0; i < n; ++i) {
        int ca = static_cast<int>(bNoCase ? Fold(Unit(a[i])) : Unit(a[i]));
        int cb = static_cast<int>(bNoCase ? Fold(Unit(b[i])) : Unit(b[i]));
        if (ca != cb || ca == 0 || i + 1 == n) return ca - cb;
    }
    return 0;
}

template <typename C>
const C* FindChar(const C* s, C c) {
    if (!s) return nullptr;
    for (;; ++s) {
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

template <typename C>
int FromInt(int nValue, C* sBuffer) {
    if (sBuffer == nullptr) return 0;
    // The magnitude as unsigned, so the most negative value needs no negation in int.
    uint32_t uMagnitude = static_cast<uint32_t>(nValue);
    C* p = sBuffer;
    if (nValue < 0) {
        *p++ = '-';
        uMagnitude = 0u - uMagnitude;
    }
    C* pDigits = p;
    do {
        *p++ = static_cast<C>('0' + uMagnitude % 10);
        uMagnitude /= 10;
    } while (uMagnitude);
    *p = 0;
    for (C *lo = pDigits, *hi = p - 1; lo < hi; ++lo, --hi) {
        C t = *lo;
        *lo = *hi;
        *hi = t;
    }
    return static_cast<int>(p - sBuffer);
}

template <typename C>
int ToInt(const C* s) {
    if (!s) return 0;
    bool bNegative = *s == '-';
    if (bNegative) ++s;
    // Unsigned arithmetic: values past the range wrap instead of overflowing.
    uint32_t uValue = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return 0;
        uValue = uValue * 10u + static_cast<uint32_t>(*s - '0');
    }
    return static_cast<int>(bNegative ? 0u - uValue : uValue);
}

// Copies the wide format's low bytes into sNarrow; false (asserted) when it is too long or
// asks for a wide-text argument, which the narrow formatter would read as wchar_t.
bool NarrowFormat(const char16_t* sFormat, char (&sNarrow)[cSTR_MAX_WIDE_FORMAT + 1]) {
    int nLength = Length(sFormat);
    cASSERTMSG(nLength <= cSTR_MAX_WIDE_FORMAT, "wide format too long");
    if (nLength > cSTR_MAX_WIDE_FORMAT) return false;
    cStrCopyNA(sNarrow, sFormat, cSTR_MAX_WIDE_FORMAT + 1);
    bool bWideText = false;
    for (const char* p = sNarrow; *p; ++p) {
        if (*p != '%') continue;
        bool bLong = false;
        for (++p; *p && cStrFindChar("-+ #0123456789.*hlLqjzt", *p); ++p) bLong |= *p == 'l';
        if (*p == 'S' || *p == 'C' || (bLong && (*p == 's' || *p == 'c'))) bWideText = true;
        if (!*p) break;
    }
    cASSERTMSG(!bWideText, "wide text arguments are not supported by wide formats");
    return !bWideText;
}

// The narrow formatter wrote nLength bytes and a terminator into the start of the wide
// buffer; widening back to front never overwrites a byte that is still to be read.
int WidenInPlace(char16_t* sBuffer, int nLength) {
    const char* pBytes = reinterpret_cast<const char*>(sBuffer);
    for (int i = nLength; i >= 0; --i) {
        char c = pBytes[i];
        sBuffer[i] = Convert(c, char16_t());
    }
    return nLength;
}

}  // namespace

int cStrLength(const char* s) { return Length(s); }
int cStrLengthW(const char16_t* s) { return Length(s); }

char* cStrCopyN(char* sDest, const char* sSrc, int nMaxSize) { return CopyN(sDest, sSrc, nMaxSize); }
char16_t* cStrCopyNW(char16_t* sDest, const char16_t* sSrc, int nMaxSize) {
    return CopyN(sDest, sSrc, nMaxSize);
}
char16_t* cStrCopyNWA(char16_t* sDest, const char* sSrc, int nMaxSize) {
    return CopyN(sDest, sSrc, nMaxSize);
}
char* cStrCopyNA(char* sDest, const char16_t* sSrc, int nMaxSize) { return CopyN(sDest, sSrc, nMaxSize); }

char* cStrCatN(char* sDest, const char* sSrc, int nMaxSize) { return CatN(sDest, sSrc, nMaxSize); }
char16_t* cStrCatNW(char16_t* sDest, const char16_t* sSrc, int nMaxSize) {
    return CatN(sDest, sSrc, nMaxSize);
}

void cStrDetail::Copy(char* sDest, const char* sSrc) { ::Copy(sDest, sSrc); }
void cStrDetail::CopyW(char16_t* sDest, const char16_t* sSrc) { ::Copy(sDest, sSrc); }
void cStrDetail::CopyWA(char16_t* sDest, const char* sSrc) { ::Copy(sDest, sSrc); }
void cStrDetail::CopyA(char* sDest, const char16_t* sSrc) { ::Copy(sDest, sSrc); }
void cStrDetail::Cat(char* sDest, const char* sSrc) { ::Cat(sDest, sSrc); }
void cStrDetail::CatW(char16_t* sDest, const char16_t* sSrc) { ::Cat(sDest, sSrc); }

int cStrDetail::FormatV(char* sBuffer, const char* sFormat, va_list args) {
    if (sBuffer == nullptr) return 0;
    *sBuffer = 0;
    if (sFormat == nullptr) return 0;
    int nCount = vsprintf(sBuffer, sFormat, args);
    return nCount < 0 ? 0 : nCount;
}

int cStrFormatNV(char* sBuffer, int nMaxSize, const char* sFormat, va_list args) {
    if (sBuffer == nullptr || nMaxSize <= 0) return 0;
    *sBuffer = 0;
    if (sFormat == nullptr) return 0;
    int nCount = vsnprintf(sBuffer, static_cast<size_t>(nMaxSize), sFormat, args);
    sBuffer[nMaxSize - 1] = 0;
    if (nCount < 0) {
        *sBuffer = 0;
        return 0;
    }
    return nCount < nMaxSize ? nCount : nMaxSize - 1;
}

int cStrFormatN(char* sBuffer, int nMaxSize, const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    int nCount = cStrFormatNV(sBuffer, nMaxSize, sFormat, args);
    va_end(args);
    return nCount;
}

char* cStrCatFormatNV(char* sBuffer, int nMaxSize, const char* sFormat, va_list args) {
    if (sBuffer == nullptr || nMaxSize <= 0) return sBuffer;
    int nLength = BoundedLength(sBuffer, nMaxSize);
    if (nLength == nMaxSize) {
        sBuffer[nMaxSize - 1] = 0;
        return sBuffer;
    }
    if (sFormat) cStrFormatNV(sBuffer + nLength, nMaxSize - nLength, sFormat, args);
    return sBuffer;
}

char* cStrCatFormatN(char* sBuffer, int nMaxSize, const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    cStrCatFormatNV(sBuffer, nMaxSize, sFormat, args);
    va_end(args);
    return sBuffer;
}

int cStrDetail::FormatWV(char16_t* sBuffer, const char16_t* sFormat, va_list args) {
    if (sBuffer == nullptr) return 0;
    *sBuffer = 0;
    char sNarrow[cSTR_MAX_WIDE_FORMAT + 1];
    if (sFormat == nullptr || !NarrowFormat(sFormat, sNarrow)) return 0;
    // The caller sized the buffer for the result in units, so its bytes hold the narrow text.
    int nCount = vsprintf(reinterpret_cast<char*>(sBuffer), sNarrow, args);
    if (nCount < 0) {
        *sBuffer = 0;
        return 0;
    }
    return WidenInPlace(sBuffer, nCount);
}

int cStrFormatNWV(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, va_list args) {
    if (sBuffer == nullptr || nMaxSize <= 0) return 0;
    *sBuffer = 0;
    char sNarrow[cSTR_MAX_WIDE_FORMAT + 1];
    if (sFormat == nullptr || !NarrowFormat(sFormat, sNarrow)) return 0;
    // nMaxSize bytes of narrow text fit in the first half of the buffer's 2 * nMaxSize bytes.
    int nCount = cStrFormatNV(reinterpret_cast<char*>(sBuffer), nMaxSize, sNarrow, args);
    return WidenInPlace(sBuffer, nCount);
}

int cStrFormatNW(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    int nCount = cStrFormatNWV(sBuffer, nMaxSize, sFormat, args);
    va_end(args);
    return nCount;
}

char16_t* cStrCatFormatNWV(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, va_list args) {
    if (sBuffer == nullptr || nMaxSize <= 0) return sBuffer;
    int nLength = BoundedLength(sBuffer, nMaxSize);
    if (nLength == nMaxSize) {
        sBuffer[nMaxSize - 1] = 0;
        return sBuffer;
    }
    if (sFormat) cStrFormatNWV(sBuffer + nLength, nMaxSize - nLength, sFormat, args);
    return sBuffer;
}

char16_t* cStrCatFormatNW(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    cStrCatFormatNWV(sBuffer, nMaxSize, sFormat, args);
    va_end(args);
    return sBuffer;
}

int cStrCompare(const char* a, const char* b, bool bNoCase) {
#if defined(__x86_64__)
    // The hot case (names and paths, no case, both given) goes straight to its loop.
    if (bNoCase && s_bAvx2 && a && b) return CompareNoCase32(a, b);
#endif
    return Compare(a, b, bNoCase);
}
int cStrCompareW(const char16_t* a, const char16_t* b, bool bNoCase) { return Compare(a, b, bNoCase); }
int cStrCompareN(const char* a, const char* b, int n, bool bNoCase) { return CompareN(a, b, n, bNoCase); }
int cStrCompareNW(const char16_t* a, const char16_t* b, int n, bool bNoCase) {
    return CompareN(a, b, n, bNoCase);
}

const char* cStrFindChar(const char* s, char c) { return FindChar(s, c); }
const char16_t* cStrFindCharW(const char16_t* s, char16_t c) { return FindChar(s, c); }

const char* cStrFindString(const char* s, const char* sPattern, bool bNoCase) {
    if (s == nullptr || sPattern == nullptr) return nullptr;
    if (*sPattern == 0) return s;
    int nPattern = Length(sPattern);
    for (; *s; ++s) {
        if (cStrCompareN(s, sPattern, nPattern, bNoCase) == 0) return s;
    }
    return nullptr;
}

char cToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char cToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

void cStrToLower(char* s) {
    if (s)
        for (; *s; ++s) *s = cToLower(*s);
}
void cStrToUpper(char* s) {
    if (s)
        for (; *s; ++s) *s = cToUpper(*s);
}

void cStrReplaceChar(char* s, char cFrom, char cTo) {
    if (s)
        for (; *s; ++s)
            if (*s == cFrom) *s = cTo;
}

int cStrFromInt(int nValue, char* sBuffer) { return FromInt(nValue, sBuffer); }
int cStrFromIntW(int nValue, char16_t* sBuffer) { return FromInt(nValue, sBuffer); }
int cStrToInt(const char* s) { return ToInt(s); }
int cStrToIntW(const char16_t* s) { return ToInt(s); }

float cStrToFloat(const char* s) { return s ? static_cast<float>(atof(s)) : 0.0f; }

float cStrToFloatW(const char16_t* s) {
    char sNarrow[255];
    cStrCopyNA(sNarrow, s, 255);
    return cStrToFloat(sNarrow);
}

int cStrToUTF8(char* sDest, const char16_t* sSrc, int nSize) {
    if (sDest == nullptr || nSize <= 0) return 0;
    int nOut = 0;
    for (; sSrc && *sSrc; ++sSrc) {
        unsigned u = *sSrc;
        int nRoom = nSize - nOut;
        int nBytes = u <= 0x7F ? 1 : (u <= 0x7FF ? 2 : 3);
        if (nRoom < nBytes + 1) break;  // cut at a whole character, keeping the terminator
        if (nBytes == 1) {
            sDest[nOut++] = static_cast<char>(u);
        } else if (nBytes == 2) {
            sDest[nOut++] = static_cast<char>(0xC0 | (u >> 6));
            sDest[nOut++] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            sDest[nOut++] = static_cast<char>(0xE0 | (u >> 12));
            sDest[nOut++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            sDest[nOut++] = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    sDest[nOut++] = 0;
    return nOut;
}
