/*
 * Checks the text, level and order of what logging, reports, assertions and fatal errors produce.
 * Tests of the final text route the platform's debug output into a string, while the others
 * capture lines before they get that far. Output, lowest level and the report and assertion flags
 * are global, so the tests that change them put them back. Fatal errors end the process and are
 * therefore run as death tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/clogfilter.h"
#include "common/logcapture.h"
#include "win32/windows.h"

namespace {

// The sink receives nothing but the text, so what it gathers has to live outside the capture
// object.
std::string s_debugText;
void DebugSink(const char* text) { s_debugText += text; }

// Routes the default output into a string for the length of a test.
struct DebugOutputCapture {
    DebugOutputCapture() {
        // The string outlives a single test, so old text is dropped before the sink is installed.
        s_debugText.clear();
        m_previous = PlatSetDebugOutputSink(DebugSink);
    }
    ~DebugOutputCapture() { PlatSetDebugOutputSink(m_previous); }
    PlatDebugSink m_previous;
};

TEST(Log, DefaultOutputWritesLevelPrefixes) {
    DebugOutputCapture capture;
    cLogInfo("a %d", 1);
    cLogWarning("b");
    cLogError("c");
    cLogRaw("d");
    // The padding lines the messages up: inside the bracket for Info, after it for Error. A raw
    // line gets no prefix but still gets its newline.
    EXPECT_EQ(s_debugText, "[Info   ] a 1\n[Warning] b\n[Error]   c\nd\n");
}

TEST(Log, LongMessageIsCutTo511Characters) {
    cLogCapture log;
    std::string text(600, 'x');
    cLogInfo("%s", text.c_str());
    // The 89 characters beyond the limit are dropped, not carried over into a second line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, std::string(511, 'x'));
    EXPECT_EQ(log.Lines()[0].level, LOG_INFO);
}

TEST(Log, SetOutputReturnsPreviousAndNullSilences) {
    DebugOutputCapture capture;
    cLogOutputFunc previous = cLogSetOutput(nullptr);
    EXPECT_EQ(previous, &cLogOutputDebugString);
    cLogInfo("i");
    cLogWarning("w");
    cLogError("e");
    cLogRaw("r");
    // Getting null back shows that null itself was stored as the output, not replaced by the
    // default.
    EXPECT_EQ(cLogSetOutput(previous), nullptr);
    EXPECT_TRUE(s_debugText.empty());
}

// Below the lowest level a line reaches no output, and its arguments are never formatted (a
// pointer that could not be read is safe to pass); the levels above it are untouched.
TEST(Log, LinesBelowTheLowestLevelAreDropped) {
    cLogCapture log;
    const int previous = cLogSetLowestLevel(LOG_WARNING);
    EXPECT_EQ(previous, LOG_INFO);
    cLogInfo("%s", reinterpret_cast<const char*>(16));
    cLogWarning("w");
    cLogError("e");
    // Raw lines pass the warning threshold although they carry no severity prefix.
    cLogRaw("r");
    EXPECT_EQ(cLogGetLowestLevel(), LOG_WARNING);
    EXPECT_EQ(cLogSetLowestLevel(previous), LOG_WARNING);
    cLogInfo("i");
    std::vector<std::string> texts;
    for (const auto& line : log.Lines()) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"w", "e", "r", "i"}));
}

TEST(Log, LinesStayWholeAcrossThreads) {
    cLogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) cLogInfo("thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    // Four threads with 200 lines make 800; a lost line would change the count.
    ASSERT_EQ(log.Lines().size(), 800u);
    // A reverse search from position 0 can match just at the start, so this is a prefix test. A
    // line mixed with another would probably fail it.
    for (const auto& l : log.Lines()) EXPECT_EQ(l.text.rfind("thread ", 0), 0u);
}

TEST(Report, TextIsLoggedUnchangedAtWarningAndKeepsLastError) {
    cLogCapture log;
    SetLastError(1234);
    // The text contains percent signs and no arguments follow, so it must not be used as a format
    // string. The first argument chooses warning or info level.
    EXPECT_TRUE(cDebugMessage(true, "100% done %s %d", "f", 1, nullptr));
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_TRUE(cDebugMessage(false, "info", "f", 1, nullptr));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LOG_WARNING);
    EXPECT_EQ(log.Lines()[0].text, "100% done %s %d");
    EXPECT_EQ(log.Lines()[1].level, LOG_INFO);
}

TEST(Assert, FailedAssertionWritesTwoLinesAndKeepsLastError) {
    cLogCapture log;
    SetLastError(77);
    // No message and no ignore flag are given, so the second line holds just the path, the line
    // number and the expression.
    EXPECT_TRUE(cAssertFailed("x > 0", nullptr, "common\\src\\ccore\\cfoo", 12, nullptr));
    EXPECT_EQ(GetLastError(), 77u);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LOG_ERROR);
    EXPECT_EQ(log.Lines()[0].text, "[Assert Failed!]");
    EXPECT_EQ(log.Lines()[1].level, LOG_RAW);
    EXPECT_EQ(log.Lines()[1].text, "common\\src\\ccore\\cfoo( 12 ) : Assert( x > 0 ) ");
}

// Execution continues after a failed assertion, so the function still has to avoid the division
// itself.
int CheckedDivide(int a, int b) {
    cASSERTMSG(b != 0, "Division by zero");
    return b ? a / b : 0;
}

TEST(Assert, MacroReportsExpressionMessageAndSourcePathThenContinues) {
    cLogCapture log;
    EXPECT_EQ(CheckedDivide(4, 0), 0);
    EXPECT_EQ(CheckedDivide(4, 2), 2);
    ASSERT_EQ(log.Assertions().size(), 1u);
    EXPECT_TRUE(log.Asserted("b != 0", "Division by zero"));
    ASSERT_EQ(log.Lines().size(), 2u);
    // The comparison stops before the line number, which would change with edits to the code
    // above.
    EXPECT_EQ(log.Lines()[1].text.rfind("tests\\ccore\\clog_test( ", 0), 0u) << log.Lines()[1].text;
}

TEST(Assert, UnconditionalFailureNamesTheFlag) {
    cLogCapture log;
    cASSERTFALSE("cThread::Start WaitForMultipleObjects( ) failed. ");
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "cThread::Start WaitForMultipleObjects( ) failed. "));
    // The macro asserts this flag, so setting it makes the assertion hold. It must be reset, or
    // later unconditional failures in the process would go unnoticed.
    gc_bAssertFalse = true;
    cASSERTFALSE("silent while set");
    gc_bAssertFalse = false;
    EXPECT_EQ(log.Assertions().size(), 1u);
}

// On the second call the flag is already set, so the condition stops before cAssertFailed and
// nothing is logged.
void FailingSite(bool* ignoreOut) {
    static bool s_bIgnore = false;
    if (!s_bIgnore && cAssertFailed("site", nullptr, "f", 1, &s_bIgnore)) cDebugBreak();
    *ignoreOut = true;
    s_bIgnore = true;  // what a developer does from the debugger
}

TEST(Assert, SiteWithIgnoreFlagSetStaysSilent) {
    cLogCapture log;
    bool dummy;
    FailingSite(&dummy);
    FailingSite(&dummy);
    EXPECT_EQ(log.Assertions().size(), 1u);
}

TEST(Report, MacroHonoursReportEnabled) {
    cLogCapture log;
    cREPORT("Failed to load map [m]!");
    gc_bReportEnabled = false;
    cREPORT("not reported");
    gc_bReportEnabled = true;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Failed to load map [m]!");
}

TEST(FatalErrorDeathTest, ShowsBoxAndEndsWithFailureCode) {
    EXPECT_EXIT(cFatalError("Cannot Initialize video: Texture format DXT1 not supported"),
                ::testing::ExitedWithCode(1),
                "\\[Error\\] Cannot Initialize video: Texture format DXT1 not supported");
}

TEST(FatalErrorDeathTest, SkipsExitHandlers) {
    // The pattern is anchored at both ends, so a line from the exit handler would break the match.
    // The process must therefore end without running registered handlers.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            cFatalError("stop");
        },
        ::testing::ExitedWithCode(1), "^\\[Error\\] stop\n\\[Info   \\] Exit code 1\n$");
}

}  // namespace

namespace {

TEST(Assert, ExpressionTextIsTakenBeforeMacroExpansion) {
    cLogCapture log;
    const char* p = nullptr;
    // NULL is itself a macro. Passing the expression through another macro before turning it into
    // text would log its expansion instead.
    cASSERT(p != NULL);
    EXPECT_TRUE(log.Asserted("p != NULL"));
}

}  // namespace
