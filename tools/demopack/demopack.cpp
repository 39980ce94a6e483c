// Writes the demo content's data.pak: every file under the content folders, GUID-named files as such.
#include <cstdio>
#include <cstring>

#include "cpackwriter.h"

namespace {
constexpr char USAGE[] =
    "usage: kg_demopack <content folder>... <data.pak>\n"
    "Packs every file under the content folders into data.pak (GUID-named files as such).\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // At least one folder and the output are needed, so argc must be 3 or more.
    if (argc < 3) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    cPackWriter writer;
    bool ok = true;
    // The last argument is the output, so the loop stops short of it; it also ends at the first
    // folder that fails.
    for (int i = 1; ok && i < argc - 1; ++i) ok = writer.AddFolder(argv[i]);
    // When a folder failed, || skips WriteFile, so no incomplete pack is written.
    if (!ok || !writer.WriteFile(argv[argc - 1])) {
        std::fprintf(stderr, "demopack: %s\n", writer.Error().c_str());
        return 1;
    }
    std::printf("demopack: %s: %d files in %d directories\n", argv[argc - 1], writer.GetFileCount(),
                writer.GetDirectoryCount());
    return 0;
}
