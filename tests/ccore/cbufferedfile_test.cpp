#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "ccore/cbufferedfile.h"
#include "ccore/cfilesystem.h"
#include "common/logcapture.h"
#include "common/ownprocess.h"
#include "common/packfixture.h"
#include "common/scratchdir.h"
#include "win32/windows.h"

namespace {

// The read modes: overlapped reads (a current system) completing on the helper thread, overlapped
// reads completing at once from memory, and plain reads (an old system).
enum eMode { MODE_OVERLAPPED_PENDING, MODE_OVERLAPPED_AT_ONCE, MODE_PLAIN };

void SetMode(int mode) {
    PlatSetVersion(mode == MODE_PLAIN ? 4 : 6);
    PlatSetOverlappedReadsPending(mode == MODE_OVERLAPPED_PENDING);
    cBufferedFile::InitOverlappedMode();
}

class BufferedFile : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_nVersion = GetVersion();
        SetMode(GetParam());
        ASSERT_EQ(cBufferedFile::IsOverlappedMode(), GetParam() != MODE_PLAIN);
    }
    void TearDown() override {
        PlatSetVersion(m_nVersion);
        PlatSetOverlappedReadsPending(FALSE);
        cBufferedFile::InitOverlappedMode();
    }
    std::string Make(const std::string& name, size_t size) { return m_dir.Write(name, cTestBytes(size, 3)); }
    // Reads n bytes at the current position and checks them against the file's bytes.
    void ExpectRead(cBufferedFile& file, uint32_t n, uint32_t expected) {
        uint32_t at = file.GetFilePos();
        std::vector<uint8_t> data(n + 1, 0xEE);
        EXPECT_EQ(file.Read(data.data(), n), expected);
        std::vector<uint8_t> want = cTestBytes(at + expected, 3);
        EXPECT_TRUE(std::equal(want.begin() + at, want.end(), data.begin())) << "at " << at;
        EXPECT_EQ(data[expected], 0xEE);  // nothing written past the count
    }

    cScratchDir m_dir;
    DWORD m_nVersion = 0;
};

TEST_P(BufferedFile, EmptyFileSkipsBothFills) {
    cLogCapture log;
    cBufferedFile file;
    DWORD reads = PlatGetReadCount();
    ASSERT_TRUE(file.OpenRead(Make("empty", 0).c_str()));
    EXPECT_EQ(PlatGetReadCount(), reads);
    EXPECT_EQ(file.GetFilePos(), 0u);
    EXPECT_EQ(file.GetFileSize(), 0u);
    uint8_t byte;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_P(BufferedFile, ExactlyOneBlockSkipsTheReadAhead) {
    cBufferedFile file;
    DWORD reads = PlatGetReadCount();
    ASSERT_TRUE(file.OpenRead(Make("block", 32768).c_str()));
    EXPECT_EQ(PlatGetReadCount() - reads, 1u);
    ExpectRead(file, 32768, 32768);
    EXPECT_EQ(file.GetFilePos(), 32768u);
    EXPECT_EQ(PlatGetReadCount() - reads, 1u);  // moved to buffer 1 without a read
    ExpectRead(file, 10, 0);
}

TEST_P(BufferedFile, OneLargeReadSwitchesTwiceAndEndsAtTheSize) {
    cBufferedFile file;
    DWORD reads = PlatGetReadCount();
    ASSERT_TRUE(file.OpenRead(Make("large", 70000).c_str()));
    ExpectRead(file, 70000, 70000);
    EXPECT_EQ(file.GetFilePos(), 70000u);
    EXPECT_EQ(PlatGetReadCount() - reads, 3u);  // blocks 0, 1 and 2; block 3 lies past the end
}

TEST_P(BufferedFile, ReadsPastTheEndAreClampedToTheFile) {
    cBufferedFile file;
    ASSERT_TRUE(file.OpenRead(Make("short", 40000).c_str()));
    file.Seek(39990);
    ExpectRead(file, 100, 10);
    ExpectRead(file, 100, 0);
    file.Seek(100);
    ExpectRead(file, 50000, 39900);
}

TEST_P(BufferedFile, SeeksInsideTheWindowCostNoReadAndOthersStartAFreshOne) {
    cBufferedFile file;
    ASSERT_TRUE(file.OpenRead(Make("seek", 200000).c_str()));
    DWORD reads = PlatGetReadCount();
    file.Seek(1000);  // the current block
    ExpectRead(file, 10, 10);
    EXPECT_EQ(PlatGetReadCount(), reads);
    file.Seek(40000);  // the read-ahead: switch, and read the block after it
    EXPECT_EQ(file.GetFilePos(), 40000u);
    ExpectRead(file, 100, 100);
    EXPECT_EQ(PlatGetReadCount() - reads, 1u);
    file.Seek(150000);  // out of the window: the block and a new read-ahead
    ExpectRead(file, 5000, 5000);
    EXPECT_EQ(PlatGetReadCount() - reads, 3u);
    file.Seek(5);  // backwards out of the window
    ExpectRead(file, 70000, 70000);
    EXPECT_EQ(file.GetFilePos(), 70005u);
}

TEST_P(BufferedFile, ZeroCountsAndNeverOpenedFilesAreHarmless) {
    cLogCapture log;
    cBufferedFile closed;
    uint8_t byte = 7;
    EXPECT_EQ(closed.Read(&byte, 0), 0u);
    closed.Close();
    EXPECT_TRUE(log.Assertions().empty());
    cBufferedFile writer;
    ASSERT_TRUE(writer.OpenWrite((m_dir / "w.bin").c_str()));
    EXPECT_EQ(writer.Write(&byte, 0), 0u);
    writer.Close();
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_P(BufferedFile, WritesGoWhereSeekPutsThem) {
    cBufferedFile writer;
    ASSERT_TRUE(writer.OpenWrite((m_dir / "w.bin").c_str()));
    std::vector<uint8_t> data = cTestBytes(1000, 3);
    EXPECT_EQ(writer.Write(data.data(), 1000), 1000u);
    writer.Seek(10);
    EXPECT_EQ(writer.Write(data.data() + 10, 5), 5u);
    writer.Close();
    cBufferedFile reader;
    ASSERT_TRUE(reader.OpenRead((m_dir / "w.bin").c_str()));
    EXPECT_EQ(reader.GetFileSize(), 1000u);
    ExpectRead(reader, 1000, 1000);
}

TEST_P(BufferedFile, ShortWriteAssertsAndReturnsTheCount) {
    cLogCapture log;
    cBufferedFile writer;
    ASSERT_TRUE(writer.OpenWrite((m_dir / "w.bin").c_str()));
    PlatFailNextWrite();
    uint8_t byte = 1;
    EXPECT_EQ(writer.Write(&byte, 1), 0u);
    EXPECT_TRUE(log.Asserted("nBytes == nWroteBytes", "cBufferedFile::Write failed!"));
    log.Clear();
    chmod((m_dir / "w.bin").c_str(), 0444);
    cBufferedFile again;
    EXPECT_FALSE(again.OpenWrite((m_dir / "w.bin").c_str()));
    EXPECT_TRUE(log.Lines().empty());  // a failed open for writing says nothing
}

TEST_P(BufferedFile, FailedOpenLogsAndSetsTheReadErrorOnlyOffThePrimaryThread) {
    int mode = GetParam();
    std::string missing = m_dir / "missing.bin";
    cRunInOwnProcess([&] {
        SetMode(mode);
        cLogCapture log;
        cBufferedFile file;
        EXPECT_FALSE(file.OpenRead(missing.c_str()));
        EXPECT_TRUE(log.Contains("cBufferedFile::Failed to open [" + missing + "]", LOG_INFO));
        EXPECT_FALSE(cFileSystem::HasReadError());
        std::thread([&] { EXPECT_FALSE(cBufferedFile().OpenRead(missing.c_str())); }).join();
        EXPECT_TRUE(cFileSystem::HasReadError());
        EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READ_ERROR);
    });
}

TEST_P(BufferedFile, ReadFailureShortensTheReadAndStaysReported) {
    int mode = GetParam();
    bool overlapped = mode != MODE_PLAIN;
    std::string path = Make("fault", 100000);
    cRunInOwnProcess([&] {
        SetMode(mode);
        cLogCapture log;
        cBufferedFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        std::vector<uint8_t> data(70000);
        EXPECT_EQ(file.Read(data.data(), 100), 100u);
        // Block 2, the read-ahead started when block 1 becomes current, fails: in overlapped mode
        // when it completes, in plain mode when it is made.
        if (overlapped)
            PlatFailNextReadCompletion();
        else
            PlatFailNextRead();
        EXPECT_EQ(file.Read(data.data(), 70000), 65536u - 100u);  // the failed block reads as nothing
        EXPECT_EQ(file.Read(data.data(), 10), 0u);                // and does not spin
        EXPECT_TRUE(log.Contains(overlapped ? "cBufferedFile::WaitForFill ReadFailure!"
                                            : "cBufferedFile::FillBuffer ReadFailure!"));
        EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READ_ERROR);
        file.Seek(5);  // a fresh window reads again, the state stays
        EXPECT_EQ(file.Read(data.data(), 100), 100u);
        EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READ_ERROR);
    });
}

TEST(BufferedFileOverlapped, FailedIssueOfAReadIsAFillFailure) {
    cScratchDir dir;
    std::string path = dir.Write("issue", cTestBytes(100000, 3));
    cRunInOwnProcess([&] {
        SetMode(MODE_OVERLAPPED_PENDING);
        cLogCapture log;
        cBufferedFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        PlatFailNextRead();
        std::vector<uint8_t> data(40000);
        EXPECT_EQ(file.Read(data.data(), 40000), 40000u);  // blocks 0 and 1; block 2 fails to start
        EXPECT_EQ(file.Read(data.data(), 40000), 32768u * 2 - 40000u);
        EXPECT_EQ(file.Read(data.data(), 1), 0u);
        EXPECT_TRUE(log.Asserted("hr == ERROR_IO_PENDING || hr == S_OK"));
        EXPECT_TRUE(log.Contains("cBufferedFile::FillBuffer ReadFailure!"));
        EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READ_ERROR);
    });
}

// Page-aligned memory, as unbuffered reads need to land in it directly.
struct cAlignedBytes {
    explicit cAlignedBytes(size_t size) : p(static_cast<uint8_t*>(std::aligned_alloc(4096, size))) {}
    ~cAlignedBytes() { std::free(p); }
    uint8_t* p;
};

TEST_P(BufferedFile, WholeBlocksGoStraightToTheCallerAndTheWindowRefillsAfterThem) {
    const uint32_t size = 8 * 32768 + 1000;
    std::vector<uint8_t> want = cTestBytes(size, 3);
    std::string path = Make("direct", size);
    for (int offPage : {0, 16}) {
        cBufferedFile file;
        DWORD reads = PlatGetReadCount();
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        cAlignedBytes memory(65536 + 4096);
        uint8_t* data = memory.p + offPage;
        for (uint32_t at = 0; at < 4 * 65536; at += 65536) {
            file.Seek(at);
            ASSERT_EQ(file.Read(data, 65536), 65536u);
            ASSERT_TRUE(std::equal(data, data + 65536, want.begin() + at)) << at;
        }
        // Blocks 0-2 through the window, 3-7 straight in. Off a page, unbuffered reads take the
        // window for every block, and block 8 is read ahead.
        bool direct = offPage == 0 || GetParam() == MODE_PLAIN;
        EXPECT_EQ(PlatGetReadCount() - reads, direct ? 6u : 9u) << offPage;
        // After a direct read: a small read, a seek back, a seek forward and the tail.
        ExpectRead(file, 10, 10);
        file.Seek(100);
        ExpectRead(file, 70000, 70000);
        file.Seek(5 * 32768);
        ExpectRead(file, 3 * 32768 + 5000, 3 * 32768 + 1000);
        EXPECT_EQ(file.GetFilePos(), size);
    }
}

TEST_P(BufferedFile, AFailedDirectReadShortensTheReadAndIsReported) {
    int mode = GetParam();
    std::string path = Make("directfault", 6 * 32768);
    cRunInOwnProcess([&] {
        SetMode(mode);
        cLogCapture log;
        cBufferedFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        cAlignedBytes data(4 * 32768);
        ASSERT_EQ(file.Read(data.p, 2 * 32768), 2u * 32768);
        file.Seek(3 * 32768);  // outside the window: the next whole blocks are read directly
        if (mode == MODE_PLAIN)
            PlatFailNextRead();
        else
            PlatFailNextReadCompletion();
        EXPECT_EQ(file.Read(data.p, 2 * 32768), 0u);
        EXPECT_TRUE(log.Contains(mode == MODE_PLAIN ? "cBufferedFile::FillBuffer ReadFailure!"
                                                    : "cBufferedFile::WaitForFill ReadFailure!"));
        EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READ_ERROR);
        EXPECT_EQ(file.GetFilePos(), 3u * 32768);  // nothing handed back as file data
        ExpectRead(file, 2 * 32768, 2 * 32768);    // the next read tries again
    });
}

TEST_P(BufferedFile, CloseWaitsForTheReadInFlight) {
    cBufferedFile file;
    ASSERT_TRUE(file.OpenRead(Make("slow", 100000).c_str()));
    PlatDelayReadCompletion(30);
    file.Seek(40000);  // starts the read of block 2
    file.Close();      // must not release the buffer under the read
    PlatDelayReadCompletion(0);
    EXPECT_FALSE(file.IsOpen());
}

std::string ModeName(const ::testing::TestParamInfo<int>& info) {
    static const char* const NAMES[] = {"OverlappedPending", "OverlappedAtOnce", "Plain"};
    return NAMES[info.param];
}

INSTANTIATE_TEST_SUITE_P(Modes, BufferedFile,
                         ::testing::Values(MODE_OVERLAPPED_PENDING, MODE_OVERLAPPED_AT_ONCE, MODE_PLAIN),
                         ModeName);

}  // namespace
