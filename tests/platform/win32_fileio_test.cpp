/*
 * Tests opening, reading, writing and positioning in files, with most weight on overlapped reads.
 * Put writes a file with a known byte pattern through the calls under test, and Byte gives the
 * value expected at an offset. An overlapped read either finishes at once or is pending; then the
 * event and GetOverlappedResult tell how it ended. Hooks force the pending path, delay a
 * completion or make a read or write fail. They and the debug sink are shared by the process, so
 * TearDown resets the sink, the delay and the pending switch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32/windows.h"

namespace {

std::string s_fileSink;
void FileSink(const char* text) { s_fileSink += text; }

// A scratch folder with a few files, removed afterwards.
class Win32FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/kg_fileio_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        m_previous = PlatSetDebugOutputSink(FileSink);
        s_fileSink.clear();
    }
    // Tests may end with the delay or the forced pending mode still on; without the reset the next
    // test would get pending reads where it expects finished ones.
    void TearDown() override {
        PlatSetDebugOutputSink(m_previous);
        PlatDelayReadCompletion(0);
        PlatSetOverlappedReadsPending(FALSE);
        std::system(("chmod -R u+w " + m_root + " && rm -rf " + m_root).c_str());
    }
    // Makes the file and returns its full path. A folder in the name must already exist.
    std::string Put(const std::string& name, size_t size) {
        std::string path = m_root + "/" + name;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        std::vector<uint8_t> data(size);
        // Must stay the same formula as Byte. Values wrap at 256, so index 20 gives 261 - 256 = 5.
        // As 13 is odd, two positions less than 256 apart never hold the same value, and a
        // slightly shifted read is noticed.
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + 1);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(size), &written, nullptr));
        EXPECT_EQ(written, size);
        CloseHandle(h);
        return path;
    }
    static uint8_t Byte(size_t i) { return static_cast<uint8_t>(i * 13 + 1); }
    // The handle demands an OVERLAPPED for reads and sector-aligned offset, address and length. It
    // is returned unchecked.
    HANDLE OpenOverlapped(const std::string& path) {
        return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr);
    }

    std::string m_root;
    PlatDebugSink m_previous = nullptr;
};

// The alignment makes the start of bytes a valid target for unbuffered reads; plain new respects
// it from C++17 on.
struct alignas(4096) cBlock {
    uint8_t bytes[8192];
};

TEST_F(Win32FileIo, PlainReadsFollowTheFilePositionAndEndShort) {
    std::string path = Put("plain.bin", 1000);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Not zero beforehand, so the check below shows that the call wrote the high half.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 1000u);
    EXPECT_EQ(high, 0u);
    uint8_t buffer[600];
    DWORD read = 0;
    EXPECT_EQ(SetFilePointer(h, 700, nullptr, FILE_BEGIN), 700u);
    // Asks for 600 bytes at 700 in a file of 1000: the read succeeds with the 300 that are left
    // and moves the position to the end.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(read, 300u);
    EXPECT_EQ(buffer[0], Byte(700));
    EXPECT_EQ(buffer[299], Byte(999));
    // At the end a plain read succeeds with a count of 0. An overlapped read there fails with
    // ERROR_HANDLE_EOF instead.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_TRUE(ReadFile(h, buffer, 10, &read, nullptr));
    EXPECT_EQ(buffer[9], Byte(9));
    EXPECT_FALSE(WriteFile(h, buffer, 1, &read, nullptr));  // opened for reading
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Win32FileIo, OverlappedReadOfDataInMemoryCompletesAtOnce) {
    std::string path = Put("cached.bin", 5000);  // just written: in the file cache
    HANDLE h = OpenOverlapped(path);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    cBlock* block = new cBlock;
    ov.Offset = 4096;
    DWORD count = 0;
    // Set to the pending error first, so that ERROR_SUCCESS afterwards can only come from ReadFile
    // clearing it.
    SetLastError(ERROR_IO_PENDING);
    EXPECT_TRUE(ReadFile(h, block->bytes, 4096, &count, &ov));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A wait of 0 does not block, so this holds only if the event was signalled before ReadFile
    // returned. The 904 bytes counted below are 5000 - 4096.
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &count, FALSE));
    EXPECT_EQ(count, 5000u - 4096u);
    EXPECT_EQ(block->bytes[0], Byte(4096));
    CloseHandle(ov.hEvent);
    CloseHandle(h);
    delete block;
}

TEST_F(Win32FileIo, OverlappedReadIsPendingThenSignalsItsEvent) {
    std::string path = Put("over.bin", 5000);
    // The file was just written and would otherwise be read at once, as in the test above.
    PlatSetOverlappedReadsPending(TRUE);
    HANDLE h = OpenOverlapped(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    cBlock* block = new cBlock;
    ov.Offset = 4096;
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(h, block->bytes, 4096, &count, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &count, FALSE));
    EXPECT_EQ(count, 5000u - 4096u);  // short at the end
    EXPECT_EQ(block->bytes[0], Byte(4096));
    // The event was taken by the wait: a waiting result call still returns at once.
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &count, TRUE));

    // The end of the file is not noticed when the read is issued: ReadFile still reports it as
    // pending, and the error with a count of 0 comes from the result call.
    ov.Offset = 8192;  // at the end
    EXPECT_FALSE(ReadFile(h, block->bytes, 4096, &count, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &count, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_EQ(count, 0u);
    // A failed read signals its event too, and the waiting result call did not use up the signal
    // of this auto-reset event.
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
    CloseHandle(ov.hEvent);
    CloseHandle(h);
    delete block;
}

TEST_F(Win32FileIo, DelayedCompletionIsIncompleteUntilItLands) {
    std::string path = Put("slow.bin", 4096);
    HANDLE h = OpenOverlapped(path);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    cBlock* block = new cBlock;
    PlatDelayReadCompletion(50);
    // Taken before the read is issued, so the measured time covers the whole delay of 50 ms.
    auto start = std::chrono::steady_clock::now();
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(h, block->bytes, 4096, nullptr, &ov));
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &count, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    CloseHandle(h);  // the read in flight keeps the file
    // The block and ov must outlive the read, which writes to them while in flight. This wait has
    // to come before the bytes are looked at and the block is deleted.
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, INFINITE), WAIT_OBJECT_0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(block->bytes[4095], Byte(4095));
    CloseHandle(ov.hEvent);
    delete block;
}

TEST_F(Win32FileIo, ReadFaultHooksFailTheIssueOrTheCompletion) {
    std::string path = Put("fault.bin", 4096);
    PlatSetOverlappedReadsPending(TRUE);
    HANDLE h = OpenOverlapped(path);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    cBlock* block = new cBlock;
    DWORD count = 0, before = PlatGetReadCount();
    // Fails the call itself: the error comes straight from ReadFile and nothing is pending. The
    // completion hook below lets the read start and shows the same error only in the result.
    PlatFailNextRead();
    EXPECT_FALSE(ReadFile(h, block->bytes, 4096, nullptr, &ov));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    PlatFailNextReadCompletion();
    EXPECT_FALSE(ReadFile(h, block->bytes, 4096, nullptr, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &count, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    PlatSetOverlappedReadsPending(FALSE);
    EXPECT_TRUE(ReadFile(h, block->bytes, 4096, nullptr, &ov));  // the next one works, here at once
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &count, TRUE));
    EXPECT_EQ(count, 4096u);
    // Three reads were issued, and the one that failed at once counts as well.
    EXPECT_EQ(PlatGetReadCount() - before, 3u);
    CloseHandle(ov.hEvent);
    CloseHandle(h);
    delete block;
}

TEST_F(Win32FileIo, UnbufferedReadsMustBeSectorAligned) {
    std::string path = Put("align.bin", 4096);
    HANDLE h = OpenOverlapped(path);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    cBlock* block = new cBlock;
    // Each case breaks one rule and keeps the other two: the file offset 100, the buffer address 8
    // bytes off, then the length 100.
    struct {
        DWORD offset;
        size_t at;
        DWORD count;
    } cases[] = {{100, 0, 512}, {0, 8, 512}, {0, 0, 100}};
    for (const auto& c : cases) {
        ov.Offset = c.offset;
        EXPECT_FALSE(ReadFile(h, block->bytes + c.at, c.count, nullptr, &ov));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_NE(s_fileSink.find("ReadFile: an unbuffered read needs sector-aligned"), std::string::npos);
    EXPECT_FALSE(ReadFile(h, block->bytes, 512, nullptr, nullptr));  // overlapped file, no OVERLAPPED
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(ov.hEvent);
    CloseHandle(h);
    delete block;
}

TEST_F(Win32FileIo, PathsMapBackslashesAndCaseAndAttributesFollowModeBits) {
    mkdir((m_root + "/Textures").c_str(), 0777);
    std::string path = Put("Textures/Stone.TEX", 10);
    std::string windowsForm = m_root + "\\textures\\stone.tex";
    HANDLE h =
        CreateFileA(windowsForm.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    EXPECT_EQ(GetFileAttributesA(windowsForm.c_str()), FILE_ATTRIBUTE_NORMAL);
    // The folder as written, the name in another case: only the name is searched.
    EXPECT_EQ(GetFileAttributesA((m_root + "/Textures/STONE.tex").c_str()), FILE_ATTRIBUTE_NORMAL);
    // Whole names are compared, so "Stone.TEX" is no match for a longer name that merely begins
    // like it.
    EXPECT_EQ(GetFileAttributesA((m_root + "/Textures/Stone.tex.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((m_root + "/Textures").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA((m_root + "/missing").c_str()), INVALID_FILE_ATTRIBUTES);
    chmod(path.c_str(), 0444);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_READONLY);
    // CREATE_ALWAYS would empty an existing file, so the read-only mode has to stop it at the
    // open.
    h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    h = CreateFileA((m_root + "/missing").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                    nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    h = CreateFileA((m_root + "/Textures").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                    nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);  // a directory is not a file
}

TEST_F(Win32FileIo, WritesLandAtTheFilePositionAndFaultsShowAsShortWrites) {
    std::string path = m_root + "/w.bin";
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &written, nullptr));
    // The first write left the position at 6. Going back to 2 makes "XY" replace "cd", which gives
    // "abXYef"; the failed "Z" adds nothing.
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_TRUE(WriteFile(h, "XY", 2, &written, nullptr));
    PlatFailNextWrite();
    EXPECT_FALSE(WriteFile(h, "Z", 1, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    CloseHandle(h);
    h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char text[8] = {};
    DWORD read = 0;
    // Asks for 7 bytes and gets 6; the zeroed array supplies the terminator for the comparison.
    EXPECT_TRUE(ReadFile(h, text, 7, &read, nullptr));
    EXPECT_STREQ(text, "abXYef");
    CloseHandle(h);
}

TEST_F(Win32FileIo, UnsupportedArgumentsFailLoudly) {
    std::string path = Put("u.bin", 10);
    // The file exists and each row holds one unsupported choice, so the refusal is due to that
    // choice: both access modes at once, creating while reading, shared writing, or an unknown
    // flag.
    struct {
        DWORD access, share, disposition, flags;
    } cases[] = {
        {GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0},
        {GENERIC_READ, 0, CREATE_ALWAYS, 0},
        {GENERIC_READ, 2 /* share write */, OPEN_EXISTING, 0},
        {GENERIC_READ, 0, OPEN_EXISTING, 0x08000000u /* sequential scan */},
    };
    for (const auto& c : cases) {
        // Cleared in each round, so that a message from an earlier case cannot satisfy the check.
        s_fileSink.clear();
        EXPECT_EQ(CreateFileA(path.c_str(), c.access, c.share, nullptr, c.disposition, c.flags, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_NE(s_fileSink.find("CreateFileA: not supported"), std::string::npos);
    }
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 2 /* end */), INVALID_SET_FILE_POINTER);
    EXPECT_NE(s_fileSink.find("SetFilePointer: not supported"), std::string::npos);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    OVERLAPPED ov{};
    EXPECT_FALSE(WriteFile(h, "x", 1, nullptr, &ov));
    CloseHandle(h);
}

TEST(Win32Version, IsSettable) {
    DWORD previous = GetVersion();
    // The low byte of the version is the major number. The old value is restored at the end
    // because the setting outlives this test.
    EXPECT_GT(previous & 0xFFu, 4u);
    PlatSetVersion(4);
    EXPECT_EQ(GetVersion() & 0xFFu, 4u);
    PlatSetVersion(previous);
}

}  // namespace
