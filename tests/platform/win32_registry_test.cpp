/*
 * Drives the Win32 registry calls against a text file and checks both the codes they return and
 * the text they leave. The fixture points KG_REGISTRY_FILE at a file in a new scratch directory
 * and collects debug messages in s_debug. Tests can then switch files with UseFile, plant text
 * with Spit and look at the result with Slurp. Some write through one file and read back through a
 * copy under another name, so that the text itself is put to the test. The last two tests do
 * without the fixture: one takes a key tree through the text form in memory, the other checks the
 * user language.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/src/win32/winregfile.h"
#include "win32/windows.h"

namespace {

// Global because the sink is a plain function without a context argument. SetUp empties it before
// each fixture test.
std::string s_debug;
void RegistrySink(const char* text) { s_debug += text; }

// Each test gets its own registry file in a scratch directory, and sees the stand-in's messages.
class Win32Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kg_registry_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        UseFile(m_root + "/registry.txt");
        s_debug.clear();
        // The earlier sink is kept so that TearDown can put it back for tests outside this
        // fixture.
        m_pPrevious = PlatSetDebugOutputSink(RegistrySink);
    }
    void TearDown() override {
        PlatSetDebugOutputSink(m_pPrevious);
        unsetenv("KG_REGISTRY_FILE");
        std::system(("rm -rf '" + m_root + "'").c_str());
    }
    // Only the environment variable changes here. The tests rely on the next registry call
    // noticing the new path, with no reset step in between.
    void UseFile(const std::string& file) {
        m_file = file;
        setenv("KG_REGISTRY_FILE", file.c_str(), 1);
    }
    // Binary mode keeps each byte as it is, so results can be compared exactly. A file that cannot
    // be opened gives an empty string.
    static std::string Slurp(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the next call reads it. Existing content is replaced.
    static void Spit(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static bool Exists(const std::string& file) {
        struct stat st;
        return stat(file.c_str(), &st) == 0;
    }
    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. The
    // caller has to close the returned handle.
    static HKEY Create(const char* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    static LONG Open(const char* path, HKEY* key) {
        return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, key);
    }
    static LONG SetDword(HKEY key, const char* name, DWORD value) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    // Type and size are checked only on success, so a test can expect an error code without a
    // second failure from here.
    static LONG GetDword(HKEY key, const char* name, DWORD* value) {
        DWORD type = 0, size = 4;
        LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        EXPECT_TRUE(r != ERROR_SUCCESS || (type == REG_DWORD && size == 4));
        return r;
    }
    static std::vector<std::string> Children(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            // Must be set again on each turn: it goes in as the buffer size and comes back as the
            // name length without the terminator. Left at 9 after "Krellbane", it would make the
            // next call see a buffer of 9 bytes.
            DWORD length = sizeof(name);
            LONG r = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
            EXPECT_EQ(r, ERROR_SUCCESS);
            // An unexpected error could repeat for each following index, and the loop has no other
            // end.
            if (r != ERROR_SUCCESS) break;
            EXPECT_EQ(length, std::strlen(name));
            names.push_back(name);
        }
        return names;
    }

    std::string m_root;
    // The path last given to UseFile, from which tests build the expected messages and the names
    // of the .bad and temporary files.
    std::string m_file;
    PlatDebugSink m_pPrevious = nullptr;
};

// Creates three levels in one call, then reaches them in other letter case, through a parent
// handle and through an empty path. Width is set through one handle and read through another, so
// both must lead to the same key.
TEST_F(Win32Registry, CreatesMissingParentsAndOpensCaseInsensitively) {
    DWORD disposition = 0;
    HKEY key = Create("Software\\Brackwater LLC\\Krellbane", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The inner call opens the existing key, and its extra handle is closed at once.
    EXPECT_EQ(RegCloseKey(Create("software\\BRACKWATER llc\\krellbane", &disposition)), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    HKEY parent = nullptr;
    ASSERT_EQ(Open("SOFTWARE\\brackwater llc", &parent), ERROR_SUCCESS);
    EXPECT_EQ(Children(parent), std::vector<std::string>{"Krellbane"});  // the case it was created with
    // Starts non-null, so the check after the failed open proves that the call cleared it.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(Open("Software\\Nobody", &missing), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing, nullptr);

    // A path relative to an open key, and "" for the key itself.
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExA(parent, "KRELLBANE", 0, KEY_ALL_ACCESS, &same), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(same, "Width", 640), ERROR_SUCCESS);
    HKEY self = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_ALL_ACCESS, &self), ERROR_SUCCESS);
    DWORD width = 0;
    EXPECT_EQ(GetDword(self, "WIDTH", &width), ERROR_SUCCESS);
    EXPECT_EQ(width, 640u);
    for (HKEY k : {key, parent, same, self}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

// REG_SZ sizes count the terminator: "Krellbane" has 9 characters, so 10 bytes are stored and
// reported.
TEST_F(Win32Registry, ValuesKeepTypeAndBytesAndReportTheSizeTheyNeed) {
    HKEY key = Create("Software\\Test");
    const char text[] = "Krellbane";
    const BYTE blob[] = {1, 2, 0, 255};
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 10), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);  // the default value

    DWORD type = 0, size = 0;
    // With a null data pointer the call succeeds and gives only type and size.
    ASSERT_EQ(RegQueryValueExA(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 10u);

    // One byte less than the 10 needed. The call has to fail, report 10 and copy nothing, not even
    // a part; the fill of x characters would show any byte written.
    char small[9];
    std::memset(small, 'x', sizeof(small));
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(small, 9), std::string(9, 'x'));

    BYTE out[8] = {};
    // Goes in as the capacity of 8 and comes back as the 4 bytes stored.
    size = sizeof(out);
    ASSERT_EQ(RegQueryValueExA(key, "BLOB", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(out, blob, 4), 0);
    // A null name reaches the default value that was set above under an empty name. It holds no
    // bytes, so a capacity of 0 is enough.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);

    // Replacing changes the type too; deleting makes it missing.
    ASSERT_EQ(SetDword(key, "name", 7), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(GetDword(key, "Name", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(RegDeleteValueA(key, "NAME"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Name"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
}

// The order ignores letter case. Plain byte order would give Alpha, Delta, beta, gamma, because
// ASCII capitals come before small letters.
TEST_F(Win32Registry, EnumeratesSubKeysInNameOrder) {
    HKEY key = Create("Software\\List");
    // Created in an order that is not the sorted one, so listing by creation would fail the check.
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"})
        RegCloseKey(Create(("Software\\List\\" + std::string(name)).c_str()));
    EXPECT_EQ(Children(key), (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));

    char name[5];
    DWORD length = 5;  // "Alpha" and its terminator need 6
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));
    // Set again because the failed call may have changed it. Index 1 is "beta", whose 4 characters
    // and terminator fill the 5 bytes exactly; the returned length leaves the terminator out.
    length = 5;
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(length, 4u);
    // Four keys have the indexes 0 to 3, so 4 is the first one past the end.
    length = 5;
    EXPECT_EQ(RegEnumKeyExA(key, 4, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    RegCloseKey(key);
}

// A key with sub keys is refused, so Mid can be deleted only after Leaf. The paths are relative to
// top, which stays open throughout.
TEST_F(Win32Registry, DeletesOnlyKeysWithoutSubKeys) {
    HKEY top = Create("Software\\Top");
    HKEY leaf = Create("Software\\Top\\Mid\\Leaf");
    ASSERT_EQ(SetDword(leaf, "v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(top, "Mid"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    // Deletes the key while the handle leaf is still open, which sets up the ERROR_KEY_DELETED
    // checks below.
    EXPECT_EQ(RegDeleteKeyA(top, "mid\\LEAF"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(top, "Mid\\Leaf"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // An empty path would name top itself, and a key cannot be deleted through its own handle this
    // way.
    EXPECT_EQ(RegDeleteKeyA(top, ""), static_cast<LONG>(ERROR_INVALID_PARAMETER));

    // A handle to a deleted key is still a handle, but its key is gone.
    DWORD value = 0;
    EXPECT_EQ(GetDword(leaf, "v", &value), static_cast<LONG>(ERROR_KEY_DELETED));
    EXPECT_EQ(SetDword(leaf, "v", 2), static_cast<LONG>(ERROR_KEY_DELETED));
    EXPECT_EQ(RegDeleteKeyA(top, "Mid"), ERROR_SUCCESS);
    EXPECT_TRUE(Children(top).empty());
    // Closing still works after the key is deleted, but only once: the second close meets a handle
    // that is no longer known.
    EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(leaf), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(top), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(Win32Registry, RefusesBadPathsAndHandles) {
    HKEY key = nullptr;
    // The limit counts for one component and not for the whole path: "Software\" followed by a
    // name of exactly the limit is accepted, and one more character is refused.
    std::string longest(PLAT_REG_MAX_KEY_NAME, 'k');
    std::string tooLong(PLAT_REG_MAX_KEY_NAME + 1, 'k');
    // Once the C++ escapes are resolved, the first path holds two backslashes in a row and so an
    // empty component. A leading or trailing backslash makes one as well.
    struct Case {
        std::string path;
        LONG result;
    } cases[] = {
        {"Software\\\\Twice", static_cast<LONG>(ERROR_INVALID_PARAMETER)},
        {"\\Lead", static_cast<LONG>(ERROR_INVALID_PARAMETER)},
        {"Trail\\", static_cast<LONG>(ERROR_INVALID_PARAMETER)},
        {"Software\\" + tooLong, static_cast<LONG>(ERROR_INVALID_PARAMETER)},
        {"Software\\" + longest, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that the very long names do not flood the output.
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  c.result);
        // Only the last case succeeds, so no later turn meets the closed handle that stays in key.
        if (key) RegCloseKey(key);
    }
    DWORD value = 0;
    // A real address that was never handed out as a key. Handles must be looked up among the known
    // ones, not merely tested for null.
    HKEY never = reinterpret_cast<HKEY>(&value);
    EXPECT_EQ(GetDword(never, "v", &value), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SetDword(never, "v", 1), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(never), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Registry, UnsupportedArgumentsFailLoudly) {
    HKEY key = Create("Software\\Test");
    HKEY out = nullptr;
    // The calls run while the array is being filled, from top to bottom, so all messages are
    // already in s_debug when the loop searches for them.
    struct Case {
        LONG result;
        const char* message;
    } cases[] = {
        {RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 1, KEY_ALL_ACCESS, &out),
         "RegOpenKeyExA: not supported: options"},
        {RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, 0x20019, &out),
         "RegOpenKeyExA: not supported: access other than KEY_ALL_ACCESS"},
        {RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 1, KEY_ALL_ACCESS, nullptr, &out,
                         nullptr),
         "RegCreateKeyExA: not supported: options"},
        {RegSetValueExA(key, "v", 0, 7, nullptr, 0), "RegSetValueExA: not supported: type"},
        {RegEnumKeyExA(key, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                       reinterpret_cast<FILETIME*>(&out)),
         "RegEnumKeyExA: not supported: last-write times"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, static_cast<LONG>(ERROR_NOT_SUPPORTED)) << c.message;
        EXPECT_NE(s_debug.find(c.message), std::string::npos) << c.message;
    }
    // No refused call may leave anything in out, which also served as the target for the
    // last-write time.
    EXPECT_EQ(out, nullptr);
    RegCloseKey(key);
}

TEST_F(Win32Registry, FileIsReadableTextWrittenWholeAndReadBack) {
    HKEY key = Create("Software\\Brackwater LLC\\Krellbane\\Video");
    ASSERT_EQ(SetDword(key, "Width", 1024), ERROR_SUCCESS);
    // The percent sign and the quotes must be escaped in the file, as %25 and %22. The stored size
    // includes the terminator, which the sz form leaves out and the reader adds again.
    const char title[] = "50% \"gamma\"";
    ASSERT_EQ(RegSetValueExA(key, "Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(title), sizeof(title)),
              ERROR_SUCCESS);
    const BYTE pad[] = {0x01, 0xFF};
    ASSERT_EQ(RegSetValueExA(key, "Pad 0", 0, REG_BINARY, pad, 2), ERROR_SUCCESS);
    RegCloseKey(key);

    std::string text = Slurp(m_file);
    // With start position 0, rfind can match only at the very beginning, so this tests the prefix.
    EXPECT_EQ(text.rfind("KelgrinRegistry 1\n", 0), 0u);
    // The values stand in the order in which they were set. 1024 is 0x400, written with eight
    // digits, and REG_BINARY is type 3, written with two hex digits for each byte.
    EXPECT_NE(text.find("[Software\\Brackwater LLC\\Krellbane\\Video]\n"
                        "\"Width\"=dword:00000400\n"
                        "\"Title\"=sz:\"50%25 %22gamma%22\"\n"
                        "\"Pad 0\"=hex(3):01FF\n"),
              std::string::npos)
        << text;
    // No temporary file carrying this process id may be left once the write is done.
    EXPECT_FALSE(Exists(m_file + ".tmp." + std::to_string(getpid())));

    // Another file holding the same text gives the same keys and values.
    Spit(m_root + "/copy.txt", text);
    UseFile(m_root + "/copy.txt");
    ASSERT_EQ(Open("software\\brackwater llc\\krellbane\\video", &key), ERROR_SUCCESS);
    DWORD width = 0;
    EXPECT_EQ(GetDword(key, "width", &width), ERROR_SUCCESS);
    EXPECT_EQ(width, 1024u);
    char back[32] = {};
    DWORD type = 0, size = sizeof(back);
    EXPECT_EQ(RegQueryValueExA(key, "title", nullptr, &type, reinterpret_cast<BYTE*>(back), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof(title));
    EXPECT_STREQ(back, title);
    RegCloseKey(key);
    // Writing and reading a well-formed file must not report anything.
    EXPECT_EQ(s_debug, "");
}

// The handle stays open while the file is replaced beneath it, and the next read must give the new
// value. A handle therefore must not answer from values it read earlier.
TEST_F(Win32Registry, SeesChangesThatAnotherProgramMadeToTheFile) {
    HKEY key = Create("Software\\Shared");
    ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
    std::string text = Slurp(m_file);
    size_t at = text.find("dword:00000001");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of "dword:00000001": 6 characters and 8 digits.
    text.replace(at, 14, "dword:00000002");
    Spit(m_root + "/other.txt", text);
    // rename swaps the file in one step, so a reader sees the old or the new text and never a
    // part. Both names lie in m_root because rename cannot cross file systems.
    ASSERT_EQ(std::rename((m_root + "/other.txt").c_str(), m_file.c_str()), 0);
    DWORD value = 0;
    EXPECT_EQ(GetDword(key, "v", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    RegCloseKey(key);
}

// A plain file stands where the path needs a directory, so the write fails for every user.
// Permission bits would not stop root.
TEST_F(Win32Registry, AFailedWriteChangesNothing) {
    Spit(m_root + "/plain", "not a directory");
    UseFile(m_root + "/plain/registry.txt");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(key, nullptr);
    // The refused key must not live on in memory either, so opening it finds nothing.
    EXPECT_EQ(Open("Software", &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(s_debug.find("[platform] registry: cannot write " + m_file + ": Not a directory"),
              std::string::npos)
        << s_debug;

    // The root itself is always there, but a value on it cannot be stored either.
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    DWORD value = 0;
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "v", &value), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// Without KG_REGISTRY_FILE the path comes from XDG_CONFIG_HOME, or from .config under HOME when
// that variable is unset or relative. HOME is moved into the scratch directory to keep the test
// away from the user's own registry file.
TEST_F(Win32Registry, DefaultFileLiesUnderTheUsersConfigurationFolder) {
    unsetenv("KG_REGISTRY_FILE");
    std::string home = m_root + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    const char* oldHome = getenv("HOME");
    // Copied at once because a later setenv can invalidate the pointer from getenv. For the
    // configuration variable, the old pointer then only tells set from unset.
    std::string savedHome = oldHome ? oldHome : "";
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    std::string savedConfig = oldConfig ? oldConfig : "";

    setenv("HOME", home.c_str(), 1);
    struct Case {
        const char* config;  // XDG_CONFIG_HOME, null when unset
        std::string file;
    } cases[] = {
        {nullptr, home + "/.config/kelgrin/registry.txt"},
        {"relative/ignored", home + "/.config/kelgrin/registry.txt"},
    };
    std::string xdg = m_root + "/xdg";
    for (const Case& c : cases) {
        if (c.config)
            setenv("XDG_CONFIG_HOME", c.config, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // Both cases expect the same file. If the one from the first turn stayed, the second could
        // pass without writing anything.
        std::remove(c.file.c_str());
        // On the first turn neither .config nor kelgrin exists, so the write has to create the
        // folders too.
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_SUCCESS);
        EXPECT_TRUE(Exists(c.file)) << c.file;
    }
    // An absolute path is used directly, with no .config in between. This folder does not exist
    // yet either.
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_SUCCESS);
    EXPECT_TRUE(Exists(xdg + "/kelgrin/registry.txt"));

    setenv("HOME", savedHome.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Four threads each fill their own key with ten values in one shared file. A write based on an
// outdated state would drop values of another thread, and one of the 40 checks below would miss
// them.
TEST_F(Win32Registry, ThreadsWritingAtOnceLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop may change it before the thread reads it.
        threads.emplace_back([t] {
            std::string path = "Software\\Threads\\T" + std::to_string(t);
            HKEY key = Create(path.c_str());
            // The numbers differ between threads: thread 2 stores 207 in v7. A mix-up of keys thus
            // shows as a wrong value.
            for (int i = 0; i < 10; ++i)
                SetDword(key, ("v" + std::to_string(i)).c_str(), static_cast<DWORD>(t * 100 + i));
            RegCloseKey(key);
        });
    }
    for (std::thread& t : threads) t.join();
    // Copied only after all threads have been joined. Reading through the copy checks what reached
    // the file.
    Spit(m_root + "/copy.txt", Slurp(m_file));
    UseFile(m_root + "/copy.txt");
    for (int t = 0; t < 4; ++t) {
        HKEY key = nullptr;
        ASSERT_EQ(Open(("Software\\Threads\\T" + std::to_string(t)).c_str(), &key), ERROR_SUCCESS);
        for (int i = 0; i < 10; ++i) {
            DWORD value = 0;
            EXPECT_EQ(GetDword(key, ("v" + std::to_string(i)).c_str(), &value), ERROR_SUCCESS);
            EXPECT_EQ(value, static_cast<DWORD>(t * 100 + i));
        }
        RegCloseKey(key);
    }
}

// A damaged file: what can be read is kept, each problem is reported with its line, and the file
// is kept aside, byte for byte, before the first write replaces it.
TEST_F(Win32Registry, DamagedFilesAreReportedKeptAndReplacedCleanly) {
    const std::string header = "KelgrinRegistry 1\n";
    // A wrong first line loses the whole file, even well-formed lines below it; in the other cases
    // the good value survives. The binary text needs its length of 7 because its NUL bytes would
    // end it early, and its literal is split because the E would count as another hex digit after
    // \x7f. The huge type, 4294967296, is one more than 32 bits can hold.
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // the first problem reported
        bool keepsGood;       // the good value "[Good]" "ok"=1 survives
    } cases[] = {
        {"wrong header", "Registry 2\n[Good]\n\"ok\"=dword:00000001\n", "line 1: not a registry file", false},
        {"binary junk",
         std::string("\x7f"
                     "ELF\0\0\x01",
                     7),
         "line 1: not a registry file", false},
        {"short dword", header + "[Good]\n\"ok\"=dword:00000001\n\"w\"=dword:0400\n", "line 4: bad dword",
         true},
        {"value outside key", header + "\"w\"=dword:00000001\n[Good]\n\"ok\"=dword:00000001\n",
         "line 2: value outside a key", true},
        {"bad escape", header + "[Good]\n\"ok\"=dword:00000001\n\"%zz\"=dword:00000001\n",
         "line 4: bad value name", true},
        {"escaped NUL", header + "[Good]\n\"ok\"=dword:00000001\n\"a\"=sz:\"x%00\"\n", "line 4: bad string",
         true},
        {"empty component", header + "[A\\\\B]\n\"w\"=dword:00000001\n[Good]\n\"ok\"=dword:00000001\n",
         "line 2: bad key name", true},
        {"unterminated section", header + "[Good\n[Good]\n\"ok\"=dword:00000001\n",
         "line 2: unterminated key name", true},
        {"odd hex", header + "[Good]\n\"ok\"=dword:00000001\n\"b\"=hex(3):abc\n",
         "line 4: odd number of hex digits", true},
        {"huge type", header + "[Good]\n\"ok\"=dword:00000001\n\"b\"=hex(4294967296):\n",
         "line 4: bad value type", true},
        {"cut off", header + "[Good]\n\"ok\"=dword:00000001\n\"t\"=sz:\"abc", "line 4: unterminated string",
         true},
        {"raw control", header + "[Good]\n\"ok\"=dword:00000001\n\"t\"=sz:\"a\tb\"\n", "line 4: bad string",
         true},
        {"key name too long", header + "[" + std::string(256, 'k') + "]\n[Good]\n\"ok\"=dword:00000001\n",
         "line 2: key name too long", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new name, so neither a .bad copy nor a message from an earlier case can
        // satisfy the checks.
        UseFile(m_root + "/damaged" + std::to_string(n++) + ".txt");
        Spit(m_file, c.text);
        s_debug.clear();
        HKEY key = nullptr;
        // Opening the key makes the file be read, which brings out the report.
        LONG opened = Open("good", &key);
        EXPECT_NE(s_debug.find("[platform] registry: " + m_file + ": " + c.message), std::string::npos)
            << s_debug;
        EXPECT_EQ(opened == ERROR_SUCCESS, c.keepsGood);
        DWORD value = 0;
        if (c.keepsGood) {
            EXPECT_EQ(GetDword(key, "OK", &value), ERROR_SUCCESS);
        }
        if (key) RegCloseKey(key);

        // The first write after the damage. It replaces the file, so the original bytes must now
        // be in the .bad copy.
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "fresh", 1), ERROR_SUCCESS);
        EXPECT_EQ(Slurp(m_file + ".bad"), c.text);
        EXPECT_NE(s_debug.find("kept the damaged file as " + m_file + ".bad"), std::string::npos);
        // Parses the new file directly, without the registry calls. It must be free of problems
        // and hold Good exactly when the case kept it.
        PlatRegKey reread;
        EXPECT_EQ(PlatRegParse(Slurp(m_file), &reread, nullptr), 0u);
        EXPECT_EQ(reread.FindChild("Good") != nullptr, c.keepsGood);
    }
}

TEST_F(Win32Registry, ManyProblemsAreReportedOnlyUpToALimit) {
    std::string text = "KelgrinRegistry 1\n";
    for (int i = 0; i < 100; ++i) text += "junk\n";
    Spit(m_file, text);
    HKEY key = nullptr;
    EXPECT_EQ(Open("Software", &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(s_debug.find(": line 21: unreadable line"), std::string::npos);
    EXPECT_EQ(s_debug.find(": line 22: "), std::string::npos);
    EXPECT_NE(s_debug.find(": 80 more problems"), std::string::npos);
}

// Writes a tree of awkward names and data as text, parses it and writes it again. Equal trees show
// that nothing was lost, and equal texts that the form is stable.
TEST(Win32RegistryFile, EveryTreeSurvivesTheTextForm) {
    PlatRegKey root;
    // The explicit length of 5 keeps the terminator as part of the data.
    root.SetValue("", REG_SZ, std::string("root\0", 5));
    // Refers to a node inside root and is not used after the next AddChild on root, so it does not
    // matter whether adding a child moves its siblings.
    PlatRegKey& odd = root.AddChild("50% [odd] \"key\" \xF1\x7F");
    odd.SetValue("back\\slash \"quoted\" %", REG_DWORD, std::string("\x01\x02\x03\x04", 4));
    odd.SetValue("no terminator", REG_SZ, "abc");
    odd.SetValue("inner NUL", REG_SZ, std::string("a\0b\0", 4));
    odd.SetValue("empty", REG_SZ, std::string());
    odd.SetValue("short dword", REG_DWORD, "ab");
    // The largest type number that fits in 32 bits must survive, with line breaks and a tab as
    // data.
    odd.SetValue("other type", 0xFFFFFFFFu, "\n\r\t");
    odd.SetValue("control \x01\n name", REG_BINARY, std::string());
    odd.AddChild("child").AddChild("grandchild");
    root.AddChild("Empty");

    std::string text = PlatRegSerialize(root);
    PlatRegKey back;
    std::vector<std::string> errors;
    EXPECT_EQ(PlatRegParse(text, &back, &errors), 0u) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(back, root) << text;
    EXPECT_EQ(PlatRegSerialize(back), text);
    // The sz form implies a terminator, so a string without one has to be written as hex under
    // type 1: abc is 616263.
    EXPECT_NE(text.find("\"no terminator\"=hex(1):616263\n"), std::string::npos) << text;
    // Brackets inside a name are not escaped, so the parser must not take the first closing
    // bracket as the end of the section line.
    EXPECT_NE(text.find("[50%25 [odd] %22key%22 %F1%7F]\n"), std::string::npos) << text;
}

// The language must follow LC_ALL on each call. Codes without a match give English: "C", "pt_BR",
// and "deu", which has three letters instead of two.
TEST(Win32UserLanguage, ComesFromTheTestOrTheLocale) {
    const char* old = getenv("LC_ALL");
    std::string saved = old ? old : "";
    struct Case {
        const char* locale;
        WORD primary;
    } cases[] = {
        {"de_DE.UTF-8", LANG_GERMAN}, {"nl_NL", LANG_DUTCH},   {"ja", LANG_JAPANESE},
        {"C", LANG_ENGLISH},          {"pt_BR", LANG_ENGLISH}, {"deu", LANG_ENGLISH},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), c.primary) << c.locale;
        EXPECT_EQ(SUBLANGID(GetUserDefaultLangID()), SUBLANG_DEFAULT);
    }
    // The sublanguage sits above the 10 bits of the primary language: 2 shifted by 10 is 0x800,
    // and with Korean, 0x12, that makes 0x0812.
    PlatSetUserDefaultLangID(MAKELANGID(LANG_KOREAN, 2));
    EXPECT_EQ(GetUserDefaultLangID(), 0x0812);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_KOREAN);
    // Zero takes the override away, so the locale decides again here and in later tests.
    PlatSetUserDefaultLangID(0);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_ENGLISH);  // back to "deu": not a locale code
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
