// String utilities beside their C library baselines.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdio>

#include "ccore/cfixedstring.h"
#include "ccore/cstrutil.h"

namespace {

// The two 49-character paths differ in letter case and otherwise only in the last digit, 1 against
// 2, so a case-insensitive compare has to go through the whole text before it finds the
// difference.
const char* const s_sPathA = "Textures/Environment/Castle/Wall_Stone_Diffuse_01";
const char* const s_sPathB = "textures/environment/castle/wall_stone_diffuse_02";

// The texts pass through DoNotOptimize so that no call is folded or hoisted out of the loop.
void BM_cStrCompareNoCase(benchmark::State& state) {
    const char* a = s_sPathA;
    const char* b = s_sPathB;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(cStrCompare(a, b, true));
    }
}
BENCHMARK(BM_cStrCompareNoCase);

void BM_strcasecmp(benchmark::State& state) {
    const char* a = s_sPathA;
    const char* b = s_sPathB;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(strcasecmp(a, b));
    }
}
BENCHMARK(BM_strcasecmp);

void BM_cStrCopyN(benchmark::State& state) {
    // The path takes 50 bytes with its terminator, so it fits in 64 and neither this copy nor the
    // snprintf one has to truncate.
    char buffer[64];
    for (auto _ : state) {
        const char* src = s_sPathA;
        benchmark::DoNotOptimize(src);
        benchmark::DoNotOptimize(cStrCopyN(buffer, src, sizeof(buffer)));
        // Makes the bytes written to the buffer count as read, so the stores cannot be dropped as
        // dead.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_cStrCopyN);

void BM_snprintfCopy(benchmark::State& state) {
    char buffer[64];
    for (auto _ : state) {
        const char* src = s_sPathA;
        benchmark::DoNotOptimize(src);
        benchmark::DoNotOptimize(snprintf(buffer, sizeof(buffer), "%s", src));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_snprintfCopy);

void BM_cFixedStringFormat(benchmark::State& state) {
    // Constructed outside the loop, so a pass times the formatting alone, as with the plain array
    // in BM_snprintf.
    cFixedString s;
    for (auto _ : state) {
        // %08X pads 0xC0FFEE to 00C0FFEE, so the text ends in _00C0FFEE.tex and is 67 characters
        // long, well inside the 256 bytes that BM_snprintf uses.
        s.Format("%s/%s_%08X.%s", "Data", s_sPathA, 0xC0FFEEu, "tex");
        benchmark::DoNotOptimize(s.GetBuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_cFixedStringFormat);

void BM_snprintf(benchmark::State& state) {
    char buffer[256];
    for (auto _ : state) {
        snprintf(buffer, sizeof(buffer), "%s/%s_%08X.%s", "Data", s_sPathA, 0xC0FFEEu, "tex");
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_snprintf);

}  // namespace
