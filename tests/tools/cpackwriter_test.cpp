/*
 * Builds packs with cPackWriter and reads the bytes back with cReader, a second reading of the
 * layout that shares no code with the writer, so that an error in the writer is not mirrored in
 * the check. A test adds files, calls Build, hands the bytes to a cReader, whose constructor walks
 * the whole directory, and compares the paths, offsets and sizes it lists. Bytes makes file
 * contents that can be made again for comparison. One test also goes through a scratch folder on
 * disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpackwriter.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    // The words are little-endian. The top byte is cast before the shift because a byte of 0x80 or
    // more, promoted to int, would be shifted into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// An independent reading of the layout: every file as "dir/name" with its data offset and size.
struct cEntry {
    std::string path;
    uint32_t offset;
    uint32_t size;
    bool guid;
};

// The header gives the string offset at 4, the directory's first block at 8 and the block size at
// 12. The directory starts with the 24-byte root node, so the cursor for the arrays starts just
// after it. The pack is held by reference and must outlive the reader.
struct cReader {
    const std::vector<uint8_t>& pack;
    size_t dir, strings, cursor;
    uint32_t block;
    std::vector<cEntry> entries;
    std::vector<std::string> order;  // directories in link order

    explicit cReader(const std::vector<uint8_t>& bytes) : pack(bytes) {
        block = Get32(pack, 12);
        dir = static_cast<size_t>(Get32(pack, 8)) * block;
        strings = dir + Get32(pack, 4);
        cursor = dir + 24;
        Link(dir, "");
    }
    std::string Name(uint32_t offset, bool guid) const {
        // A GUID name is stored as two 32-bit words followed by its extension, hence the 8 bytes
        // skipped. A plain name is just its zero-terminated text.
        const char* s = reinterpret_cast<const char*>(&pack[strings + offset + (guid ? 8 : 0)]);
        if (!guid) return s;
        char text[64];
        std::snprintf(text, sizeof(text), "%08X%08X.%s", Get32(pack, strings + offset),
                      Get32(pack, strings + offset + 4), s);
        return text;
    }
    // Nodes hold no array positions: a directory's file array and then its subdirectory array lie
    // wherever the cursor stands when it is visited. Both must be reserved before the recursion,
    // or the children would read the wrong bytes.
    void Link(size_t node, const std::string& path) {
        order.push_back(path);
        uint32_t files = Get32(pack, node + 8), subs = Get32(pack, node + 16), at = Get32(pack, node + 4);
        size_t fileArray = cursor;
        cursor += files * 8;
        size_t subArray = cursor;
        cursor += subs * 24;
        for (uint32_t i = 0; i < files; ++i) {
            uint32_t name = Get32(pack, fileArray + i * 8), size = Get32(pack, fileArray + i * 8 + 4);
            // The top bit of a file's name word marks a GUID name; the other 31 bits are the
            // string offset.
            bool guid = (name & 0x80000000u) != 0;
            entries.push_back({path + Name(name & 0x7FFFFFFFu, guid), at * block, size, guid});
            // Only a directory's first data block is stored, so each file's place follows from the
            // sizes before it, rounded up: with 512-byte blocks, 600 bytes take 2 and 0 bytes take
            // none.
            at += (size + block - 1) / block;
        }
        for (uint32_t i = 0; i < subs; ++i) {
            size_t sub = subArray + i * 24;
            Link(sub, path + Name(Get32(pack, sub), false) + "/");
        }
    }
};

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // The seed is the first byte, so files of different seeds differ from the start and a wrong
    // offset shows up in the comparison.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

TEST(PackWriter, HeaderAndDepthFirstDirectoryOrder) {
    cPackWriter writer(512);
    ASSERT_TRUE(writer.AddFile("top.txt", Bytes(3, 1)));
    ASSERT_TRUE(writer.AddFile("A/a1.bin", Bytes(600, 2)));
    ASSERT_TRUE(writer.AddFile("A\\Deep/d.bin", Bytes(1, 3)));
    ASSERT_TRUE(writer.AddFile("B/b.bin", Bytes(512, 4)));
    ASSERT_TRUE(writer.AddFile("a/a2.bin", Bytes(0, 5)));  // same directory as "A"
    ASSERT_TRUE(writer.AddDirectory("Empty/"));
    EXPECT_EQ(writer.GetFileCount(), 5);
    EXPECT_EQ(writer.GetDirectoryCount(), 5);
    std::vector<uint8_t> pack = writer.Build();

    EXPECT_EQ(Get32(pack, 8), 1u);  // the directory starts at the first block after the header
    EXPECT_EQ(Get32(pack, 12), 512u);
    uint32_t d = Get32(pack, 0);
    EXPECT_EQ(Get32(pack, 4), 24u * 5 + 8u * 5);  // nodes and entries, then the strings
    EXPECT_EQ(pack.size() % 512, 0u);

    cReader reader(pack);
    EXPECT_EQ(reader.cursor - reader.dir, Get32(pack, 4));
    EXPECT_LE(Get32(pack, 4), d);
    std::vector<std::string> order = {"", "A/", "A/Deep/", "B/", "Empty/"};
    EXPECT_EQ(reader.order, order);
    ASSERT_EQ(reader.entries.size(), 5u);
    // Not the order of adding: a directory's files come before those of its subdirectories, so
    // a2.bin, added last, precedes Deep/d.bin.
    const char* paths[] = {"top.txt", "A/a1.bin", "A/a2.bin", "A/Deep/d.bin", "B/b.bin"};
    const size_t sizes[] = {3, 600, 0, 1, 512};
    const uint8_t seeds[] = {1, 2, 5, 3, 4};
    uint32_t previousEnd = 512 * 2;  // header block and the one directory block
    for (size_t i = 0; i < 5; ++i) {
        const cEntry& e = reader.entries[i];
        EXPECT_EQ(e.path, paths[i]);
        EXPECT_EQ(e.size, sizes[i]);
        EXPECT_EQ(e.offset % 512, 0u);
        EXPECT_EQ(e.offset, previousEnd) << e.path;  // consecutive blocks in link order
        // The offsets run 1024, 1536, 2560, 2560, 2560: the empty a2.bin shares its offset with
        // d.bin. B/b.bin then starts at 3072, as d.bin's single byte fills a block.
        previousEnd = e.offset + (e.size + 511) / 512 * 512;
        std::vector<uint8_t> want = Bytes(sizes[i], seeds[i]);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), pack.begin() + e.offset)) << e.path;
    }
}

TEST(PackWriter, BlocksOfZeroSizeAndLargeFilesFromFirstDataBlock) {
    cPackWriter writer;
    writer.SetFirstDataBlock(10);
    ASSERT_TRUE(writer.AddFile("d/five", Bytes(5, 1)));
    ASSERT_TRUE(writer.AddFile("d/zero", {}));
    ASSERT_TRUE(writer.AddFile("d/big", Bytes(70000, 2)));
    std::vector<uint8_t> pack = writer.Build();
    cReader reader(pack);
    ASSERT_EQ(reader.entries.size(), 3u);
    EXPECT_EQ(reader.entries[0].offset, 10u * 32768);
    EXPECT_EQ(reader.entries[1].offset, 11u * 32768);
    EXPECT_EQ(reader.entries[2].offset, 11u * 32768);
    EXPECT_EQ(pack.size(), 14u * 32768);  // 70,000 bytes take three blocks
}

TEST(PackWriter, GuidNamesStoreTheirWordsAndExtension) {
    cPackWriter writer(64);
    ASSERT_TRUE(writer.AddGuidFile("textures", 1, 2, "tex", Bytes(10, 9)));
    std::vector<uint8_t> pack = writer.Build();
    cReader reader(pack);
    ASSERT_EQ(reader.entries.size(), 1u);
    EXPECT_TRUE(reader.entries[0].guid);
    EXPECT_EQ(reader.entries[0].path, "textures/0000000100000002.tex");

    // The text of a path collides with an entry added by its words, and the refused name is
    // reported in the case it was given.
    EXPECT_FALSE(writer.AddFile("Textures/0000000100000002.TEX", {}));  // the same name, case folded
    EXPECT_EQ(writer.Error(), "duplicate file [0000000100000002.TEX]");
    EXPECT_FALSE(writer.AddFile("a//b", {}));
    EXPECT_FALSE(writer.AddFile("dir/", {}));
    EXPECT_FALSE(writer.AddFile("/lead", {}));
}

TEST(PackWriter, FolderOnDiskWithGuidNamedFiles) {
    // A writable array, since mkdtemp replaces the X's in place.
    char folder[] = "/tmp/kg_packwriter_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string root = folder;
    auto put = [](const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    mkdir((root + "/Sub").c_str(), 0777);
    put(root + "/readme.txt", "hello");
    put(root + "/Sub/00000000DEADBEEF.obj", "guid");
    put(root + "/Sub/notaguid.obj", "plain");

    cPackWriter writer(128);
    ASSERT_TRUE(writer.AddFolder(root, "data"));
    std::vector<uint8_t> pack = writer.Build();
    cReader reader(pack);
    ASSERT_EQ(reader.entries.size(), 3u);
    EXPECT_EQ(reader.entries[0].path, "data/readme.txt");
    EXPECT_EQ(reader.entries[1].path, "data/Sub/00000000DEADBEEF.obj");
    EXPECT_TRUE(reader.entries[1].guid);
    EXPECT_EQ(reader.entries[2].path, "data/Sub/notaguid.obj");
    // The length is given because file data has no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pack[reader.entries[1].offset]), 4), "guid");

    std::string out = root + "/out.pak";
    ASSERT_TRUE(writer.WriteFile(out));
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), pack.size());
    EXPECT_FALSE(writer.AddFolder(root + "/missing"));
    EXPECT_FALSE(writer.WriteFile(root + "/missing/out.pak"));
    std::system(("rm -rf " + root).c_str());
}

TEST(PackWriter, EmptyPackHasARootOnly) {
    cPackWriter writer;
    std::vector<uint8_t> pack = writer.Build();
    // 24 bytes for the node and 1 for the terminating zero of the name.
    EXPECT_EQ(Get32(pack, 0), 25u);  // the root node and its empty name
    cReader reader(pack);
    EXPECT_TRUE(reader.entries.empty());
    EXPECT_EQ(pack.size(), 2u * 32768);
}

}  // namespace
