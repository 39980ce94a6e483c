/*
 * Builds pack files in memory with cPackWriter, loads them through cLinkedPack and checks which
 * paths are found, at which block and size, and which damaged packs are refused with which reason.
 * SamplePack feeds the lookup and count tests, and ExpectLookups runs a table of cases with and
 * without the index. Other tests patch the built bytes by offset, so they depend on the header
 * words at 0, 4, 8 and 12: directory size, string table offset inside the directory, directory
 * start block and block size.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ccore/cpackfile.h"
#include "common/packfixture.h"
#include "cpackwriter.h"

namespace {

// Copies the bytes instead of casting the pointer, so the offset needs no alignment; the value is
// read in the machine's own byte order. The caller must keep at + 4 within the buffer.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(&(*b)[at], &v, 4); }

// The block numbers in the lookup tables follow from this order. B.ext takes block 10; the empty
// zero.bin takes none and so shares number 11 with big.bin, whose 70000 bytes need three blocks of
// 32768 (11 to 13); stone.tex lands in 14 and the two GUID files in 15 and 16. Adding or
// reordering files shifts those numbers.
std::vector<uint8_t> SamplePack() {
    cPackWriter writer;
    writer.SetFirstDataBlock(9);  // the root's top.txt takes block 9, so A starts at block 10
    writer.AddFile("A/B.ext", cTestBytes(5, 1));
    writer.AddFile("A/zero.bin", {});
    writer.AddFile("A/big.bin", cTestBytes(70000, 2));
    writer.AddFile("textures/stone.tex", cTestBytes(40, 3));
    writer.AddGuidFile("textures", 1, 2, "tex", cTestBytes(9, 4));
    writer.AddGuidFile("textures", 0xDEADBEEF, 0x0000ABCD, "averyverylongextension", cTestBytes(3, 5));
    writer.AddFile("top.txt", cTestBytes(7, 6));
    return writer.Build();
}

// Block and size are compared when found is true; rows that expect a miss carry zeros as filler.
struct cLookup {
    const char* path;
    bool found;
    uint32_t block, size;
};

// Every lookup is made by the index and by the plain scan, which must agree.
void ExpectLookups(const std::vector<uint8_t>& pack, const std::vector<cLookup>& cases) {
    for (bool indexed : {true, false}) {
        cLinkedPack linked;
        // A failed ASSERT returns from this helper alone; the calling test runs on.
        ASSERT_TRUE(linked.Load(pack, indexed)) << linked.Reason();
        for (const cLookup& c : cases) {
            // No table expects 0xFFFF, so a Find that returns true without writing its outputs is
            // caught below.
            uint32_t block = 0xFFFF, size = 0xFFFF;
            EXPECT_EQ(linked.Pack().Find(c.path, &block, &size), c.found) << c.path << " indexed " << indexed;
            if (!c.found) continue;
            EXPECT_EQ(block, c.block) << c.path;
            EXPECT_EQ(size, c.size) << c.path;
        }
    }
}

// A doubled separator makes an empty component, which matches no name. "A" is a miss although the
// directory exists, because a lookup yields files.
TEST(PackFile, FindFollowsComponentsCaseAndBothSeparators) {
    ExpectLookups(SamplePack(), {
                                    {"A\\B.ext", true, 10, 5},
                                    {"a/b.EXT", true, 10, 5},
                                    {"\\A\\B.ext", true, 10, 5},  // one leading separator is skipped
                                    {"A/zero.bin", true, 11, 0},
                                    {"A/big.bin", true, 11, 70000},
                                    {"A//B.ext", false, 0, 0},
                                    {"//A/B.ext", false, 0, 0},
                                    {"A/B.ex", false, 0, 0},
                                    {"A/B.ext/", false, 0, 0},
                                    {"A", false, 0, 0},
                                    {"", false, 0, 0},
                                    {"tex/stone.tex", false, 0, 0},  // whole names only
                                    {"texturesx/stone.tex", false, 0, 0},
                                    {"Textures/STONE.TEX", true, 14, 40},
                                    {"top.txt", true, 9, 7},
                                    {"missing/top.txt", false, 0, 0},
                                });
}

// The name is the first word, then the second, each padded to eight digits: 1 and 2 give
// 0000000100000002. Dropped zeros or swapped words must miss. The last row holds exactly the first
// fourteen characters of the long extension, so a comparison cut off at fourteen would wrongly
// accept it.
TEST(PackFile, GuidNamesAreSixteenHexDigitsAPointAndTheExtension) {
    ExpectLookups(SamplePack(), {
                                    {"textures/0000000100000002.tex", true, 14 + 1, 9},
                                    {"textures/0000000100000002.TEX", true, 15, 9},
                                    {"textures/1000000002.tex", false, 0, 0},
                                    {"textures/0000000200000001.tex", false, 0, 0},
                                    {"textures/0000000100000002", false, 0, 0},
                                    {"textures/0000000100000002.te", false, 0, 0},
                                    // Extensions longer than fourteen characters are matched whole.
                                    {"textures/DEADBEEF0000ABCD.averyverylongextension", true, 16, 3},
                                    {"textures/deadbeef0000abcd.AVERYVERYLONGEXTENSION", true, 16, 3},
                                    {"textures/DEADBEEF0000ABCD.averyverylonge", false, 0, 0},
                                });
}

// The writer receives four distinct names, and the duplicates are made afterwards in the built
// bytes. With 64-byte blocks ab1 fills one block, ab2 takes the next, and both x files start at
// the one after that.
TEST(PackFile, FirstOfEqualNamesWins) {
    cPackWriter writer(64);
    writer.AddFile("d/ab1", cTestBytes(64, 1));
    writer.AddFile("d/ab2", cTestBytes(10, 2));
    writer.AddFile("e/x", {});
    writer.AddFile("E2/x", cTestBytes(1, 3));
    std::vector<uint8_t> pack = writer.Build();
    // Rename "ab2" to "AB1" and "E2" to "e" in the string table.
    uint32_t strings = Get32(pack, 8) * 64 + Get32(pack, 4);
    // The strings begin at the directory's start block times 64 plus the table's offset, and run
    // to the directory's end, hence the length of word 0 minus word 4.
    std::string table(reinterpret_cast<const char*>(&pack[strings]), Get32(pack, 0) - Get32(pack, 4));
    // The explicit length of 4 keeps the terminator in the search, so a longer name that starts
    // with ab2 cannot match.
    size_t at = table.find(std::string("ab2\0", 4));
    ASSERT_NE(at, std::string::npos);
    std::memcpy(&pack[strings + at], "AB1", 3);
    // The leading null pins the match to the start of a name, which is why the write below begins
    // at + 1.
    at = table.find(std::string("\0E2\0", 4));
    ASSERT_NE(at, std::string::npos);
    // The shorter name is padded with a null, so no string moves and the stored name offsets stay
    // valid.
    std::memcpy(&pack[strings + at + 1], "e\0", 2);
    cLinkedPack probe;
    ASSERT_TRUE(probe.Load(pack));
    uint32_t first = 0, size = 0;
    ASSERT_TRUE(probe.Pack().Find("d/ab1", &first, &size));
    // The 64-byte file must win over the 10-byte one in the next block. Both x files have the same
    // block number, so the size decides: 0 belongs to the first e, 1 to the renamed E2.
    ExpectLookups(pack, {{"d/AB1", true, first, 64}, {"e/x", true, first + 2, 0}});
}

TEST(PackFile, LinkCountsFilesAndDirectories) {
    cLinkedPack linked;
    ASSERT_TRUE(linked.Load(SamplePack()));
    EXPECT_EQ(linked.Pack().GetFileCount(), 7);
    // The root counts as a directory, beside A and textures.
    EXPECT_EQ(linked.Pack().GetDirectoryCount(), 3);
    EXPECT_EQ(linked.Pack().GetBlockSize(), 32768u);
}

// A pack whose directory is patched; the directory starts at block 1 of 64-byte blocks.
struct cCorruption {
    const char* what;
    size_t offset;  // from the pack's start
    uint32_t value;
    // Compared with the whole text of Reason(), which shows that the intended check refused the
    // pack and not another one.
    const char* reason;
};

TEST(PackFile, DamagedDirectoriesAreRefusedWithTheirReason) {
    cPackWriter writer(64);
    writer.AddFile("dir/file.bin", cTestBytes(100, 1));
    writer.AddGuidFile("dir", 1, 2, "obj", cTestBytes(10, 2));
    std::vector<uint8_t> pack = writer.Build();
    const uint32_t D = Get32(pack, 0), S = Get32(pack, 4);
    // Directory at 64: root (24), root's node array "dir" (24), dir's two entries (16), strings.
    const size_t root = 64, dirNode = 88, entries = 112;
    // The offsets above hold if the strings follow directly on 24 + 24 + 16 bytes of nodes and
    // entries; a changed layout stops the test here.
    ASSERT_EQ(S, 64u);
    // Values lie just past a limit or are big enough to wrap. A file count of 0x40000000 times 8
    // bytes an entry is 2^33, which is 0 in 32 bits. Three entries for dir would run from
    // directory offset 48 to 72, into the strings that begin at 64. D - S is the first offset
    // behind the string table. The top bit of a name offset marks a GUID name; at D - S - 4 its
    // first word fits and its second does not.
    const std::vector<cCorruption> cases = {
        {"block size 0", 12, 0, "the block size is 0"},
        {"directory smaller than a node", 0, 20, "the directory has no root"},
        {"string table past the directory", 4, D + 1, "the string table lies outside the directory"},
        {"string table over the root", 4, 8, "the string table lies outside the directory"},
        {"directory past the end", 8, 1000, "the directory lies outside the file"},
        {"directory over the header", 8, 0, "the directory lies outside the file"},
        {"directory size past the end", 0, 0x7FFFFFFF, "the directory lies outside the file"},
        {"directory size near the limit", 0, 0xFFFFFFF0u, "the directory is too large"},
        {"root file count", root + 8, 0x40000000, "file entries lie outside the directory"},
        {"root subdirectory count", root + 16, 3, "directory nodes lie outside the directory"},
        {"subdirectory file count", dirNode + 8, 3, "file entries lie outside the directory"},
        {"directory name offset", dirNode + 0, D - S, "a directory name lies outside the directory"},
        {"file name offset", entries + 0, 0x7FFFFF00, "a file name lies outside the directory"},
        {"GUID name words past the end", entries + 8, (D - S - 4) | 0x80000000u,
         "a file name lies outside the directory"},
        {"file size past the end", entries + 4, 0xFFFFFF00u, "file data lies outside the file"},
        {"first block past the end", dirNode + 4, 0x7FFFFFFF, "file data lies outside the file"},
    };
    for (const cCorruption& c : cases) {
        // Each case damages a fresh copy, so one refusal cannot hide another.
        std::vector<uint8_t> bad = pack;
        Put32(&bad, c.offset, c.value);
        cLinkedPack linked;
        EXPECT_FALSE(linked.Load(bad)) << c.what;
        EXPECT_EQ(linked.Reason(), c.reason) << c.what;
        EXPECT_FALSE(linked.Pack().IsLoaded()) << c.what;
    }
    // The last name without its terminator.
    std::vector<uint8_t> bad = pack;
    // The directory's last byte is the terminator of its last string; without it that name runs to
    // the end of the table.
    bad[64 + D - 1] = 'x';
    cLinkedPack linked;
    EXPECT_FALSE(linked.Load(bad));
    EXPECT_EQ(linked.Reason(), "a file name lies outside the directory");
    // Ten bytes end inside the third header word. Reusing linked also shows that a new refusal
    // replaces the former reason.
    std::vector<uint8_t> shortPack(pack.begin(), pack.begin() + 10);
    EXPECT_FALSE(linked.Load(shortPack));
    EXPECT_EQ(linked.Reason(), "the header is short");
}

TEST(PackFile, NestingDeeperThanAnyPathIsRefused) {
    std::string deep;
    for (int i = 0; i < cPackFile::MAX_DEPTH; ++i) deep += "d/";
    cPackWriter ok(64), tooDeep(64);
    // Without its first "d/" the path has MAX_DEPTH - 1 directories, which makes MAX_DEPTH levels
    // with the root and is accepted. The full path is one level too deep.
    ok.AddFile(deep.substr(2) + "f", {1});
    tooDeep.AddFile(deep + "f", {1});
    cLinkedPack a, b;
    EXPECT_TRUE(a.Load(ok.Build())) << a.Reason();
    EXPECT_FALSE(b.Load(tooDeep.Build()));
    EXPECT_EQ(b.Reason(), "directories are nested too deep");
}

TEST(PackFile, IndexAndScanAgreeOnALargePack) {
    cPackWriter writer(512);
    // The fixed seed gives the same pack on each run. Even i adds a plain file and odd i a GUID
    // file: i = 10 becomes type10/sub1/File10.bin.
    std::mt19937 random(7);
    std::vector<std::string> paths;
    for (int i = 0; i < 3000; ++i) {
        std::string dir =
            "type" + std::to_string(i % 17) + (i % 5 == 0 ? "/sub" + std::to_string(i % 3) : "");
        uint32_t first = random(), second = random();
        if (i % 2) {
            writer.AddGuidFile(dir, first, second, "ob" + std::to_string(i % 4),
                               cTestBytes(random() % 2000, 1));
            // The expected path is spelled out by hand, with both words padded to eight digits, so
            // the naming rule is checked against the writer's two raw words.
            char name[64];
            std::snprintf(name, sizeof(name), "/%08X%08X.ob%d", first, second, i % 4);
            paths.push_back(dir + name);
        } else {
            std::string path = dir + "/File" + std::to_string(i) + ".bin";
            writer.AddFile(path, cTestBytes(random() % 700, 2));
            paths.push_back(path);
        }
    }
    std::vector<uint8_t> pack = writer.Build();
    cLinkedPack indexed, scanned;
    ASSERT_TRUE(indexed.Load(pack, true));
    ASSERT_TRUE(scanned.Load(pack, false));
    EXPECT_EQ(indexed.Pack().GetFileCount(), 3000);
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string path = paths[i];
        // Every third path is looked up in lower case and must still be found; every seventh gets
        // an extra x and must miss. i = 21 does both.
        if (i % 3 == 0)
            for (char& c : path) c = static_cast<char>(std::tolower(c));
        if (i % 7 == 0) path += "x";
        uint32_t b1 = 0, s1 = 0, b2 = 0, s2 = 0;
        bool f1 = indexed.Pack().Find(path.c_str(), &b1, &s1);
        bool f2 = scanned.Pack().Find(path.c_str(), &b2, &s2);
        ASSERT_EQ(f1, f2) << path;
        EXPECT_EQ(f1, i % 7 != 0) << path;
        // Compared on a miss as well: index and scan must leave the outputs in the same state.
        EXPECT_EQ(b1, b2) << path;
        EXPECT_EQ(s1, s2) << path;
    }
}

}  // namespace
