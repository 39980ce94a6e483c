#pragma once
// Free functions on NUL-terminated strings of narrow characters (bytes) and
// wide characters (16-bit char16_t units).
//
// Suffixes: none = narrow, W = wide, WA = wide destination from a narrow
// source, A = narrow destination from a wide source, N = bounded by the
// destination's size in characters (nMaxSize). Widening sign-extends each byte
// (0x80..0xFF become 0xFF80..0xFFFF); narrowing keeps the low byte of each unit.
// Case folding touches only the ASCII letters; comparisons are on unsigned units.
//
// The unbounded copy, append and format forms trust the caller to have sized the
// destination. Passed a real array they deduce its size and run bounded instead;
// only a bare pointer gets the unbounded behaviour. Text that comes from outside
// (files, command line, network) goes through the N forms only.
//
// Wide formats: there is no formatter for char16_t, so the format is narrowed to
// its low bytes, formatted by the C library and the result widened. Formats are
// ASCII; every conversion takes the argument the narrow printf takes (%s a narrow
// const char*, %c a narrow char). Wide-text arguments (%ls, %lc, %S, %C) are
// refused with an assertion and give an empty result; copy wide text in with
// cStrCatNW instead.

#include <concepts>
#include <cstdarg>
#include <cstddef>

#define cSTR_FORMAT(a, b) __attribute__((format(printf, a, b)))

// Longest wide format (characters before the terminator) the wide formatters accept.
constexpr int cSTR_MAX_WIDE_FORMAT = 511;

namespace cStrDetail {
// Restricts the unbounded pointer forms to real pointers, so that an array
// argument prefers the size-deducing overload.
template <typename T, typename C>
concept cPointerTo = std::same_as<T, C*>;
template <std::size_t N>
constexpr int ArraySize() {
    static_assert(N > 0 && N <= 0x7fffffff, "destination array size out of range");
    return static_cast<int>(N);
}
void Copy(char* sDest, const char* sSrc);
void CopyW(char16_t* sDest, const char16_t* sSrc);
void CopyWA(char16_t* sDest, const char* sSrc);
void CopyA(char* sDest, const char16_t* sSrc);
void Cat(char* sDest, const char* sSrc);
void CatW(char16_t* sDest, const char16_t* sSrc);
int FormatV(char* sBuffer, const char* sFormat, va_list args);
int FormatWV(char16_t* sBuffer, const char16_t* sFormat, va_list args);
}  // namespace cStrDetail

// Characters before the terminator; 0 for null.
int cStrLength(const char* s);
int cStrLengthW(const char16_t* s);

// Bounded copy: at most nMaxSize - 1 characters, always terminated, nothing written at
// or past sDest[nMaxSize]; a null source gives an empty string. Returns the final terminator.
char* cStrCopyN(char* sDest, const char* sSrc, int nMaxSize);
char16_t* cStrCopyNW(char16_t* sDest, const char16_t* sSrc, int nMaxSize);
char16_t* cStrCopyNWA(char16_t* sDest, const char* sSrc, int nMaxSize);
char* cStrCopyNA(char* sDest, const char16_t* sSrc, int nMaxSize);

// Bounded append into a buffer of nMaxSize characters holding a text; the result is cut to
// nMaxSize - 1 characters and terminated. A null source appends nothing. Returns the terminator.
char* cStrCatN(char* sDest, const char* sSrc, int nMaxSize);
char16_t* cStrCatNW(char16_t* sDest, const char16_t* sSrc, int nMaxSize);

// Bounded format into nMaxSize characters, cut and always terminated; a null format gives an
// empty string. Returns the number of characters stored.
int cStrFormatN(char* sBuffer, int nMaxSize, const char* sFormat, ...) cSTR_FORMAT(3, 4);
int cStrFormatNV(char* sBuffer, int nMaxSize, const char* sFormat, va_list args) cSTR_FORMAT(3, 0);
int cStrFormatNW(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, ...);
int cStrFormatNWV(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, va_list args);
// Bounded format onto the end of the text in a buffer of nMaxSize characters. Returns the buffer.
char* cStrCatFormatN(char* sBuffer, int nMaxSize, const char* sFormat, ...) cSTR_FORMAT(3, 4);
char* cStrCatFormatNV(char* sBuffer, int nMaxSize, const char* sFormat, va_list args) cSTR_FORMAT(3, 0);
char16_t* cStrCatFormatNW(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, ...);
char16_t* cStrCatFormatNWV(char16_t* sBuffer, int nMaxSize, const char16_t* sFormat, va_list args);

// Unbounded copy; a null source gives an empty string. An array destination copies bounded.
template <typename T>
requires cStrDetail::cPointerTo<T, char>
void cStrCopy(T sDest, const char* sSrc) { cStrDetail::Copy(sDest, sSrc); }
template <std::size_t N>
void cStrCopy(char (&sDest)[N], const char* sSrc) {
    cStrCopyN(sDest, sSrc, cStrDetail::ArraySize<N>());
}
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
void cStrCopyW(T sDest, const char16_t* sSrc) { cStrDetail::CopyW(sDest, sSrc); }
template <std::size_t N>
void cStrCopyW(char16_t (&sDest)[N], const char16_t* sSrc) {
    cStrCopyNW(sDest, sSrc, cStrDetail::ArraySize<N>());
}
// Unbounded widening copy; an array destination copies bounded.
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
void cStrCopyWA(T sDest, const char* sSrc) { cStrDetail::CopyWA(sDest, sSrc); }
template <std::size_t N>
void cStrCopyWA(char16_t (&sDest)[N], const char* sSrc) {
    cStrCopyNWA(sDest, sSrc, cStrDetail::ArraySize<N>());
}
// Unbounded narrowing copy; an array destination copies bounded.
template <typename T>
requires cStrDetail::cPointerTo<T, char>
void cStrCopyA(T sDest, const char16_t* sSrc) { cStrDetail::CopyA(sDest, sSrc); }
template <std::size_t N>
void cStrCopyA(char (&sDest)[N], const char16_t* sSrc) {
    cStrCopyNA(sDest, sSrc, cStrDetail::ArraySize<N>());
}

// Unbounded append; a null source appends nothing. An array destination appends bounded.
template <typename T>
requires cStrDetail::cPointerTo<T, char>
void cStrCat(T sDest, const char* sSrc) { cStrDetail::Cat(sDest, sSrc); }
template <std::size_t N>
void cStrCat(char (&sDest)[N], const char* sSrc) {
    cStrCatN(sDest, sSrc, cStrDetail::ArraySize<N>());
}
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
void cStrCatW(T sDest, const char16_t* sSrc) { cStrDetail::CatW(sDest, sSrc); }
template <std::size_t N>
void cStrCatW(char16_t (&sDest)[N], const char16_t* sSrc) {
    cStrCatNW(sDest, sSrc, cStrDetail::ArraySize<N>());
}

// Unbounded format (vsprintf); returns the characters written. An array buffer formats bounded.
template <typename T>
requires cStrDetail::cPointerTo<T, char>
int cStrFormat(T sBuffer, const char* sFormat, ...) cSTR_FORMAT(2, 3);
template <std::size_t N>
int cStrFormat(char (&sBuffer)[N], const char* sFormat, ...) cSTR_FORMAT(2, 3);
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
int cStrFormatW(T sBuffer, const char16_t* sFormat, ...);
template <std::size_t N>
int cStrFormatW(char16_t (&sBuffer)[N], const char16_t* sFormat, ...);

// Unbounded format onto the end of the text in the buffer; returns the buffer. An array
// buffer formats bounded.
template <typename T>
requires cStrDetail::cPointerTo<T, char>
char* cStrCatFormat(T sBuffer, const char* sFormat, ...) cSTR_FORMAT(2, 3);
template <std::size_t N>
char* cStrCatFormat(char (&sBuffer)[N], const char* sFormat, ...) cSTR_FORMAT(2, 3);
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
char16_t* cStrCatFormatW(T sBuffer, const char16_t* sFormat, ...);
template <std::size_t N>
char16_t* cStrCatFormatW(char16_t (&sBuffer)[N], const char16_t* sFormat, ...);

// Null and empty compare equal; null sorts before any other text. Case-sensitive: -1, 0 or 1.
// No case: the difference of the first differing folded pair.
int cStrCompare(const char* a, const char* b, bool bNoCase = false);
int cStrCompareW(const char16_t* a, const char16_t* b, bool bNoCase = false);
// As cStrCompare over at most n characters; returns the difference of the last compared pair.
int cStrCompareN(const char* a, const char* b, int n, bool bNoCase = false);
int cStrCompareNW(const char16_t* a, const char16_t* b, int n, bool bNoCase = false);

// First occurrence of c, or null; looking for 0 finds the terminator; null for a null string.
const char* cStrFindChar(const char* s, char c);
const char16_t* cStrFindCharW(const char16_t* s, char16_t c);
inline char* cStrFindChar(char* s, char c) {
    return const_cast<char*>(cStrFindChar(static_cast<const char*>(s), c));
}
inline char16_t* cStrFindCharW(char16_t* s, char16_t c) {
    return const_cast<char16_t*>(cStrFindCharW(static_cast<const char16_t*>(s), c));
}
// First occurrence of the pattern, or null; null for a null argument; s for an empty pattern.
const char* cStrFindString(const char* s, const char* sPattern, bool bNoCase = false);
inline char* cStrFindString(char* s, const char* sPattern, bool bNoCase = false) {
    return const_cast<char*>(cStrFindString(static_cast<const char*>(s), sPattern, bNoCase));
}

// A-Z to a-z (cToLower) or a-z to A-Z (cToUpper); anything else unchanged.
char cToLower(char c);
char cToUpper(char c);
// Folds the ASCII letters in place; null is left alone.
void cStrToLower(char* s);
void cStrToUpper(char* s);
// Replaces every cFrom in s by cTo, in place; null is left alone.
void cStrReplaceChar(char* s, char cFrom, char cTo);

// Decimal text with a leading '-' for negatives into a buffer of at least 12 characters;
// returns the characters before the terminator (11 for -2147483648).
int cStrFromInt(int nValue, char* sBuffer);
int cStrFromIntW(int nValue, char16_t* sBuffer);
// Strict decimal: an optional leading '-' and digits only, otherwise 0 (so is "" and "-").
// Values out of range wrap modulo 2^32.
int cStrToInt(const char* s);
int cStrToIntW(const char16_t* s);
// The C library's atof narrowed to float; 0 for null. The wide form reads the first 254 units.
float cStrToFloat(const char* s);
float cStrToFloatW(const char16_t* s);

// UTF-8 of each unit on its own (no surrogate pairing) into nSize bytes, cut at a whole
// character and terminated. Returns the bytes written, terminator included; 0 when nothing fits.
int cStrToUTF8(char* sDest, const char16_t* sSrc, int nSize);

// ---- inline definitions of the format templates ----

template <typename T>
requires cStrDetail::cPointerTo<T, char>
int cStrFormat(T sBuffer, const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    int nCount = cStrDetail::FormatV(sBuffer, sFormat, args);
    va_end(args);
    return nCount;
}
template <std::size_t N>
int cStrFormat(char (&sBuffer)[N], const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    int nCount = cStrFormatNV(sBuffer, cStrDetail::ArraySize<N>(), sFormat, args);
    va_end(args);
    return nCount;
}
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
int cStrFormatW(T sBuffer, const char16_t* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    int nCount = cStrDetail::FormatWV(sBuffer, sFormat, args);
    va_end(args);
    return nCount;
}
template <std::size_t N>
int cStrFormatW(char16_t (&sBuffer)[N], const char16_t* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    int nCount = cStrFormatNWV(sBuffer, cStrDetail::ArraySize<N>(), sFormat, args);
    va_end(args);
    return nCount;
}
template <typename T>
requires cStrDetail::cPointerTo<T, char>
char* cStrCatFormat(T sBuffer, const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    if (sBuffer) cStrDetail::FormatV(sBuffer + cStrLength(sBuffer), sFormat, args);
    va_end(args);
    return sBuffer;
}
template <std::size_t N>
char* cStrCatFormat(char (&sBuffer)[N], const char* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    cStrCatFormatNV(sBuffer, cStrDetail::ArraySize<N>(), sFormat, args);
    va_end(args);
    return sBuffer;
}
template <typename T>
requires cStrDetail::cPointerTo<T, char16_t>
char16_t* cStrCatFormatW(T sBuffer, const char16_t* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    if (sBuffer) cStrDetail::FormatWV(sBuffer + cStrLengthW(sBuffer), sFormat, args);
    va_end(args);
    return sBuffer;
}
template <std::size_t N>
char16_t* cStrCatFormatW(char16_t (&sBuffer)[N], const char16_t* sFormat, ...) {
    va_list args;
    va_start(args, sFormat);
    cStrCatFormatNWV(sBuffer, cStrDetail::ArraySize<N>(), sFormat, args);
    va_end(args);
    return sBuffer;
}
