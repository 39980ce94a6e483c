// The demo game's content writer: what it writes reads back through the readers as the program reads
// it, and the check names what does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/scratchdir.h"
#include "demogamewriter.h"
#include "eengine/emodels/emesh.h"
#include "eengine/eworld/eroom.h"
#include "gcgamecore/gcui/gcuidialog.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The first file of the folder's type directory.
std::filesystem::path FirstFile(const std::string& folder, const char* directory) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / directory))
        return entry.path();
    return {};
}

TEST(DemoGameContent, EveryObjectReadsBackWithoutAWarningFromAFolderAndAPack) {
    cScratchDir scratch;
    std::string error;
    ASSERT_TRUE(kgDemoGame::WriteFolder(scratch / "game", &error)) << error;
    std::vector<std::string> problems;
    EXPECT_TRUE(kgDemoGame::Check(scratch / "game", &problems)) << Joined(problems);
    EXPECT_FALSE(std::filesystem::exists(scratch / "game/scratch.chunk"));

    ASSERT_TRUE(kgDemoGame::WritePack(scratch / "demo.pak", &error)) << error;
    problems.clear();
    EXPECT_TRUE(kgDemoGame::Check(scratch / "demo.pak", &problems)) << Joined(problems);
    EXPECT_FALSE(std::filesystem::exists(scratch / "demo.pak.content"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "demo.pak.check"));
}

// A missing file leaves a reference unresolved, a cut one fails its read: both are named, and a
// path that is neither a folder nor a file is one problem.
TEST(DemoGameContent, TheCheckNamesAMissingObjectAndADamagedOne) {
    struct Case {
        const char* name;
        const char* directory;
        bool remove;
        const char* expected;
    };
    const Case cases[] = {
        {"missing mesh", eMesh::TYPE_DIRECTORY, true, "Unable to"},
        {"cut room", eRoom::TYPE_DIRECTORY, false, "Room"},
        {"cut dialog", gcUIDialog::TYPE_DIRECTORY, false, "Unable to load Dialog: [Title]"},
    };
    // The content is written once; each case damages a copy of it.
    cScratchDir written;
    std::string error;
    ASSERT_TRUE(kgDemoGame::WriteFolder(written / "game", &error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cScratchDir scratch;
        std::filesystem::copy(written / "game", scratch / "game", std::filesystem::copy_options::recursive);
        const std::filesystem::path file = FirstFile(scratch / "game", c.directory);
        ASSERT_FALSE(file.empty());
        if (c.remove)
            std::filesystem::remove(file);
        else
            std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        std::vector<std::string> problems;
        EXPECT_FALSE(kgDemoGame::Check(scratch / "game", &problems));
        EXPECT_NE(Joined(problems).find(c.expected), std::string::npos) << Joined(problems);
    }
    cScratchDir scratch;
    std::vector<std::string> problems;
    EXPECT_FALSE(kgDemoGame::Check(scratch / "none/data.pak", &problems));
    EXPECT_EQ(Joined(problems), "cannot open " + (scratch / "none/data.pak") + "\n");
    EXPECT_FALSE(std::filesystem::exists(scratch / "none"));
}

}  // namespace
