/*
 * Exercises the memory-card save layer on real files in a scratch folder, judging it by its status
 * word, its return values and the bytes left on disk. The fixture points the data root at the
 * scratch folder and calls Init again, so the layer works in the save folder beside it. Its Save
 * and Load fill in a request and pass it on, and GetStatus then tells how the call went. Free disk
 * space, the clock and a failing write are set through platform hooks outside the fixture, so
 * TearDown puts the first two back.
 */
#include "eengine/esave/ememcardplatform.h"
#include "eengine/esave/estorage.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/esave/ememcardloadrequest.h"
#include "eengine/esave/ememcardsaverequest.h"
#include "win32/winfile.h"
#include "win32/winfileio.h"
#include "win32/wintime.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace mc = eMemCardPlatform;

// A missing file reads as an empty vector rather than an error, so a comparison with expected
// bytes fails on its own.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Byte i is (seed + 7i) modulo 256, so seed 3 gives 3, 10, 17. Two different seeds differ at every
// position, which lets a comparison tell an old item from its replacement.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Files left in a folder whose names end in the temporary extension.
int TempFiles(const std::string& folder) {
    int n = 0;
    WIN32_FIND_DATAA entry;
    HANDLE h = FindFirstFileA((folder + "/*.tmp").c_str(), &entry);
    // No match and no folder both count as zero. The do loop counts the entry FindFirstFileA has
    // already delivered before asking for the next.
    if (h == INVALID_HANDLE_VALUE) return 0;
    do ++n;
    while (FindNextFileA(h, &entry));
    FindClose(h);
    return n;
}

// A data root "<scratch>/data" and its save root "<scratch>/save", on the frozen test clock.
class MemCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before the root changes, since TearDown has to give it back. Init follows each
        // change of root, here and there, so that the layer uses the new place.
        m_previousRoot = cFileSystem::GetDataRoot();
        m_scratch.MakeDir("data");
        m_root = m_scratch.MakeDir("save");
        cFileSystem::SetDataRoot((m_scratch / "data").c_str());
        mc::Init();
        mc::ClearStatus();
        PlatFreezePerformanceCounter(TRUE);
        PlatSetDiskFreeSpace(PLAT_DISK_FREE_SPACE_REAL);
    }
    // Undoes settings that outlast the fixture; left in place, a frozen counter or a faked free
    // space would reach the tests that run next in this process.
    void TearDown() override {
        PlatSetDiskFreeSpace(PLAT_DISK_FREE_SPACE_REAL);
        PlatFreezePerformanceCounter(FALSE);
        cFileSystem::SetDataRoot(m_previousRoot.c_str());
        mc::Init();
    }

    int32_t Save(const char* folder, const char* name, const Bytes& data, bool overwrite = false,
                 uint32_t header = 0) {
        eMemCardSaveRequest request;
        request.m_szFolder = folder;
        request.m_szName = name;
        // A header of 0 stands for the running build's id, so a test can ask for another build's
        // id but not for 0.
        request.m_nHeader = header ? header : cCore::GetBuildId();
        request.m_pData = data.data();
        request.m_nSize = static_cast<int32_t>(data.size());
        request.m_bOverwrite = overwrite;
        request.m_bFlag = true;
        return mc::Save(request);
    }
    // Loads into a buffer of the size; the status word says how it went.
    Bytes Load(const char* folder, const char* name, size_t size, uint32_t header = 0) {
        // The buffer starts as zeros and comes back whatever happens, so its contents mean
        // something only when the status is STATUS_OK.
        Bytes out(size);
        eMemCardLoadRequest request;
        request.m_szFolder = folder;
        request.m_szName = name;
        request.m_nHeader = header ? header : cCore::GetBuildId();
        request.m_pData = out.data();
        request.m_nSize = static_cast<int32_t>(size);
        mc::Load(request);
        return out;
    }
    std::string Item(const std::string& folder, const std::string& name) const {
        return m_root + "/" + folder + "/" + name + ".sav";
    }
    std::vector<std::string> List(const char* folder) {
        std::vector<std::string> names;
        cFixedString name;
        uint64_t time = 0;
        // ListSaves hands out one name a call and keeps its place between calls, so looping until
        // it answers false also lets the next listing start from the top.
        while (mc::ListSaves(folder, &name, &time)) {
            EXPECT_NE(time, 0u);
            names.push_back(name.c_str());
        }
        return names;
    }
    static LONGLONG Counter() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }

    cScratchDir m_scratch;
    std::string m_root;
    std::string m_previousRoot;
};

TEST_F(MemCardTest, ItemBytesAreBuildIdCrcSizeAndDataAndLoadBack) {
    Bytes data = Pattern(5000, 3);
    Save("Ann", "Ann1.sav", data);
    ASSERT_EQ(mc::GetStatus(), mc::STATUS_OK);
    Bytes expected;
    // The header is 12 bytes and its CRC covers the data alone, neither the id nor the size; a
    // 5000-byte item therefore makes a file of 5012.
    Put32(expected, cCore::GetBuildId());
    Put32(expected, static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
    Put32(expected, static_cast<uint32_t>(data.size()));
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(ReadFile(Item("Ann", "Ann1.sav")), expected);
    EXPECT_EQ(TempFiles(m_root + "/Ann"), 0);

    EXPECT_EQ(Load("Ann", "Ann1.sav", data.size()), data);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    uint64_t time = 0;
    EXPECT_TRUE(mc::Exists("Ann", "Ann1.sav", &time));
    EXPECT_NE(time, 0u);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
}

TEST_F(MemCardTest, ExistingItemNeedsOverwriteWhichSkipsTheSpaceCheck) {
    Save("Ann", "Ann", Pattern(100, 1));
    Bytes before = ReadFile(Item("Ann", "Ann"));
    // The return value is 1 here and also after successful saves further down, so only the status
    // tells a refusal from a success.
    EXPECT_EQ(Save("Ann", "Ann", Pattern(100, 9)), 1);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_EXISTS);
    EXPECT_EQ(ReadFile(Item("Ann", "Ann")), before);

    PlatSetDiskFreeSpace(0);
    Save("Ann", "Ann", Pattern(100, 9), true);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    EXPECT_EQ(Load("Ann", "Ann", 100), Pattern(100, 9));
}

TEST_F(MemCardTest, NewItemBeyondFreeSpaceWritesNothing) {
    // One byte short of the 300032 needed, so 300031 is free, and the refused save returns that
    // free amount. Further down the exact size is accepted, so the limit itself counts as enough.
    PlatSetDiskFreeSpace(mc::SaveSize(0, 1, 294912) - 1);
    EXPECT_EQ(Save("Ann", "Ann1.sav", Pattern(294912, 1)), mc::SaveSize(0, 1, 294912) - 1);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NO_SPACE);
    struct stat st;
    EXPECT_NE(stat((m_root + "/Ann").c_str(), &st), 0);  // not even the folder or a temporary file

    PlatSetDiskFreeSpace(mc::SaveSize(0, 1, 294912));
    Save("Ann", "Ann1.sav", Pattern(294912, 1));
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
}

TEST_F(MemCardTest, DamagedOrMismatchedItemsGive11AndMissingOnes10) {
    Bytes data = Pattern(300, 5);
    Save("Ann", "Ann", data);
    std::string path = Item("Ann", "Ann");
    Bytes good = ReadFile(path);

    Load("Ann", "Ann", data.size(), cCore::GetBuildId() ^ 2);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_DAMAGED) << "another build";
    Load("Ann", "Ann", data.size() - 1);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_DAMAGED) << "another size";

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes flipped = good;
    // Skips the 12 header bytes to hit data byte 77. One changed bit leaves the length right, so
    // the CRC alone can reveal it.
    flipped[12 + 77] ^= 0x10;
    std::vector<Case> cases = {{"flipped data byte", flipped},
                               {"cut in the data", Bytes(good.begin(), good.end() - 1)},
                               {"cut in the header", Bytes(good.begin(), good.begin() + 10)},
                               {"empty", {}}};
    for (const Case& c : cases) {
        m_scratch.Write("save/Ann/Ann.sav", c.bytes);
        // Without this the STATUS_DAMAGED of the case before could pass for this one's result.
        mc::ClearStatus();
        Load("Ann", "Ann", data.size());
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_DAMAGED) << c.what;
    }
    Load("Ann", "Bob", data.size());
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND);
    EXPECT_FALSE(mc::Exists("Ann", "Bob"));
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND);
}

TEST_F(MemCardTest, WithoutTheRootEveryOperationGives13) {
    std::system(("rm -rf '" + m_root + "'").c_str());
    // Clears after each check, so the next operation has to raise the status itself rather than
    // inherit it.
    auto expect13 = [](const char* what) {
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_NO_ROOT) << what;
        mc::ClearStatus();
    };
    mc::CheckDevice();
    expect13("CheckDevice");
    EXPECT_FALSE(mc::IsSaveRootPresent());
    Save("Ann", "Ann", Pattern(10, 1));
    expect13("Save");
    Load("Ann", "Ann", 10);
    expect13("Load");
    mc::Delete("Ann", "Ann", true);
    expect13("Delete");
    EXPECT_FALSE(mc::Exists("Ann", "Ann"));
    expect13("Exists");
    cFixedString name;
    uint64_t time;
    EXPECT_FALSE(mc::ListSaves("", &name, &time));
    expect13("ListSaves");
    EXPECT_EQ(mc::FreeSpace(), 0);
    expect13("FreeSpace");
    struct stat st;
    // None of the calls, Save included, may bring the missing root back.
    EXPECT_NE(stat(m_root.c_str(), &st), 0);
}

TEST_F(MemCardTest, DeleteNeedsForceAndAMainItemTakesItsFolder) {
    Save("Ann", "Ann", Pattern(10, 1));
    Save("Ann", "Ann1.sav", Pattern(10, 2));
    Save("Bob", "Bob", Pattern(10, 3));
    EXPECT_EQ(mc::Delete("Ann", "Ann1.sav", false), 1);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_EXISTS);
    EXPECT_TRUE(mc::Exists("Ann", "Ann1.sav"));

    mc::Delete("Ann", "Ann1.sav", true);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    EXPECT_FALSE(mc::Exists("Ann", "Ann1.sav"));
    mc::Delete("Ann", "Ann1.sav", true);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND);

    // Another numbered item is added so that the folder is not empty when its main item, the one
    // named like the folder, is deleted. The folder then goes with everything in it, and Bob's
    // stays.
    Save("Ann", "Ann2.sav", Pattern(10, 2));
    mc::Delete("Ann", "Ann", true);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    struct stat st;
    EXPECT_NE(stat((m_root + "/Ann").c_str(), &st), 0);
    EXPECT_TRUE(mc::Exists("Bob", "Bob"));
}

TEST_F(MemCardTest, SizesAndFreeSpace) {
    // The sizes are whole 1024-byte blocks: 3072 is 3 of them, 65536 + 3072 = 68608 is 67, and
    // 294912 + 5120 = 300032 is 293.
    EXPECT_EQ(mc::SaveSize(0, 0, 0), 3072);
    EXPECT_EQ(mc::SaveSize(65536, 0, 0), 68608);
    EXPECT_EQ(mc::SaveSize(0, 1, 294912), 300032);
    EXPECT_EQ(mc::SavesThatFit(0, 0, 0), 2730);
    // Sizes from data that overflow 32 bits saturate instead of wrapping.
    EXPECT_EQ(mc::SaveSize(INT32_MAX, 0, 0), INT32_MAX);
    // The product is 10^10, far above INT32_MAX, so the size stops at that maximum and the count
    // below comes out as 0.
    EXPECT_EQ(mc::SaveSize(0, 100000, 100000), INT32_MAX);
    EXPECT_EQ(mc::SavesThatFit(0, 100000, 100000), 0);
    EXPECT_EQ(mc::GetBlockSize(), 1024);

    // 2^40 bytes are cut to a cap of 51200000, which is 50000 blocks; below the cap the figure
    // comes through as it is, as with 12345.
    PlatSetDiskFreeSpace(1ull << 40);
    EXPECT_EQ(mc::FreeSpace(), 51200000);
    PlatSetDiskFreeSpace(12345);
    EXPECT_EQ(mc::FreeSpace(), 12345);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
}

// The check before writing a main item and numbered ones: what the items there already take is not
// needed again, a status left standing answers 0 without testing, and too little space gives 8.
// The numbered items are named by the format as their callers save them ("Hero1.sav", whose file
// is "Hero1.sav.sav").
TEST_F(MemCardTest, SpaceNeededCountsOnlyTheMissingItems) {
    const Bytes main(5000, 1), extra(3000, 2);
    ASSERT_EQ(Save("Hero", "Hero", main), 1);
    for (const char* name : {"Hero1.sav", "Hero2.sav", "Hero3.sav"}) ASSERT_EQ(Save("Hero", name, extra), 1);
    // An item named without the format's extension is another item.
    ASSERT_EQ(Save("Hero", "Hero4", extra), 1);
    mc::ClearStatus();
    // The full set less what is there: the main item and the first three numbered ones exist, so
    // this is the cost of the two still missing. One byte less than that is made free, which must
    // be refused.
    const int32_t missing = mc::SaveSize(5000, 5, 3000) - mc::SaveSize(5000, 3, 3000);
    PlatSetDiskFreeSpace(static_cast<uint64_t>(missing) - 1);
    EXPECT_EQ(mc::GetSpaceNeeded("Hero", "%s%i.sav", 5000, 5, 3000), missing);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NO_SPACE);
    // The 8 stands: the next check answers 0 and tests nothing.
    PlatSetDiskFreeSpace(1ull << 30);
    EXPECT_EQ(eStorage::GetSpaceNeeded("Hero", "%s%i.sav", 5000, 5, 3000), 0);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NO_SPACE);
    mc::ClearStatus();
    EXPECT_EQ(eStorage::GetSpaceNeeded("Hero", "%s%i.sav", 5000, 5, 3000), 0) << "it fits";
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    // Every item there: nothing is needed, even with no space at all.
    PlatSetDiskFreeSpace(0);
    EXPECT_EQ(eStorage::GetSpaceNeeded("Hero", "%s%i.sav", 5000, 3, 3000), 0);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    // A new profile needs the whole set.
    EXPECT_EQ(eStorage::GetSpaceNeeded("Other", "%s%i.sav", 5000, 2, 3000),
              mc::SaveSize(5000, 2, 3000) - mc::SaveSize(0, 0, 3000));
    // Free space is still 0 from the step before, so any need above zero has to be refused.
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NO_SPACE);
    // Without the save root: 13 and 0.
    mc::ClearStatus();
    std::system(("rm -rf '" + m_root + "'").c_str());
    EXPECT_EQ(eStorage::GetSpaceNeeded("Hero", "%s%i.sav", 5000, 5, 3000), 0);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NO_ROOT);
}

TEST_F(MemCardTest, FreeSpaceAsksTheSaveRootsVolume) {
    // From a working directory that no longer exists only the root's volume can answer.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    std::string gone = m_scratch.MakeDir("gone");
    ASSERT_EQ(chdir(gone.c_str()), 0);
    rmdir(gone.c_str());
    // Kept in a variable so that the working directory is put back before the result is checked;
    // later tests would otherwise run from a deleted folder.
    int32_t space = mc::FreeSpace();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_GT(space, 0);
}

TEST_F(MemCardTest, ListingGivesTitlesAndRestartsForAnotherFolder) {
    m_scratch.MakeDir("save/Empty");
    EXPECT_TRUE(List("Empty").empty());
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);

    Save("Ann", "Ann", Pattern(10, 1));
    Save("Ann", "Ann1.sav", Pattern(10, 2));
    Save("Ann", "Ann2.sav", Pattern(10, 3));
    Save("Bob", "Bob1.sav", Pattern(10, 4));
    EXPECT_EQ(List("Ann"), (std::vector<std::string>{"Ann", "Ann1.sav", "Ann2.sav"}));
    // An empty folder name lists the root's folders, and a folder with no items counts too.
    EXPECT_EQ(List(""), (std::vector<std::string>{"Ann", "Bob", "Empty"}));

    // Broken off after one entry: a listing of another folder starts afresh.
    cFixedString name;
    uint64_t time;
    ASSERT_TRUE(mc::ListSaves("Ann", &name, &time));
    EXPECT_EQ(List("Bob"), (std::vector<std::string>{"Bob1.sav"}));
    EXPECT_EQ(List("Ann"), (std::vector<std::string>{"Ann", "Ann1.sav", "Ann2.sav"}));
}

TEST_F(MemCardTest, FormatRecreatesTheRootOrReportsFailure) {
    Save("Ann", "Ann", Pattern(10, 1));
    cLogCapture log;
    mc::Format();
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    EXPECT_TRUE(log.Contains("Format successful"));
    EXPECT_TRUE(mc::IsSaveRootPresent());
    EXPECT_FALSE(mc::Exists("Ann", "Ann"));

    // The root cannot be made again: its parent is read-only (or, for a user whom permissions do not
    // bind, is no directory at all).
    std::system(("rm -rf '" + m_root + "'").c_str());
    std::string parent = m_scratch / "ro";
    if (geteuid() != 0) {
        m_scratch.MakeDir("ro");
        m_scratch.MakeDir("ro/data");
        chmod(parent.c_str(), 0555);
    } else {
        m_scratch.Write("ro", {1});
    }
    cFileSystem::SetDataRoot((parent + "/data").c_str());
    mc::Init();
    log.Clear();
    mc::Format();
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_FORMAT_FAILED);
    EXPECT_TRUE(log.Contains("Format failed"));
    // Makes the folder writable again so that its contents can be removed.
    chmod(parent.c_str(), 0755);
}

TEST_F(MemCardTest, SaveDeleteAndFormatWaitAtLeast100ms) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The frequency is ticks per second, so a tenth of it is 100 ms. The counter was frozen in
    // SetUp, so the ticks counted come from the operations' own waits and not from the time the
    // disk takes.
    const LONGLONG wait = frequency.QuadPart / 10;
    LONGLONG start = Counter();
    Save("Ann", "Ann", Pattern(10, 1));
    EXPECT_GE(Counter() - start, wait);
    start = Counter();
    mc::Delete("Ann", "Ann", true);
    EXPECT_GE(Counter() - start, wait);
    start = Counter();
    mc::Format();
    EXPECT_GE(Counter() - start, wait);
}

TEST_F(MemCardTest, FailedWriteKeepsTheOldItemAndLeavesNoTemporaryFile) {
    Save("Ann", "Ann", Pattern(1000, 1));
    Bytes before = ReadFile(Item("Ann", "Ann"));
    // Armed only after the first save, so that the overwrite is the one to fail. The old bytes
    // must then still be there, which rules out writing over the item in place.
    PlatFailNextWrite();
    Save("Ann", "Ann", Pattern(1000, 9), true);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_CREATE_FAILED);
    EXPECT_EQ(ReadFile(Item("Ann", "Ann")), before);
    EXPECT_EQ(TempFiles(m_root + "/Ann"), 0);
}

TEST_F(MemCardTest, SaveKilledBeforeTheRenameKeepsTheOldItem) {
    Save("Ann", "Ann", Pattern(294912, 1));
    Bytes before = ReadFile(Item("Ann", "Ann"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file-size limit kills the writer once the header is in the temporary file.
        rlimit limit = {12, 12};
        // Twelve bytes is exactly the header, so the data is what goes over the limit; SIGXFSZ
        // then ends the process by default, without any cleanup code running.
        setrlimit(RLIMIT_FSIZE, &limit);
        Save("Ann", "Ann", Pattern(294912, 9), true);
        // Reached only when the signal did not come, and WIFSIGNALED then fails in the parent.
        // _exit keeps the child from running the rest of the tests and the exit handlers it
        // inherited.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFile(Item("Ann", "Ann")), before);
    EXPECT_EQ(Load("Ann", "Ann", 294912), Pattern(294912, 1));
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    // The next save of the item takes the dead writer's temporary file with it.
    Save("Ann", "Ann", Pattern(294912, 4), true);
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    EXPECT_EQ(TempFiles(m_root + "/Ann"), 0);
}

TEST_F(MemCardTest, NamesThatLeaveTheirFolderAreRefused) {
    m_scratch.Write("outside.sav", {1, 2, 3});
    m_scratch.MakeDir("save/Ann");
    // Parent and current folder, both separators, a colon, an empty name, a control character, a
    // wildcard and null are each tried as item and as folder. Ann exists already, so a bad item
    // name is not refused for want of its folder.
    const char* bad[] = {"..", ".", "a/b", "a\\b", "c:x", "", "a\x01", "*", nullptr};
    for (const char* name : bad) {
        std::string label = name ? name : "(null)";
        Save("Ann", name, Pattern(10, 1));
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_CREATE_FAILED) << label;
        Save(name, "Ann", Pattern(10, 1));
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_CREATE_FAILED) << label;
        Load("Ann", name, 3);
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND) << label;
        EXPECT_FALSE(mc::Exists(name, "x"));
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND) << label;
        // Folder and item are the same name, the form that takes a whole folder away. With ".."
        // that would be the scratch folder with the data in it, which the stat of data below
        // checks.
        mc::Delete(name, name, true);
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND) << label;
    }
    cFixedString title;
    uint64_t time;
    EXPECT_FALSE(mc::ListSaves("..", &title, &time));
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_NOT_FOUND);
    // Nothing outside the root was touched, and nothing was made inside it.
    EXPECT_EQ(ReadFile(m_scratch / "outside.sav"), (Bytes{1, 2, 3}));
    struct stat st;
    EXPECT_EQ(stat((m_scratch / "data").c_str(), &st), 0);
    EXPECT_EQ(List("Ann"), std::vector<std::string>{});
    EXPECT_EQ(List(""), std::vector<std::string>{"Ann"});
}

TEST_F(MemCardTest, RequestsCountAndTheFirstOpensStorage) {
    // Starts from a status that is not OK, so that a reset by a constructor shows. A nested save
    // request leaves the status alone, while the first load request resets it again: the two kinds
    // keep separate counts.
    mc::SetStatus(mc::STATUS_DAMAGED);
    {
        eMemCardSaveRequest save;
        EXPECT_EQ(eMemCardSaveRequest::GetCount(), 1);
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
        mc::SetStatus(mc::STATUS_DAMAGED);
        eMemCardSaveRequest inner;
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_DAMAGED);
        eMemCardLoadRequest load;
        EXPECT_EQ(eMemCardLoadRequest::GetCount(), 1);
        EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    }
    // The destructors have run at the end of the block and taken each count back to zero.
    EXPECT_EQ(eMemCardSaveRequest::GetCount(), 0);
    EXPECT_EQ(eMemCardLoadRequest::GetCount(), 0);
    EXPECT_EQ(mc::SetStatus(12), 12);
    EXPECT_FALSE(mc::IsDeviceRemoved());
    EXPECT_EQ(mc::GetStatus(), mc::STATUS_OK);
    EXPECT_TRUE(mc::IsSaveAllowed());
    EXPECT_EQ(mc::GetMinSaveTime(), 0.0f);
    EXPECT_EQ(mc::GetSpaceNeeded("Ann", "%s%i.sav", 100, 3, 100), 0);
}

}  // namespace
