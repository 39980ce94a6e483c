/*
 * Exercises cFileSystem against a scratch directory that holds a data.pak, loose files or both.
 * Each test writes its files first and, where it needs the pack, calls Init, which loads the
 * directory; Open then takes a path from the pack or, failing that, from the disk. Results are
 * checked through the open file's m_bInPack and m_nStart, the bytes read and the captured log. The
 * data root, the loaded pack and the pool of open files are static state shared by the tests, so
 * files are closed and the fixture shuts down after each one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfilesystemfile.h"
#include "ccore/cpackfile.h"
#include "common/logcapture.h"
#include "common/packfixture.h"
#include "common/scratchdir.h"
#include "cpackwriter.h"
#include "win32/windows.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A data root with a data.pak from the project's writer and some loose files beside it.
class FileSystem : public ::testing::Test {
protected:
    // The root in force is copied before it is replaced, so that TearDown can put it back for
    // tests outside this fixture.
    void SetUp() override {
        m_saved = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
    }
    void TearDown() override {
        // Shutdown comes while the scratch directory still exists: m_dir is destroyed with the
        // fixture, after TearDown.
        cFileSystem::Shutdown();
        cFileSystem::SetDataRoot(m_saved.c_str());
    }
    // Fills the caller's writer and returns the same object, so a test can pass the result
    // straight to WritePack. The order of the A files matters, because the tests expect block
    // numbers that follow from it.
    static cPackWriter& Sample(cPackWriter& writer) {
        writer.SetFirstDataBlock(9);  // the root's top.txt takes block 9
        writer.AddFile("top.txt", Bytes("pack top"));
        writer.AddFile("A/B.ext", cTestBytes(5, 1));
        writer.AddFile("A/zero.bin", {});
        writer.AddFile("A/big.bin", cTestBytes(70000, 2));
        writer.AddFile("textures/stone.tex", Bytes("stone"));
        writer.AddGuidFile("textures", 1, 2, "tex", Bytes("guid texture"));
        return writer;
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on, and its own check of
    // Init or Open has to stop it.
    void WritePack(const cPackWriter& writer) { ASSERT_TRUE(writer.WriteFile(m_dir / "data.pak")); }
    void WritePack(const std::vector<uint8_t>& bytes) { m_dir.Write("data.pak", bytes); }
    std::string Root() const { return m_dir.Path(); }
    // Everything the open file holds, read in one call.
    static std::string ReadAll(cFileSystemFile* file) {
        // Asks for 16 bytes more than the size, so a read that runs past the end of the file shows
        // up as extra text in the comparison. The string is then cut to the count that Read
        // returned.
        std::string data(cFileSystem::GetSize(file) + 16, '\0');
        data.resize(cFileSystem::Read(file, data.data(), static_cast<uint32_t>(data.size())));
        return data;
    }

    cScratchDir m_dir;
    std::string m_saved;
};

TEST_F(FileSystem, PackEntriesAreFoundWithEitherSeparatorAndAnyCase) {
    cPackWriter writer;
    WritePack(Sample(writer));
    m_dir.MakeDir("A");
    // The loose file has the same path as a pack entry but other contents, so what is read tells
    // which of the two was opened.
    m_dir.Write("A/B.ext", Bytes("disk copy"));
    ASSERT_TRUE(cFileSystem::Init());
    ASSERT_TRUE(cFileSystem::GetPackFile().IsLoaded());

    std::string upperRoot = Root();
    // On a case-sensitive file system the upper-case root names no directory on disk, so that path
    // can be opened only if the pack lookup ignores case in the root as well as in the rest.
    std::transform(upperRoot.begin(), upperRoot.end(), upperRoot.begin(), ::toupper);
    const std::string same[] = {Root() + "\\A\\B.ext", Root() + "/a/b.EXT", upperRoot + "/A/B.ext"};
    for (const std::string& path : same) {
        cFileSystemFile* file = cFileSystem::Open(path.c_str());
        ASSERT_NE(file, nullptr) << path;
        EXPECT_TRUE(file->m_bInPack) << path;
        // m_nStart is a byte offset into data.pak: top.txt fills block 9, so the first file of A
        // starts at block 10, which is 10 * 32768 = 327680.
        EXPECT_EQ(file->m_nStart, 10u * 32768) << path;
        std::vector<uint8_t> want = cTestBytes(5, 1);
        EXPECT_EQ(ReadAll(file), std::string(want.begin(), want.end()));
        cFileSystem::Close(file);
    }
    // The two numbers given to AddGuidFile become the file name, each as eight hexadecimal digits:
    // 1 and 2 give 0000000100000002.
    cFileSystemFile* guid = cFileSystem::Open((Root() + "/textures/0000000100000002.tex").c_str());
    ASSERT_NE(guid, nullptr);
    EXPECT_EQ(ReadAll(guid), "guid texture");
    cFileSystem::Close(guid);

    // A doubled separator is not found in the pack: the disk's copy is opened instead.
    cFileSystemFile* doubled = cFileSystem::Open((Root() + "/A//B.ext").c_str());
    ASSERT_NE(doubled, nullptr);
    EXPECT_FALSE(doubled->m_bInPack);
    EXPECT_EQ(ReadAll(doubled), "disk copy");
    cFileSystem::Close(doubled);
}

TEST_F(FileSystem, ComponentsMatchWholeNamesAndOnlyPathsUnderTheRootAreLookedUp) {
    cPackWriter writer;
    WritePack(Sample(writer));
    ASSERT_TRUE(cFileSystem::Init());
    cLogCapture log;
    const std::string missing[] = {
        Root() + "/tex/stone.tex",  // "tex" is not "textures"
        Root(),                     // no longer than the root: disk only
        "/elsewhere/A/B.ext",       // the same tail under another root
        Root() + "X/A/B.ext",       // the root's text without its separator
        "A/B.ext",
    };
    // A path that misses the pack is still tried on disk, where none of these exist, so each one
    // must leave the disk file's message. Clearing the log makes the next path produce its own.
    for (const std::string& path : missing) {
        EXPECT_EQ(cFileSystem::Open(path.c_str()), nullptr) << path;
        EXPECT_TRUE(log.Contains("cBufferedFile::Failed to open [")) << path;
        log.Clear();
    }
    // A root given with its trailing separator.
    cFileSystem::SetDataRoot((Root() + "/").c_str());
    // The root now ends in a separator and the path has just one at that place; the lookup must
    // neither expect a second one nor lose the first letter of the name.
    cFileSystemFile* file = cFileSystem::Open((Root() + "/top.txt").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->m_bInPack);
    cFileSystem::Close(file);
}

TEST_F(FileSystem, FilesOfADirectoryStartAtConsecutiveBlocks) {
    cPackWriter writer;
    WritePack(Sample(writer));
    ASSERT_TRUE(cFileSystem::Init());
    // Start blocks follow from the sizes before them. B.ext has 5 bytes and takes all of block 10;
    // zero.bin is empty and takes no block, so big.bin starts at 11 as well.
    const struct {
        const char* name;
        uint32_t block, size;
    } cases[] = {{"A/B.ext", 10, 5}, {"A/zero.bin", 11, 0}, {"A/big.bin", 11, 70000}};
    for (const auto& c : cases) {
        cFileSystemFile* file = cFileSystem::Open((Root() + "/" + c.name).c_str());
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(file->m_nStart, c.block * 32768u) << c.name;
        EXPECT_EQ(cFileSystem::GetSize(file), c.size) << c.name;
        cFileSystem::Close(file);
    }
}

TEST_F(FileSystem, ReadsStopAtTheEndOfAPackEntryAndOfADiskFile) {
    cPackWriter writer;
    WritePack(Sample(writer));
    m_dir.Write("loose.bin", cTestBytes(1000, 4));
    ASSERT_TRUE(cFileSystem::Init());
    // Both kinds of file must behave alike at their end. The disk file ends by itself, but a pack
    // entry is a range inside data.pak, so Read has to limit the count to the entry's size.
    for (const char* name : {"A/B.ext", "loose.bin"}) {
        cFileSystemFile* file = cFileSystem::Open((Root() + "/" + name).c_str());
        ASSERT_NE(file, nullptr);
        uint32_t size = cFileSystem::GetSize(file);
        std::vector<uint8_t> data(size + 100, 0xEE);
        // Three bytes are left from here: position 2 of 5 in the pack entry, 997 of 1000 in the
        // loose file.
        cFileSystem::Seek(file, size - 3);
        EXPECT_EQ(cFileSystem::Read(file, data.data(), 100), 3u) << name;  // not the next file's bytes
        // The buffer was filled with 0xEE, so this shows that nothing was stored behind the three
        // bytes counted.
        EXPECT_EQ(data[3], 0xEE);
        EXPECT_EQ(cFileSystem::GetPosition(file), size);
        EXPECT_EQ(cFileSystem::Read(file, data.data(), 100), 0u);
        // Seek does not clamp: for the 5-byte entry the position becomes 55. A read from there
        // returns 0 instead of a count that wrapped below zero.
        cFileSystem::Seek(file, size + 50);  // accepted
        EXPECT_EQ(cFileSystem::GetPosition(file), size + 50);
        EXPECT_EQ(cFileSystem::Read(file, data.data(), 10), 0u);
        cFileSystem::Seek(file, 0);
        EXPECT_EQ(cFileSystem::Read(file, data.data(), 0), 0u);
        EXPECT_EQ(cFileSystem::Read(file, data.data(), size + 100), size);
        cFileSystem::Close(file);
    }
    // A short file read as a whole: an object-file reader asking for more learns the true count.
    cFileSystemFile* big = cFileSystem::Open((Root() + "/A/big.bin").c_str());
    // The entry's 70000 bytes spread over three blocks, 11 to 13, so this read also crosses block
    // boundaries.
    std::vector<uint8_t> data(80000);
    EXPECT_EQ(cFileSystem::Read(big, data.data(), 80000), 70000u);
    std::vector<uint8_t> want = cTestBytes(70000, 2);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), data.begin()));
    cFileSystem::Close(big);
}

TEST_F(FileSystem, ThePackKeepsOneOfTheFourEntries) {
    cPackWriter writer;
    WritePack(Sample(writer));
    ASSERT_TRUE(cFileSystem::Init());
    std::vector<cFileSystemFile*> open;
    // data.pak stays open while the pack is loaded and uses one entry of the pool. Every Open of a
    // pack file takes another one, even for the same path, so three are left.
    for (int i = 0; i < 3; ++i) {
        open.push_back(cFileSystem::Open((Root() + "/top.txt").c_str()));
        EXPECT_NE(open.back(), nullptr);
    }
    cLogCapture log;
    EXPECT_EQ(cFileSystem::Open((Root() + "/top.txt").c_str()), nullptr);
    // Create draws on the same pool as Open and fails in the same way.
    EXPECT_EQ(cFileSystem::Create((Root() + "/new.bin").c_str()), nullptr);
    EXPECT_TRUE(log.Lines().empty());  // no message for a full pool
    for (cFileSystemFile* file : open) cFileSystem::Close(file);
    // Closing gives the entries back, so the path that was refused above opens again.
    cFileSystemFile* again = cFileSystem::Open((Root() + "/top.txt").c_str());
    EXPECT_NE(again, nullptr);
    cFileSystem::Close(again);
}

TEST_F(FileSystem, MissingPackStartsWithEveryFileFromDisk) {
    m_dir.Write("loose.txt", Bytes("loose"));
    cLogCapture log;
    // A missing pack is no error: Init succeeds and leaves the pack unloaded.
    EXPECT_TRUE(cFileSystem::Init());
    // Named as the host names files: the data root and the name joined with '/'.
    EXPECT_TRUE(log.Contains("cBufferedFile::Failed to open [" + Root() + "/data.pak]", LOG_INFO));
    EXPECT_FALSE(log.Contains("\\"));
    EXPECT_FALSE(cFileSystem::GetPackFile().IsLoaded());
    cFileSystemFile* file = cFileSystem::Open((Root() + "/loose.txt").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "loose");
    cFileSystem::Close(file);
}

TEST_F(FileSystem, DirectoryMemoryFailureFailsInit) {
    cPackWriter writer;
    WritePack(Sample(writer));
    // The data.pak entry takes two read buffers (overlapped mode); the directory's region is next.
    PlatFailVirtualAllocAfter(2);
    cLogCapture log;
    // Running out of memory makes Init fail, unlike a missing or damaged pack, where it succeeds
    // and files come from the disk.
    EXPECT_FALSE(cFileSystem::Init());
    EXPECT_FALSE(cFileSystem::GetPackFile().IsLoaded());
    // The limit is raised out of reach again. It would otherwise stay in force for the Init below
    // and for later tests.
    PlatFailVirtualAllocAfter(0xFFFFFFFFu);
    EXPECT_TRUE(cFileSystem::Init());  // the next start-up has its memory
    EXPECT_TRUE(cFileSystem::GetPackFile().IsLoaded());
}

TEST_F(FileSystem, DamagedPackIsLoggedAndTreatedAsAbsent) {
    cPackWriter writer(64);
    writer.AddFile("dir/file.bin", Bytes("from the pack"));
    std::vector<uint8_t> good = writer.Build();
    m_dir.MakeDir("dir");
    // Same path as in the pack with other contents, so the read below proves that the damaged pack
    // was not used.
    m_dir.Write("dir/file.bin", Bytes("from disk"));
    // Each case overwrites one 32-bit field of a valid pack, and the reason names the check that
    // has to catch it. The last three change bytes 72, 112 and 116.
    const struct {
        size_t offset;
        uint32_t value;
        const char* reason;
    } cases[] = {
        {8, 1000, "the directory lies outside the file"},
        {64 + 8, 0x40000000u, "file entries lie outside the directory"},
        {64 + 48, 0x7FFFFF00u, "a file name lies outside the directory"},
        {64 + 52, 0xFFFFFF00u, "file data lies outside the file"},
    };
    for (const auto& c : cases) {
        // Starts from the good bytes each time, so that one case's damage does not carry over and
        // set off an earlier check in the next.
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[c.offset], &c.value, 4);
        WritePack(bad);
        cLogCapture log;
        EXPECT_TRUE(cFileSystem::Init()) << c.reason;
        EXPECT_TRUE(log.Contains("cFileSystem::Init damaged pack file [" + Root() +
                                 "/data.pak]: " + c.reason + "; reading every file from disk"))
            << c.reason;
        EXPECT_FALSE(cFileSystem::GetPackFile().IsLoaded());
        cFileSystemFile* file = cFileSystem::Open((Root() + "/dir/file.bin").c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file), "from disk");
        cFileSystem::Close(file);
        // data.pak itself was closed: all four entries are free.
        std::vector<cFileSystemFile*> open;
        for (int i = 0; i < cFileSystem::NUM_FILES; ++i)
            open.push_back(cFileSystem::Open((Root() + "/dir/file.bin").c_str()));
        EXPECT_EQ(std::count(open.begin(), open.end(), nullptr), 0);
        for (cFileSystemFile* f : open) cFileSystem::Close(f);
    }
    WritePack(std::vector<uint8_t>(10, 0));  // shorter than a header
    cLogCapture log;
    // With 10 bytes in the file, Init must stop at the header and still succeed, as with the other
    // kinds of damage.
    EXPECT_TRUE(cFileSystem::Init());
    EXPECT_TRUE(log.Contains("the header is short"));
}

TEST_F(FileSystem, CreateWritesWhereTheFileIsSeekedAndRefusesReadOnlyFiles) {
    std::string path = Root() + "/saved.bin";
    cFileSystemFile* out = cFileSystem::Create(path.c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->m_bInPack);
    EXPECT_EQ(cFileSystem::Write(out, "header--body", 12), 12u);
    // Overwrites the two dashes at offsets 6 and 7. The position is then 8, while the rest of the
    // file stays, so the contents are still 12 bytes: "header!!body".
    cFileSystem::Seek(out, 6);
    EXPECT_EQ(cFileSystem::Write(out, "!!", 2), 2u);  // patched after the content
    EXPECT_EQ(cFileSystem::GetPosition(out), 8u);
    EXPECT_EQ(cFileSystem::Write(out, "x", 0), 0u);
    cFileSystem::Close(out);
    cFileSystemFile* in = cFileSystem::Open(path.c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ReadAll(in), "header!!body");
    cFileSystem::Close(in);

    EXPECT_TRUE(cCore::FileExists(path.c_str()));
    EXPECT_TRUE(cCore::FileExists(Root().c_str()));
    EXPECT_FALSE(cCore::FileExists((Root() + "/none").c_str()));
    EXPECT_FALSE(cFileSystem::IsReadOnly(path.c_str()));
    chmod(path.c_str(), 0444);
    EXPECT_TRUE(cFileSystem::IsReadOnly(path.c_str()));
    // A file that does not exist does not count as read-only.
    EXPECT_FALSE(cFileSystem::IsReadOnly((Root() + "/none").c_str()));
    cLogCapture log;
    // The refusal is silent: the caller gets only the null pointer and has to ask IsReadOnly for
    // the cause.
    EXPECT_EQ(cFileSystem::Create(path.c_str()), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileSystem, NullFilesAssertAndBackupIsNotAvailable) {
    cLogCapture log;
    char byte;
    // A failed assertion is logged and the call goes on to return 0, so callers see an empty read
    // and not a stop.
    EXPECT_EQ(cFileSystem::Read(nullptr, &byte, 1), 0u);
    EXPECT_TRUE(log.Asserted("pFile != NULL"));
    m_dir.Write("one.bin", Bytes("1"));
    cFileSystemFile* file = cFileSystem::Open((Root() + "/one.bin").c_str());
    EXPECT_EQ(cFileSystem::Read(file, nullptr, 1), 0u);
    EXPECT_TRUE(log.Asserted("pData != NULL"));
    EXPECT_EQ(cFileSystem::Write(nullptr, &byte, 1), 0u);
    cFileSystem::Close(file);
    cFileSystem::Backup(nullptr);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "cFileSystem::Backup not implemented on DTW"));
    // These calls have no result to check; the test only needs them to return, with a null object
    // too.
    cFileSystem::NotifyState(true);
    cFileSystem::NotifyDebugger();
    cFileSystem::NotifyObject(nullptr);
}

TEST_F(FileSystem, ReadsOfOnePackEntryFromTwoThreadsInterleave) {
    cPackWriter writer;
    // Placed first so that shared.bin does not start at the beginning of the pack's data.
    writer.AddFile("first.bin", cTestBytes(100000, 5));
    writer.AddFile("shared.bin", cTestBytes(300000, 6));
    WritePack(writer);
    ASSERT_TRUE(cFileSystem::Init());
    std::string path = Root() + "/shared.bin";
    std::vector<uint8_t> want = cTestBytes(300000, 6);
    // Each thread opens the entry for itself and so has its own position, while the bytes come
    // from the one data.pak. If seeking and reading there were not one step, a thread could get
    // bytes from the other's place.
    auto reader = [&](uint32_t chunk, bool* ok) {
        cFileSystemFile* file = cFileSystem::Open(path.c_str());
        std::vector<uint8_t> got;
        std::vector<uint8_t> buffer(chunk);
        // Ends on the first read that returns 0. The chunk sizes differ, so the threads drift
        // apart: 300000 bytes take 300 reads of 1000, or 386 reads of 777 and one of 78.
        while (uint32_t n = cFileSystem::Read(file, buffer.data(), chunk))
            got.insert(got.end(), buffer.begin(), buffer.begin() + n);
        cFileSystem::Close(file);
        *ok = got == want;
    };
    // Each thread writes its own flag, and the worker's is read only after join.
    bool mainOk = false, workerOk = false;
    std::thread worker(reader, 777u, &workerOk);
    reader(1000u, &mainOk);
    worker.join();
    EXPECT_TRUE(mainOk);
    EXPECT_TRUE(workerOk);
}

TEST_F(FileSystem, StartingAgainLoadsTheNewPack) {
    cPackWriter first, second;
    first.AddFile("one.txt", Bytes("1"));
    second.AddFile("two.txt", Bytes("2"));
    WritePack(first);
    ASSERT_TRUE(cFileSystem::Init());
    EXPECT_EQ(cFileSystem::GetPackFile().GetFileCount(), 1);
    // The first pack is released before data.pak is overwritten on disk; the second Init must then
    // read the new directory and keep nothing of the old one.
    cFileSystem::Shutdown();
    WritePack(second);
    ASSERT_TRUE(cFileSystem::Init());
    cFileSystemFile* file = cFileSystem::Open((Root() + "/two.txt").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->m_bInPack);
    cFileSystem::Close(file);
}

}  // namespace
