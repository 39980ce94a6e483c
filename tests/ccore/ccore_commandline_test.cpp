/*
 * Checks the process-wide services of the core: option lookup on the command line, start-up, build
 * identity, time and path splitting. SetCommandLine stores a line that the later GetOption calls
 * search, so each case sets its line first and reads afterwards. That line outlives a test, which
 * is why the tests finish by setting it to null. Most option cases are table rows that pair a line
 * with the expected value and, in some tables, the expected log output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "ccore/ccalendartime.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/coption.h"
#include "ccore/cpath.h"
#include "common/logcapture.h"

namespace {

// A name matches only as a whole word after a slash: "/mapx" is not "map", and "/regionSetGroup"
// does not hide a later "/regionSet". The value may follow an equals sign or spaces, and quotes
// keep its spaces; an unclosed quote runs to the end of the line. This lookup gives values in
// lower case.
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
        // Filled beforehand to show that a lookup overwrites the value even when the option is
        // absent or has none; old text must not pass for a result.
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

// Lines as a person types them: values kept as typed for paths, options only where one can start,
// numbers checked, help words, mistyped names, over-long lines; each with the log lines it leaves.
TEST(CoreCommandLine, LinesAsTypedGiveTheirOptionsAndLogLines) {
    // The names WarnUnknownOptions accepts. Matching ignores case, since the "/Width 4" row counts
    // only "/fram" as unknown.
    static const cCore::cOptionInfo s_known[] = {
        {"frames", "N", ""}, {"framedump", "FOLDER", ""}, {"width", "N", ""}, {"map", "NAME", ""}};
    // "/framedump " takes 11 characters and the value 250, so the 255-character limit falls inside
    // the value and "/frames 3" lies wholly beyond it.
    const std::string longLine = "/framedump " + std::string(250, 'x') + " /frames 3";
    const struct {
        std::string line;
        const char* name;
        bool found;
        const char* lower;  // GetOption
        const char* typed;  // GetOptionAsTyped
        int number;         // GetOptionInt from 0 to 1000 (for "frames"); -1 when not set
        const char* log;    // a line the lookups and the checks leave, or ""
        bool help;
        int unknown;
    } cases[] = {
        {"/framedump Frames", "framedump", true, "frames", "Frames", -1, "", false, 0},
        {"/framedump \"My Frames\" /frames 30", "framedump", true, "my frames", "My Frames", -1, "", false,
         0},
        {"/framedump \"My Frames\" /frames 30", "frames", true, "30", "30", 30, "", false, 0},
        {"/FrameDump=Out/Dir", "framedump", true, "out/dir", "Out/Dir", -1, "", false, 0},
        // A path value holding "/frames" is no option.
        {"/framedump out/frames /frames 30", "frames", true, "30", "30", 30, "", false, 0},
        {"/framedump out/frames", "frames", false, "", "", -1, "", false, 0},
        {"/map \"a /frames 3\"", "frames", false, "", "", -1, "", false, 0},
        {"\"/framedump=A B\"", "framedump", true, "a", "A", -1, "", false, 0},
        {"/frames abc", "frames", true, "abc", "abc", -1,
         "Option \"/frames\": \"abc\" is not a whole number from 0 to 1000", false, 0},
        {"/frames -1", "frames", true, "-1", "-1", -1,
         "Option \"/frames\": \"-1\" is not a whole number from 0 to 1000", false, 0},
        {"/frames 1e9", "frames", true, "1e9", "1e9", -1,
         "Option \"/frames\": \"1e9\" is not a whole number from 0 to 1000", false, 0},
        {"/frames 99999999999999999999", "frames", true, "99999999999999999999", "99999999999999999999", -1,
         "is not a whole number from 0 to 1000", false, 0},
        {"/frames", "frames", true, "", "", -1, "Option \"/frames\": \"\" is not a whole number", false, 0},
        {"/frames +7", "frames", true, "+7", "+7", 7, "", false, 0},
        {longLine, "frames", false, "", "", -1,
         "Command line longer than 255 characters; options past it are not seen", false, 0},
        {"--help", "help", false, "", "", -1, "", true, 0},
        {"/map x -h", "map", true, "x", "x", -1, "", true, 0},
        {"/?", "map", false, "", "", -1, "", true, 1},
        {"/map --helpful", "map", true, "--helpful", "--helpful", -1, "", false, 0},
        {"/map \"--help\"", "map", true, "--help", "--help", -1, "", false, 0},
        {"/fram 3 /Width 4 /frames 1", "frames", true, "1", "1", 1,
         "Unknown option \"/fram\"; --help lists the options", false, 1},
        // An absolute path is the value of the option before it, whatever its first character.
        {"/frames 150 /framedump /home/me/frames", "framedump", true, "/home/me/frames", "/home/me/frames",
         -1, "", false, 0},
        {"/framedump \"/home/me/My Frames\" /frames 2", "frames", true, "2", "2", 2, "", false, 0},
        {"/framedump=/tmp/out /fram 2", "framedump", true, "/tmp/out", "/tmp/out", -1,
         "Unknown option \"/fram\"; --help lists the options", false, 1},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row, so the line counts below cover this row alone.
        cLogCapture log;
        cCore::SetCommandLine(c.line.c_str());
        cFixedString lower, typed;
        EXPECT_EQ(cCore::GetOption(c.name, &lower), c.found) << c.line << " / " << c.name;
        EXPECT_STREQ(lower.c_str(), c.lower) << c.line << " / " << c.name;
        EXPECT_EQ(cCore::GetOptionAsTyped(c.name, &typed), c.found) << c.line << " / " << c.name;
        EXPECT_STREQ(typed.c_str(), c.typed) << c.line << " / " << c.name;
        // Only the "frames" rows are read as numbers; in the other rows the number column is
        // unused.
        if (std::string(c.name) == "frames") {
            // Lies outside the accepted range of 0 to 1000, so finding -1 afterwards proves that
            // the call left the variable untouched.
            int number = -1;
            const cCore::eOptionValue result = cCore::GetOptionInt(c.name, 0, 1000, &number);
            EXPECT_EQ(number, c.number) << c.line;
            // The three results follow from the row: not found is absent, found with a number is
            // set, and found without one is invalid. "/frames abc" is therefore invalid rather
            // than absent, which lets a caller tell a bad value from a missing option.
            EXPECT_EQ(result, !c.found        ? cCore::OPTION_ABSENT
                              : c.number >= 0 ? cCore::OPTION_SET
                                              : cCore::OPTION_INVALID)
                << c.line;
        }
        // This check and the next take the line as an argument instead of using the stored one.
        EXPECT_EQ(cCore::IsHelpRequested(c.line.c_str()), c.help) << c.line;
        EXPECT_EQ(cCore::WarnUnknownOptions(c.line.c_str(), s_known, 4), c.unknown) << c.line;
        // The log shows the line beyond the 255 characters that lookups see: the long row has 271
        // characters and is expected in full.
        EXPECT_EQ(log.Lines()[0].text, "Command line: " + c.line.substr(0, 500));
        if (*c.log) {
            // Exactly one, although the option was looked up several times: the plain lookups must
            // not repeat the complaint about a bad number.
            EXPECT_EQ(log.Count(c.log), 1) << c.line;
        }
        // One line for the command line, one for each thing said of it (an unknown name's is c.log).
        const size_t said = c.unknown > 0 ? static_cast<size_t>(c.unknown) : *c.log ? 1u : 0u;
        // For "/frames abc" this is 2: the command line and the bad number. For "/?" it is also 2,
        // through the unknown count, although that row names no log text.
        EXPECT_EQ(log.Lines().size(), 1 + said) << c.line;
    }
    cCore::SetCommandLine(nullptr);
}

// The upper bound itself is accepted, while 2, "nan", trailing letters and a missing value are all
// invalid. Value starts at -1, outside the range, so an unchanged -1 shows that nothing was stored
// on failure.
TEST(CoreCommandLine, NumbersWithAFraction) {
    const struct {
        const char* line;
        cCore::eOptionValue result;
        float value;
    } cases[] = {
        {"/gamma 0.25", cCore::OPTION_SET, 0.25f},     {"/gamma 1", cCore::OPTION_SET, 1.0f},
        {"/gamma 2", cCore::OPTION_INVALID, -1.0f},    {"/gamma nan", cCore::OPTION_INVALID, -1.0f},
        {"/gamma 0.5x", cCore::OPTION_INVALID, -1.0f}, {"/gamma", cCore::OPTION_INVALID, -1.0f},
        {"/demo", cCore::OPTION_ABSENT, -1.0f},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        cCore::SetCommandLine(c.line);
        float value = -1.0f;
        EXPECT_EQ(cCore::GetOptionFloat("gamma", 0.0f, 1.0f, &value), c.result) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        // Only an invalid value logs an error; an absent option is normal and stays quiet.
        EXPECT_EQ(log.Contains("Option \"/gamma\":", LOG_ERROR), c.result == cCore::OPTION_INVALID) << c.line;
    }
    cCore::SetCommandLine(nullptr);
}

TEST(CoreCommandLine, LongLinesAreCutAt255Characters) {
    cLogCapture log;
    std::string line = "/map " + std::string(300, 'A') + " /late";
    cCore::SetCommandLine(line.c_str());
    cFixedString value;
    EXPECT_TRUE(cCore::GetOption("map", &value));
    // "/map " uses 5 of the 255 characters, which leaves 250 of the 300 letters.
    EXPECT_EQ(value.GetLength(), 250);
    EXPECT_EQ(std::string(value.c_str()), std::string(250, 'a'));
    EXPECT_FALSE(cCore::GetOption("late"));  // beyond what is looked at
    // A name longer than the searched text must simply not be found.
    std::string longName(300, 'n');
    EXPECT_FALSE(cCore::GetOption(longName.c_str()));
    cCore::SetCommandLine(nullptr);
}

// Init changes the working directory of the whole process, so the old one is saved first and
// restored last; tests that use relative paths would otherwise depend on the order of running.
TEST(CoreCommandLine, InitMakesTheProgramsDirectoryTheDataRootAndWorkingDirectory) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char exe[4096];
    // readlink does not terminate its result, so one byte is kept free for the zero written below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    // The index of the last slash equals the length of the directory part: in "/opt/app/test" it
    // is 8, which gives "/opt/app".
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

// The id is the time's digits as one number with its lowest bit set: 17:02:18 gives 170218, then
// 170219, while 235959 is odd already. The set bit keeps an id from being zero, even at midnight.
// Text not in the form of two digits per part, and null, give 1.
TEST(CoreGlobals, BuildIdentity) {
    EXPECT_EQ(cCore::BuildIdFromTime("17:02:18"), 170219u);
    EXPECT_EQ(cCore::BuildIdFromTime("00:00:00"), 1u);
    EXPECT_EQ(cCore::BuildIdFromTime("23:59:59"), 235959u);
    EXPECT_EQ(cCore::BuildIdFromTime("1:02:03"), 1u);
    EXPECT_EQ(cCore::BuildIdFromTime(nullptr), 1u);
    EXPECT_EQ(cCore::GetBuildId() & 1u, 1u);
    EXPECT_LE(cCore::GetBuildId(), 235959u);
    std::string date = cCore::GetBuildDate();  // "Jan 05 2011 17:02:18"
    // Eleven characters of date, a space and eight of time make 20. The day is padded with a zero,
    // so index 4 is never a space, and the time starts at index 12.
    ASSERT_EQ(date.size(), 20u);
    EXPECT_NE(date[4], ' ');
    EXPECT_EQ(date[11], ' ');
    EXPECT_EQ(cCore::BuildIdFromTime(date.c_str() + 12), cCore::GetBuildId());
    EXPECT_EQ(std::string(cCore::GetBuildInfo()), std::string(40, ' '));
    // The returned pointer lies inside a longer text: the 13 characters just before it hold the
    // tag, and the 40 blanks start at the pointer itself.
    EXPECT_EQ(std::string(cCore::GetBuildInfo() - 13, 13), "KLGBuildInfo:");
}

TEST(CoreGlobals, PlatformAndCalendarTime) {
    EXPECT_EQ(cCore::GetPlatform(), 5);
    cCalendarTime t{0};
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(cCore::GetTime(&t), &t);
    EXPECT_GE(t.m_nSeconds, before);
    // The margin of 2 seconds allows the clock to tick between the two readings.
    EXPECT_LE(t.m_nSeconds, before + 2);
}

// Both kinds of slash separate parts. The title loses its drive prefix and only the last
// extension, so "save.game.sav" gives "save.game", and a dot in a directory name is left alone. A
// path directly under the root has an empty directory, just like one with no separator.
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
        // Both calls write to the same string, so each result is compared before the next call
        // replaces it.
        EXPECT_STREQ(cPathGetDirectory(c.path, &out), c.directory) << (c.path ? c.path : "null");
        EXPECT_STREQ(cPathGetFileTitle(c.path, &out), c.title) << (c.path ? c.path : "null");
    }
    std::string deep = std::string(300, 'x') + "/file";
    cFixedString out;
    // The 300-character directory is cut to the 255 characters that the fixed string holds.
    EXPECT_EQ(std::string(cPathGetDirectory(deep.c_str(), &out)), std::string(255, 'x'));
}

}  // namespace
