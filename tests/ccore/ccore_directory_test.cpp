/*
 * Checks how directories are created from a path and how whole trees are deleted, on the real file
 * system. Each test gets its own scratch directory from the fixture, whose helpers take paths
 * relative to it. The length tests build their names from the size of the scratch path, so the
 * limits are met at exact character counts wherever that directory lies.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ccore/ccore.h"
#include "win32/windows.h"

namespace {

// A scratch directory under /tmp, removed with everything in it.
class CoreDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/kg_dirs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }
    std::string Path(const std::string& rel) const { return m_root + "/" + rel; }
    bool Exists(const std::string& rel) const {
        struct stat st;
        // lstat looks at the link itself, so a link counts as existing even if its target is gone.
        return lstat(Path(rel).c_str(), &st) == 0;
    }
    bool IsDir(const std::string& rel) const {
        struct stat st;
        return lstat(Path(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    void Touch(const std::string& rel) const {
        FILE* f = std::fopen(Path(rel).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::string m_root;
};

TEST_F(CoreDirectory, CreatesTheDirectoriesOfAFilePathOnly) {
    // Text after the last separator is taken as a file name and not created; both slash kinds may
    // be mixed.
    cCore::CreateDirectories((m_root + "\\saves/slot1\\game.sav").c_str());
    EXPECT_TRUE(IsDir("saves"));
    EXPECT_TRUE(IsDir("saves/slot1"));
    EXPECT_FALSE(Exists("saves/slot1/game.sav"));
    cCore::CreateDirectories(Path("saves/slot1/").c_str());  // existing ones are fine
    // A trailing separator makes the last name a directory too.
    cCore::CreateDirectories(Path("trailing/").c_str());
    EXPECT_TRUE(IsDir("trailing"));
    cCore::CreateDirectories(nullptr);
}

TEST_F(CoreDirectory, PathWithoutSeparatorsCreatesNothing) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // Were a directory made by mistake, it would land in the scratch directory and be removed with
    // it.
    ASSERT_EQ(chdir(m_root.c_str()), 0);
    cCore::CreateDirectories("plainname");
    bool created = Exists("plainname");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_FALSE(created);
}

TEST_F(CoreDirectory, LongPathStopsAt259Characters) {
    // Separators end at 259 + 5 and so on: the directories before the cut exist, none after it.
    int used = static_cast<int>(m_root.size()) + 1;
    // Makes the path up to this name exactly 250 characters. Adding "/bbbbb" reaches 256, still
    // within 259; "/cccccccccc" reaches 267 and must not be created.
    std::string first(250 - used, 'a');
    std::string path = m_root + "/" + first + "/bbbbb/cccccccccc/";
    ASSERT_LT(m_root.size() + 1 + first.size() + 6, 259u);
    ASSERT_GT(path.size() - 1, 259u);
    cCore::CreateDirectories(path.c_str());
    EXPECT_TRUE(IsDir(first));
    EXPECT_TRUE(IsDir(first + "/bbbbb"));
    EXPECT_FALSE(Exists(first + "/bbbbb/cccccccccc"));
}

TEST_F(CoreDirectory, DeletesATreeButNeverFollowsLinks) {
    ASSERT_EQ(mkdir(Path("outside").c_str(), 0777), 0);
    Touch("outside/keep");
    cCore::CreateDirectories(Path("tree/a/b/").c_str());
    Touch("tree/file");
    Touch("tree/a/file");
    Touch("tree/a/b/file");
    // The link sits inside the tree and points to a directory beside it. Deletion must remove the
    // link but leave "outside/keep" in place.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/a/link").c_str()), 0);
    EXPECT_EQ(cCore::DeleteDirectory((m_root + "\\tree").c_str()), 0);
    EXPECT_FALSE(Exists("tree"));
    EXPECT_TRUE(Exists("outside/keep"));
    // The tree is already gone, so a second deletion reports failure, as null does.
    EXPECT_EQ(cCore::DeleteDirectory(Path("tree").c_str()), -1);
    EXPECT_EQ(cCore::DeleteDirectory(nullptr), -1);
}

TEST_F(CoreDirectory, PathTooLongToSearchDeletesNothing) {
    // With the slash after the root, the full path comes to 253 characters.
    std::string name(252 - m_root.size(), 'd');  // the search text would not fit 255 characters
    ASSERT_EQ(mkdir(Path(name).c_str(), 0777), 0);
    Touch(name + "/file");
    EXPECT_EQ(cCore::DeleteDirectory(Path(name).c_str()), -1);
    EXPECT_TRUE(Exists(name + "/file"));
}

}  // namespace
