#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "ccore/ccalendartime.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cpath.h"
#include "common/logcapture.h"

namespace {

TEST(CoreCommandLine, OptionLookups) {
    const struct {
        const char* line;
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {"/mapx foo", "map", false, ""},
        {"/map=foo", "map", true, "foo"},
        {"/map   foo", "map", true, "foo"},
        {"/demo /map", "map", true, ""},
        {"/map \"My Map\" /demo", "map", true, "my map"},
        {"/map \"My Map /demo", "map", true, "my map /demo"},
        {"/map /demo", "map", true, "/demo"},
        {"/DEMO", "Demo", true, ""},
        {"/Map MyMap /demo", "map", true, "mymap"},
        {"/Map MyMap /demo", "dem", false, ""},
        {"map foo", "map", false, ""},  // no slash before it
        {"/regionSetGroup a /regionSet b", "regionSet", true, "b"},
        {"/regionSetGroup a", "regionSet", false, ""},
        {"/map=", "map", true, ""},
        {"/map", "", false, ""},
    };
    cLogCapture log;
    for (const auto& c : cases) {
        cCore::SetCommandLine(c.line);
        cFixedString value;
        value.Format("stale");
        EXPECT_EQ(cCore::GetOption(c.name, &value), c.found) << c.line << " / " << c.name;
        EXPECT_STREQ(value.c_str(), c.value) << c.line << " / " << c.name;
        EXPECT_EQ(cCore::GetOption(c.name), c.found) << c.line;
    }
    EXPECT_EQ(log.Lines()[0].text, "Command line: /mapx foo");
    cCore::SetCommandLine(nullptr);
    EXPECT_EQ(log.Lines().back().text, "Command line: ???");
    EXPECT_FALSE(cCore::GetOption("map"));
}

TEST(CoreCommandLine, LongLinesAreCutAt255Characters) {
    cLogCapture log;
    std::string line = "/map " + std::string(300, 'A') + " /late";
    cCore::SetCommandLine(line.c_str());
    cFixedString value;
    EXPECT_TRUE(cCore::GetOption("map", &value));
    EXPECT_EQ(value.GetLength(), 250);
    EXPECT_EQ(std::string(value.c_str()), std::string(250, 'a'));
    EXPECT_FALSE(cCore::GetOption("late"));  // beyond what is looked at
    std::string longName(300, 'n');
    EXPECT_FALSE(cCore::GetOption(longName.c_str()));
    cCore::SetCommandLine(nullptr);
}

TEST(CoreCommandLine, InitMakesTheProgramsDirectoryTheDataRootAndWorkingDirectory) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string dir(exe, std::string(exe).rfind('/'));
    if (dir.size() > 255) GTEST_SKIP() << "build directory too deep";
    cLogCapture log;
    EXPECT_TRUE(cCore::Init("/Map MyMap /demo"));
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof(now)), nullptr);
    EXPECT_EQ(std::string(now), dir);
    EXPECT_EQ(std::string(cFileSystem::GetDataRoot()), dir);
    EXPECT_TRUE(log.Contains("Command line: /Map MyMap /demo", LOG_INFO));
    cFixedString value;
    EXPECT_TRUE(cCore::GetOption("map", &value));
    EXPECT_STREQ(value.c_str(), "mymap");
    cCore::Shutdown();
    cCore::SetCommandLine(nullptr);
    ASSERT_EQ(chdir(previous), 0);
}

TEST(CoreGlobals, BuildIdentity) {
    EXPECT_EQ(cCore::BuildIdFromTime("17:02:18"), 170219u);
    EXPECT_EQ(cCore::BuildIdFromTime("00:00:00"), 1u);
    EXPECT_EQ(cCore::BuildIdFromTime("23:59:59"), 235959u);
    EXPECT_EQ(cCore::BuildIdFromTime("1:02:03"), 1u);
    EXPECT_EQ(cCore::BuildIdFromTime(nullptr), 1u);
    EXPECT_EQ(cCore::GetBuildId() & 1u, 1u);
    EXPECT_LE(cCore::GetBuildId(), 235959u);
    std::string date = cCore::GetBuildDate();  // "Jan 05 2011 17:02:18"
    ASSERT_EQ(date.size(), 20u);
    EXPECT_NE(date[4], ' ');
    EXPECT_EQ(date[11], ' ');
    EXPECT_EQ(cCore::BuildIdFromTime(date.c_str() + 12), cCore::GetBuildId());
    EXPECT_EQ(std::string(cCore::GetBuildInfo()), std::string(40, ' '));
    EXPECT_EQ(std::string(cCore::GetBuildInfo() - 13, 13), "KLGBuildInfo:");
}

TEST(CoreGlobals, PlatformAndCalendarTime) {
    EXPECT_EQ(cCore::GetPlatform(), 5);
    cCalendarTime t{0};
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(cCore::GetTime(&t), &t);
    EXPECT_GE(t.m_nSeconds, before);
    EXPECT_LE(t.m_nSeconds, before + 2);
}

TEST(CorePath, DirectoryAndFileTitle) {
    const struct {
        const char* path;
        const char* directory;
        const char* title;
    } cases[] = {
        {"Sounds\\boom.wav", "Sounds", "boom"},
        {"/opt/kelgrin/kelgrin", "/opt/kelgrin", "kelgrin"},
        {"boom.wav", "", "boom"},
        {"save.game.sav", "", "save.game"},
        {"c:music.mus", "", "music"},
        {"dir.d/file", "dir.d", "file"},
        {"/root", "", "root"},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        cFixedString out;
        EXPECT_STREQ(cPathGetDirectory(c.path, &out), c.directory) << (c.path ? c.path : "null");
        EXPECT_STREQ(cPathGetFileTitle(c.path, &out), c.title) << (c.path ? c.path : "null");
    }
    std::string deep = std::string(300, 'x') + "/file";
    cFixedString out;
    EXPECT_EQ(std::string(cPathGetDirectory(deep.c_str(), &out)), std::string(255, 'x'));
}

}  // namespace
