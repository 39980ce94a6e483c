// Writes the demo content's data.pak: every file under the content folders, GUID-named files as such.
#include <cstdio>

#include "cpackwriter.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <content folder>... <data.pak>\n", argv[0]);
        return 2;
    }
    cPackWriter writer;
    bool ok = true;
    for (int i = 1; ok && i < argc - 1; ++i) ok = writer.AddFolder(argv[i]);
    if (!ok || !writer.WriteFile(argv[argc - 1])) {
        std::fprintf(stderr, "demopack: %s\n", writer.Error().c_str());
        return 1;
    }
    std::printf("demopack: %s: %d files in %d directories\n", argv[argc - 1], writer.GetFileCount(),
                writer.GetDirectoryCount());
    return 0;
}
