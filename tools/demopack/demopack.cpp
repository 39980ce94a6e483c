// Writes the demo content's data.pak: every file under the content folder, GUID-named files as such.
#include <cstdio>

#include "cpackwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <content folder> <data.pak>\n", argv[0]);
        return 2;
    }
    cPackWriter writer;
    if (!writer.AddFolder(argv[1]) || !writer.WriteFile(argv[2])) {
        std::fprintf(stderr, "demopack: %s\n", writer.Error().c_str());
        return 1;
    }
    std::printf("demopack: %s: %d files in %d directories\n", argv[2], writer.GetFileCount(),
                writer.GetDirectoryCount());
    return 0;
}
