// The leak check at exit with the OpenGL backend linked: a driver module's thread-local block that
// starts 16 bytes into a page must not send the check scanning a range that is no memory.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(KG_SANITIZE) && !defined(KG_TSAN)
#include <sanitizer/lsan_interface.h>

namespace {

using TouchFunction = char* (*)();

unsigned PageOffset(std::uintptr_t address) { return static_cast<unsigned>(address % 4096); }

// Takes 48-byte blocks until the allocator's next one would start 16 bytes into a page, then has
// the loader allocate this thread's copy of the module's block. Returns that copy.
char* TouchAtAPageStart(TouchFunction touch, std::vector<void*>* held) {
    for (int i = 0; i < 4096; ++i) {
        held->push_back(std::malloc(48));
        if (held->size() < 2) continue;
        const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(held->back());
        const std::uintptr_t before = reinterpret_cast<std::uintptr_t>((*held)[held->size() - 2]);
        if (PageOffset(last + (last - before)) == 16) break;
    }
    return touch();
}

}  // namespace

TEST(D3D9GLLeakCheck, SurvivesAThreadBlockOfALoadedModuleAtAPageStart) {
    void* module = dlopen(KG_TLSBLOCK_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto touch = reinterpret_cast<TouchFunction>(dlsym(module, "TouchThreadBlock"));
    ASSERT_NE(touch, nullptr);
    bool bPlaced = false;
    int leaks = -1;
    for (int attempt = 0; attempt < 64 && !bPlaced; ++attempt) {
        std::thread([&] {
            std::vector<void*> held;
            char* block = TouchAtAPageStart(touch, &held);
            bPlaced = PageOffset(reinterpret_cast<std::uintptr_t>(block)) == 16;
            // The thread and its block stay alive while every thread is scanned.
            if (bPlaced) leaks = __lsan_do_recoverable_leak_check();
            for (void* p : held) std::free(p);
        }).join();
    }
    // Where the allocator puts the block depends on what the tests before this one left behind.
    if (!bPlaced) GTEST_SKIP() << "the allocator never placed the block 16 bytes into a page";
    EXPECT_EQ(leaks, 0);
}

#else
TEST(D3D9GLLeakCheck, SurvivesAThreadBlockOfALoadedModuleAtAPageStart) {
    GTEST_SKIP() << "needs AddressSanitizer's leak check";
}
#endif
