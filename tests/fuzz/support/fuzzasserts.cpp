// Linked into every fuzz target. Its inputs are hostile on purpose, so an assertion stays a report:
// it is counted, and the count is printed when the run ends. A target whose code checks its input
// before using it says so with the line "// Assertions are findings" (KG_FUZZ_ASSERTS_ARE_FINDINGS):
// there an assertion ends the run as a crash, which libFuzzer keeps with its input.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "ccore/cassert.h"

namespace {

std::atomic<long> s_nAssertions{0};

void Count(const char* expr, const char* msg, const char* file, int line) {
    ++s_nAssertions;
#if defined(KG_FUZZ_ASSERTS_ARE_FINDINGS)
    std::fprintf(stderr, "fuzz: assertion in code that checks its input: %s(%d): Assert( %s ) %s\n",
                 file ? file : "?", line, expr ? expr : "", msg ? msg : "");
    std::abort();
#else
    (void)expr, (void)msg, (void)file, (void)line;
#endif
}

struct cFuzzAsserts {
    cFuzzAsserts() { cSetAssertHook(&Count); }
    ~cFuzzAsserts() { std::fprintf(stderr, "fuzz: %ld assertion(s) fired\n", s_nAssertions.load()); }
};
cFuzzAsserts s_fuzzAsserts;

}  // namespace
