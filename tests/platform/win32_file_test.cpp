/*
 * Tests searches, deletes, moves, paths, the command line and the data folder against a real file
 * system. The Win32File fixture gives each of its tests a fresh folder, and its helpers Touch and
 * Exists use the C library and lstat directly, so the calls under test do not vouch for
 * themselves. Some tests change state of the whole process, such as the current directory, the
 * disk space hook or XDG_DATA_HOME, and set it back for the tests that follow.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win32/windows.h"

namespace {

// A scratch directory under /tmp, removed with everything in it.
class Win32File : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array: mkdtemp replaces the X characters in place, and m_root copies
        // the result.
        char pattern[] = "/tmp/kg_win32_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }
    std::string Path(const std::string& rel) const { return m_root + "/" + rel; }
    void Touch(const std::string& rel) const {
        FILE* f = std::fopen(Path(rel).c_str(), "w");
        // A failed ASSERT leaves only this helper, so the calling test is marked as failed but
        // runs on. The four bytes written below are what the move test later reads back.
        ASSERT_NE(f, nullptr);
        std::fputs("data", f);
        std::fclose(f);
    }
    bool Exists(const std::string& rel) const {
        struct stat st;
        // lstat looks at a link itself, where stat would follow it and report a link with a lost
        // target as missing.
        return lstat(Path(rel).c_str(), &st) == 0;
    }
    // Collects the names in the order the search gives them, with attributes, if asked for, at the
    // same index. An empty result means the first find failed; the reason is left in GetLastError.
    std::vector<std::string> Search(const std::string& pattern, std::vector<DWORD>* attributes = nullptr) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) return names;
        // The first find already filled data, so an entry is stored before the next one is asked
        // for.
        do {
            names.push_back(data.cFileName);
            if (attributes) attributes->push_back(data.dwFileAttributes);
        } while (FindNextFileA(h, &data));
        // Read before FindClose, which could change the last error. It tells a search that ran out
        // of entries from one that broke off.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    }
    std::string m_root;
};

TEST_F(Win32File, SearchListsSortedEntriesWithAttributesAndReportsLinksAsThemselves) {
    ASSERT_EQ(_mkdir(Path("sub").c_str()), 0);
    Touch("b.txt");
    Touch("a");
    ASSERT_EQ(symlink(Path("sub").c_str(), Path("link").c_str()), 0);
    std::vector<DWORD> attributes;
    EXPECT_EQ(Search(m_root + "\\*.*", &attributes),
              (std::vector<std::string>{".", "..", "a", "b.txt", "link", "sub"}));
    // Indexes follow the sorted names: 0 is ".", 2 is "a", 4 is "link" and 5 is "sub". The link
    // points to a directory but must not carry the directory attribute, or a recursive walk would
    // go through it.
    EXPECT_EQ(attributes[0], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes[2], FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(attributes[4], FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(attributes[5], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Search(m_root + "/*.TXT"), std::vector<std::string>{"b.txt"});
    // One "?" stands for one character, so "." and "a" match and ".." does not. The "*.*" above
    // also takes names without a dot, such as "sub".
    EXPECT_EQ(Search(m_root + "/?"), (std::vector<std::string>{".", "a"}));
}

TEST_F(Win32File, FailedSearchesSayWhy) {
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA(Path("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Here the folder itself is missing, which has its own error; above, the folder exists and
    // only the match is missing.
    EXPECT_EQ(FindFirstFileA(Path("missing\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    int notASearch = 0;
    EXPECT_FALSE(FindClose(&notASearch));
    EXPECT_FALSE(FindNextFileA(&notASearch, &data));
}

// Exists compares the exact spelling on a case-sensitive file system, so it shows which name was
// really made or removed, while the calls under test are given other spellings.
TEST_F(Win32File, BackslashesAndNameCaseAreMapped) {
    ASSERT_EQ(_mkdir((m_root + "\\Data").c_str()), 0);
    ASSERT_EQ(_mkdir((m_root + "\\data\\Maps\\").c_str()), 0);  // found as "Data", made as "Maps"
    EXPECT_TRUE(Exists("Data/Maps"));
    Touch("Data/Maps/One.MAP");
    EXPECT_TRUE(DeleteFileA((m_root + "\\DATA\\maps\\one.map").c_str()));
    EXPECT_FALSE(Exists("Data/Maps/One.MAP"));
    EXPECT_EQ(_rmdir((m_root + "\\data\\MAPS").c_str()), 0);
    EXPECT_FALSE(Exists("Data/Maps"));
}

TEST_F(Win32File, DeleteFileRemovesLinksNotTargetsAndRefusesDirectories) {
    ASSERT_EQ(_mkdir(Path("target").c_str()), 0);
    Touch("target/keep");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
    EXPECT_FALSE(DeleteFileA(Path("target").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The link leads to a directory, which DeleteFileA refuses when named directly, yet the link
    // can be deleted and the file behind it stays.
    EXPECT_TRUE(DeleteFileA(Path("link").c_str()));
    EXPECT_FALSE(Exists("link"));
    EXPECT_TRUE(Exists("target/keep"));
    EXPECT_FALSE(DeleteFileA(Path("link").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_rmdir(Path("target").c_str()), -1);  // not empty
}

TEST_F(Win32File, CurrentDirectoryAndModulePath) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(_mkdir(Path("Work").c_str()), 0);
    EXPECT_TRUE(SetCurrentDirectoryA((m_root + "\\work").c_str()));
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof(now)), nullptr);
    EXPECT_EQ(std::string(now), Path("Work"));
    char current[4096], tiny[4];
    // The result has two meanings. When the buffer is large enough it is the length without the
    // terminator; when it is too small it is the size needed with it. For
    // /tmp/kg_win32_XXXXXX/Work that is 25 and 26.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof(current), current), DWORD(std::strlen(now)));
    EXPECT_STREQ(current, now);
    EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), DWORD(std::strlen(now) + 1));
    EXPECT_FALSE(SetCurrentDirectoryA(Path("none").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The current directory belongs to the whole process, and TearDown is about to delete the
    // folder it points into.
    ASSERT_EQ(chdir(previous), 0);

    char full[4096];
    DWORD length = GetModuleFileNameA(nullptr, full, sizeof(full));
    ASSERT_GT(length, 0u);
    EXPECT_NE(std::string(full).find("kg_tests_platform"), std::string::npos);
    char small[8];
    // A path that does not fit is cut, not refused: the 8-byte buffer holds seven characters and a
    // terminator, and the result equals the buffer size.
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), small, sizeof(small)), sizeof(small));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(full, 7));
}

TEST(Win32Entry, CommandLineJoinsArgumentsSoTheRuntimeReadsThemBack) {
    // The first argument is the program name and is left out of the line. An argument that is
    // empty or holds a space, a tab or a quote is put in quotes. Inside them a quote gets a
    // backslash, and a backslash before the closing quote is doubled so that it does not escape
    // it. The backslash in c\d needs neither.
    struct Case {
        std::vector<const char*> args;
        const char* line;
    } const cases[] = {
        {{"kelgrin"}, ""},
        {{"kelgrin", "/Map", "MyMap", "/demo"}, "/Map MyMap /demo"},
        {{"kelgrin", "/map", "My Map"}, "/map \"My Map\""},
        {{"kelgrin", ""}, "\"\""},
        {{"kelgrin", "a\"b", "c\\d"}, "\"a\\\"b\" c\\d"},
        {{"kelgrin", "tab\there\\"}, "\"tab\there\\\\\""},
    };
    for (const Case& c : cases) {
        char line[64];
        size_t n = PlatJoinCommandLine(static_cast<int>(c.args.size()), c.args.data(), line, sizeof(line));
        EXPECT_EQ(std::string(line), c.line);
        EXPECT_EQ(n, std::string(c.line).size());
    }
    const char* args[] = {"kelgrin", "/abcdef"};
    char cut[4];
    // The result is the full length, 7 for "/abcdef", even though the 4-byte buffer takes only
    // three characters and the terminator. A caller can compare it with the buffer size to notice
    // the cut.
    EXPECT_EQ(PlatJoinCommandLine(2, args, cut, sizeof(cut)), 7u);
    EXPECT_EQ(std::string(cut), "/ab");
}

}  // namespace

namespace {

TEST_F(Win32File, FreeSpaceComesFromTheVolumeOrTheHook) {
    ULARGE_INTEGER available, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA(m_root.c_str(), &available, &total, &totalFree));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, totalFree.QuadPart);
    PlatSetDiskFreeSpace(1ull << 40);
    ASSERT_TRUE(GetDiskFreeSpaceExA(m_root.c_str(), &available, nullptr, nullptr));
    EXPECT_EQ(available.QuadPart, 1ull << 40);
    // Back to the real volume, so that the missing path below is really looked up and later tests
    // do not see the made-up figure.
    PlatSetDiskFreeSpace(PLAT_DISK_FREE_SPACE_REAL);
    EXPECT_FALSE(GetDiskFreeSpaceExA(Path("missing").c_str(), &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32File, MoveReplacesOnlyWhenAsked) {
    Touch("a");
    {
        // Other content than Touch writes, so the final read tells which of the two files
        // survived.
        FILE* f = std::fopen(Path("b").c_str(), "w");
        std::fputs("old", f);
        std::fclose(f);
    }
    EXPECT_FALSE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), 0x2));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    ASSERT_TRUE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(Exists("a"));
    char text[8] = {};
    FILE* f = std::fopen(Path("b").c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(text, 1, sizeof(text), f), 4u);
    std::fclose(f);
    EXPECT_STREQ(text, "data");
}

TEST(Win32Shell, PathCombineResolvesDotsAndTheDataFolderFollowsXdg) {
    struct Case {
        const char* directory;
        const char* file;
        const char* joined;
    };
    // A ".." removes the folder before it. At the root there is nothing left to remove, so it is
    // dropped; in a relative path it is kept: "rel" with two of them uses up "rel" and leaves
    // "../save". A file that starts with a slash replaces the directory.
    const Case cases[] = {{"/game/bin", "..\\save", "/game/save"},
                          {"/game/bin/", "./x/../y", "/game/bin/y"},
                          {"/", "..\\..\\save", "/save"},
                          {"rel", "..\\..\\save", "../save"},
                          {"", "..\\save", "../save"},
                          {"/a", "/b/c", "/b/c"}};
    for (const Case& c : cases) {
        char out[MAX_PATH];
        ASSERT_EQ(PathCombineA(out, c.directory, c.file), out) << c.directory << " + " << c.file;
        EXPECT_STREQ(out, c.joined);
    }
    char out[MAX_PATH];
    EXPECT_EQ(PathCombineA(out, "/a", std::string(MAX_PATH, 'x').c_str()), nullptr);

    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer hold the old value after
    // setenv.
    std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", "/tmp/kg_xdg", 1);
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, out), S_OK);
    EXPECT_STREQ(out, "/tmp/kg_xdg");
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, out), S_OK);
    EXPECT_EQ(std::string(out), std::string(std::getenv("HOME")) + "/.local/share");
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x1A, nullptr, SHGFP_TYPE_CURRENT, out), E_FAIL);
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
