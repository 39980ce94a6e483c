// Fuzz target: the registry file over hostile bytes. Whatever the text, the parser keeps only what
// it can vouch for: its tree written out parses again with no problem into the same tree, and the
// stand-in, reading the same bytes as its file, shows the same keys.
// Runs in CI: 7000

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../platform/src/win32/winregfile.h"
#include "fuzzscratch.h"
#include "win32/windows.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const char*) {}

std::string ScratchFile(int n) {
    return FuzzScratchPath("registry", ("registry" + std::to_string(n) + ".txt").c_str());
}

// The stand-in's view of a key matches the tree, a few levels deep.
void Compare(HKEY key, PlatRegKey& node, int depth) {
    char name[PLAT_REG_MAX_KEY_NAME + 1];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof(name);
        LONG r = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) {
            Check(i == node.children.size());
            return;
        }
        Check(r == ERROR_SUCCESS && i < node.children.size() && node.children[i].name == name);
        if (depth == 0) continue;
        HKEY child = nullptr;
        Check(RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, &child) == ERROR_SUCCESS);
        Compare(child, node.children[i], depth - 1);
        RegCloseKey(child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bQuiet = (PlatSetDebugOutputSink(Quiet), true);
    (void)s_bQuiet;
    std::string text(reinterpret_cast<const char*>(data), size);

    PlatRegKey tree;
    PlatRegParse(text, &tree, nullptr);
    std::string written = PlatRegSerialize(tree);
    PlatRegKey again;
    Check(PlatRegParse(written, &again, nullptr) == 0);
    Check(again == tree);
    Check(PlatRegSerialize(again) == written);

    // Alternate between two files so every input is read anew.
    static int s_nFile = 0;
    std::string file = ScratchFile(s_nFile ^= 1);
    FILE* f = std::fopen(file.c_str(), "wb");
    Check(f != nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    setenv("KG_REGISTRY_FILE", file.c_str(), 1);
    Compare(HKEY_CURRENT_USER, tree, 3);
    return 0;
}
