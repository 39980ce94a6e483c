// Writes the seed inputs of the pack-file fuzz target: packs made by the pack writer, each followed
// by lookup paths (NUL-separated), so that every seed links, indexes and answers lookups.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpackwriter.h"

namespace {

// Small blocks keep the seeds small; the reader takes any block size.
constexpr uint32_t SEED_BLOCK_SIZE = 16;

// Takes the characters without the terminator. The text ends at its first NUL, so contents with a
// zero byte can't be made this way.
std::vector<uint8_t> Text(const char* text) {
    return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text));
}

// The name is also the seed's file name. fill puts the entries into the writer, and the paths are
// appended after the finished pack.
struct cSeed {
    const char* name;
    void (*fill)(cPackWriter& writer);
    std::vector<std::string> paths;
};

// Adds nothing, so the pack holds just what the writer makes for an empty root.
void EmptyRoot(cPackWriter&) {}

void Folders(cPackWriter& writer) {
    writer.AddFile("top.txt", Text("top"));
    writer.AddFile("Maps/level1.map", Text("map one"));
    // 37 bytes, so with blocks of 16 it needs three of them, the last one partly filled.
    writer.AddFile("Maps/level2.map", Text("map two, a little longer than a block"));
    writer.AddFile("Sounds/Music/theme.mus", Text("la"));
    writer.AddDirectory("Empty/Inner");
}

void GuidNames(cPackWriter& writer) {
    // The two numbers form the file name as eight hex digits each: 1 and 2 are looked up below as
    // 0000000100000002.tex.
    writer.AddGuidFile("Textures", 1, 2, "tex", Text("t1"));
    writer.AddGuidFile("Textures", 0xDEADBEEF, 0x0000ABCD, "tex", Text("t2"));
    writer.AddGuidFile("Textures/PC", 0x12345678, 0x9ABCDEF0, "averyverylongextension", Text("t3"));
    writer.AddGuidFile("", 0xFFFFFFFF, 0xFFFFFFFF, "obj", Text("root object"));
    writer.AddFile("Textures/readme.txt", Text("plain name beside GUID names"));
}

void ManyInOneFolder(cPackWriter& writer) {
    // The product wraps at 32 bits: i = 1 gives 9E3779B1 and i = 2 gives 3C6EF362. The names are
    // thus not added in sorted order, yet stay distinct because the factor is odd. Extensions go
    // round ob0, ob1, ob2, so a lookup must pair number and extension correctly.
    for (uint32_t i = 0; i < 40; ++i)
        writer.AddGuidFile("Objects", i * 2654435761u, i, "ob" + std::to_string(i % 3), {});
    writer.AddFile("Objects/Sub/last.bin", Text("z"));
}

bool WriteSeed(const std::string& folder, const cSeed& seed) {
    cPackWriter writer(SEED_BLOCK_SIZE);
    seed.fill(writer);
    std::vector<uint8_t> bytes = writer.Build();
    for (const std::string& path : seed.paths) {
        // The NUL goes before each path, so the first one also parts the paths from the pack. The
        // last path ends with the file and has no terminator.
        bytes.push_back(0);
        bytes.insert(bytes.end(), path.begin(), path.end());
    }
    const std::string path = folder + "/" + seed.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands on the left so that the file is closed even after a short write. Its result
    // counts too, because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

constexpr char USAGE[] =
    "usage: kg_packseeds <seed folder>\n"
    "Writes the pack-file fuzz target's seed inputs into the existing <seed folder>.\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // An argument that starts with a dash is taken for an unknown option, not a folder.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // The paths mix names as they were added with changed case, backslashes and a leading slash,
    // and with names that were never added, such as Maps/level3.map, or that cut an extension
    // short, such as .te for .tex.
    const cSeed seeds[] = {
        {"empty_root", &EmptyRoot, {"anything", "/"}},
        {"folders",
         &Folders,
         {"top.txt", "maps\\LEVEL2.MAP", "/Sounds/Music/theme.mus", "Empty/Inner/none", "Maps/level3.map",
          "Maps"}},
        {"guid_names",
         &GuidNames,
         {"textures/00000001"
          "00000002.tex",
          "Textures/DEADBEEF0000ABCD.TEX", "textures/pc/123456789ABCDEF0.averyverylongextension",
          "FFFFFFFFFFFFFFFF.obj", "Textures/readme.txt", "Textures/0000000100000002.te"}},
        {"many_in_one_folder",
         &ManyInOneFolder,
         {"Objects/9E3779B100000001.ob1", "objects/sub/LAST.bin", "Objects/0000000000000000.ob0",
          "Objects/Sub"}},
    };
    for (const cSeed& seed : seeds) {
        // Stops at the first failure; seeds written before it stay in the folder.
        if (!WriteSeed(argv[1], seed)) {
            std::fprintf(stderr, "packseeds: cannot write [%s/%s]\n", argv[1], seed.name);
            return 1;
        }
    }
    return 0;
}
