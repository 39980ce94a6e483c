#include "ccore/ccrc32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KG_CRC_CLMUL 1
#endif

namespace {

constexpr int CRC_SLICES = 16;
using cCrcTables = std::array<std::array<uint32_t, 256>, CRC_SLICES>;

// Slice k maps a byte to the CRC of that byte followed by k zero bytes.
constexpr cCrcTables MakeTables() {
    cCrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        t[0][i] = c;
    }
    for (int k = 1; k < CRC_SLICES; ++k)
        for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr cCrcTables T = MakeTables();
static_assert(T[0][1] == 0x77073096u);

inline uint32_t Step(uint32_t c, uint8_t b) { return (c >> 8) ^ T[0][(c ^ b) & 0xFF]; }

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// c folded with 8 bytes given as a little-endian word.
inline uint32_t Step64(uint32_t c, uint64_t w) {
    uint32_t a = static_cast<uint32_t>(w) ^ c, b = static_cast<uint32_t>(w >> 32);
    return T[7][a & 0xFF] ^ T[6][(a >> 8) & 0xFF] ^ T[5][(a >> 16) & 0xFF] ^ T[4][a >> 24] ^ T[3][b & 0xFF] ^
           T[2][(b >> 8) & 0xFF] ^ T[1][(b >> 16) & 0xFF] ^ T[0][b >> 24];
}

#if defined(KG_CRC_CLMUL)
// Folding with carry-less multiplication: four 128-bit lanes folded 64 bytes at a time, then
// to one lane, then a Barrett reduction to 32 bits. The constants are powers of x modulo the
// reflected polynomial. n is at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) __m128i Fold(__m128i x, __m128i k, __m128i data) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                         data);
}

// x^n modulo the polynomial, bit-reflected and shifted left by one: the form the folds multiply by.
constexpr uint64_t FoldConstant(int n) {
    uint32_t r = 1;  // x^0, in the unreflected form, polynomial 0x04C11DB7
    for (int i = 0; i < n; ++i) r = (r << 1) ^ ((r & 0x80000000u) ? 0x04C11DB7u : 0u);
    uint32_t reflected = 0;
    for (int i = 0; i < 32; ++i) reflected |= ((r >> i) & 1u) << (31 - i);
    return static_cast<uint64_t>(reflected) << 1;
}
static_assert(FoldConstant(4 * 128 + 32) == 0x154442bd4u && FoldConstant(4 * 128 - 32) == 0x1c6e41596u);
static_assert(FoldConstant(128 + 32) == 0x1751997d0u && FoldConstant(128 - 32) == 0x0ccaa009eu);

// The last 128 bits to 64, then to 32 (with 32 zero bits appended), then a Barrett reduction.
__attribute__((target("pclmul,sse4.1"))) inline uint32_t Reduce(__m128i x1, __m128i k3k4) {
    const __m128i k5 = _mm_set_epi64x(0, 0x0000000163cd6124ll);
    const __m128i poly = _mm_set_epi64x(0x00000001f7011641ll, 0x00000001db710641ll);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
    __m128i high = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), high);
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10), mask32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(t, poly, 0x00), x1);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateClmul(uint32_t c, const uint8_t* p, size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x00000001c6e41596ll, 0x0000000154442bd4ll);
    const __m128i k3k4 = _mm_set_epi64x(0x00000000ccaa009ell, 0x00000001751997d0ll);
    auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    for (p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
        x1 = Fold(x1, k1k2, load(p));
        x2 = Fold(x2, k1k2, load(p + 16));
        x3 = Fold(x3, k1k2, load(p + 32));
        x4 = Fold(x4, k1k2, load(p + 48));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; n >= 16; p += 16, n -= 16) x1 = Fold(x1, k3k4, load(p));
    return Reduce(x1, k3k4);
}

// The same with 256-bit carry-less multiplies: four lanes of 32 bytes folded 128 bytes at a time,
// then to one lane 32 bytes at a time, then its halves to one as above. n is at least 128 and a
// multiple of 16.
__attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1"))) inline __m256i Fold256(__m256i x, __m256i k,
                                                                                __m256i data) {
    return _mm256_xor_si256(
        _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11)), data);
}

__attribute__((target("avx2"))) inline __m256i Load256(const uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1"))) uint32_t UpdateVclmul(uint32_t c, const uint8_t* p,
                                                                               size_t n) {
    constexpr long long K128_LO = FoldConstant(1024 + 32), K128_HI = FoldConstant(1024 - 32);
    constexpr long long K32_LO = FoldConstant(256 + 32), K32_HI = FoldConstant(256 - 32);
    const __m256i k128 = _mm256_set_epi64x(K128_HI, K128_LO, K128_HI, K128_LO);
    const __m256i k32 = _mm256_set_epi64x(K32_HI, K32_LO, K32_HI, K32_LO);
    const __m128i k3k4 = _mm_set_epi64x(0x00000000ccaa009ell, 0x00000001751997d0ll);
    __m256i y1 = _mm256_xor_si256(Load256(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(c))));
    __m256i y2 = Load256(p + 32), y3 = Load256(p + 64), y4 = Load256(p + 96);
    for (p += 128, n -= 128; n >= 128; p += 128, n -= 128) {
        y1 = Fold256(y1, k128, Load256(p));
        y2 = Fold256(y2, k128, Load256(p + 32));
        y3 = Fold256(y3, k128, Load256(p + 64));
        y4 = Fold256(y4, k128, Load256(p + 96));
    }
    y1 = Fold256(y1, k32, y2);
    y1 = Fold256(y1, k32, y3);
    y1 = Fold256(y1, k32, y4);
    for (; n >= 32; p += 32, n -= 32) y1 = Fold256(y1, k32, Load256(p));
    __m128i x1 = Fold(_mm256_castsi256_si128(y1), k3k4, _mm256_extracti128_si256(y1, 1));
    if (n >= 16) x1 = Fold(x1, k3k4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return Reduce(x1, k3k4);
}

// Tested once at start-up rather than behind a guard on every call.
const bool s_bHasClmul =
    (__builtin_cpu_init(), __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"));

const bool s_bHasVclmul =
    s_bHasClmul && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");

bool HasClmul() { return s_bHasClmul; }
#endif

// The CRC register (not complemented) after n bytes.
uint32_t Update(uint32_t c, const uint8_t* p, size_t n) {
#if defined(KG_CRC_CLMUL)
    if (n >= 64 && HasClmul()) {
        size_t whole = n & ~size_t(15);
        c = (whole >= 256 && s_bHasVclmul) ? UpdateVclmul(c, p, whole) : UpdateClmul(c, p, whole);
        p += whole;
        n -= whole;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 16; n -= 16, p += 16) {
            uint32_t a = Load32(p) ^ c, b = Load32(p + 4), d = Load32(p + 8), e = Load32(p + 12);
            c = T[15][a & 0xFF] ^ T[14][(a >> 8) & 0xFF] ^ T[13][(a >> 16) & 0xFF] ^ T[12][a >> 24] ^
                T[11][b & 0xFF] ^ T[10][(b >> 8) & 0xFF] ^ T[9][(b >> 16) & 0xFF] ^ T[8][b >> 24] ^
                T[7][d & 0xFF] ^ T[6][(d >> 8) & 0xFF] ^ T[5][(d >> 16) & 0xFF] ^ T[4][d >> 24] ^
                T[3][e & 0xFF] ^ T[2][(e >> 8) & 0xFF] ^ T[1][(e >> 16) & 0xFF] ^ T[0][e >> 24];
        }
        // A packet's last 8..15 bytes: eight in one step rather than one by one.
        if (n >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            c = Step64(c, w);
            n -= 8;
            p += 8;
        }
    }
    for (; n; --n) c = Step(c, *p++);
    return c;
}

// One group of 8 bits starting s bits into p[0]: reads p[1] only when s > 0.
inline uint8_t Group(const uint8_t* p, int s) {
    return s ? static_cast<uint8_t>((p[0] >> s) | (p[1] << (8 - s))) : p[0];
}

}  // namespace

const uint32_t* cCrc32Table() { return T[0].data(); }

uint32_t cCrc32Bytewise(const void* bytes, size_t length, uint32_t start) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = start;
    for (size_t i = 0; i < length; ++i) c = Step(c, p[i]);
    return ~c;
}

uint32_t cCrc32(const void* bytes, size_t length, uint32_t start) {
    return ~Update(start, static_cast<const uint8_t*>(bytes), length);
}

uint32_t cCrc32Bits(const void* buffer, int from, int to, uint32_t start) {
    if (from >= to) return start;
    const uint8_t* p = static_cast<const uint8_t*>(buffer) + from / 8;
    const int s = from % 8;
    int groups = (to - from) / 8;
    const int rest = (to - from) % 8;
    uint32_t c = start;
    if (s == 0) {
        c = Update(c, p, groups);
        p += groups;
    } else {
        // Eight groups at a time need nine bytes, all inside the range while eight remain.
        if constexpr (std::endian::native == std::endian::little) {
            for (; groups >= 8; groups -= 8, p += 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                c = Step64(c, (w >> s) | (static_cast<uint64_t>(p[8]) << (64 - s)));
            }
        }
        for (; groups; --groups, ++p) c = Step(c, Group(p, s));
    }
    uint8_t last = 0;
    if (rest) {
        // The remaining bits, and the next byte only when they reach into it.
        uint32_t bits = p[0] >> s;
        if (s + rest > 8) bits |= static_cast<uint32_t>(p[1]) << (8 - s);
        last = static_cast<uint8_t>(bits & ((1u << rest) - 1));
    }
    return ~Step(c, last);
}

#undef KG_CRC_CLMUL
