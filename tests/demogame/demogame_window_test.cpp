// The demo in a real window: under an Xvfb the test starts itself, the program (named by
// KG_DEMO_PROGRAM) runs the demo pack with its frames dumped, and once the map has been drawn a
// while, what the window shows on the screen is a frame of the dump, within the golden tolerance.
// Skipped without the program, or where Xvfb cannot start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9png.h"
// Last: it brings Xlib, whose macros (None, Bool, True) would reach the headers above.
#include "support/virtualdisplay.h"

namespace {

constexpr int FRAMES = 150;
// The window is read once this frame has been dumped: the map is drawn well before.
constexpr int SHOWN_FROM = 100;
constexpr int SHOTS = 3;

std::string FramePath(const std::string& folder, int n) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06d.png", n);
    return folder + name;
}

// The leak check of a process that used a window accepts what the window system's libraries (SDL's
// video, the desktop bus, X's driver) keep for the process, as the platform's window test does: some
// of those blocks the quick unwinder can place no further than the allocator.
constexpr char WINDOW_SYSTEM_LEAKS[] = "leak:libSDL2\nleak:libdbus-1\nleak:libasan\n";

// The program run with the display and the dump folder, its output into the log.
pid_t StartProgram(const char* program, const std::string& display, const std::string& scratch) {
    const std::string suppressions = scratch + "/lsan.supp";
    std::ofstream(suppressions) << WINDOW_SYSTEM_LEAKS;
    const pid_t child = fork();
    if (child != 0) return child;
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("KG_TEST_RUN", "1", 1);
    setenv("KG_FRAMEDUMP", (scratch + "/frames").c_str(), 1);
    // Only the frames the looks are matched against are written.
    setenv("KG_FRAMEDUMP_FIRST", std::to_string(SHOWN_FROM - 1).c_str(), 1);
    setenv("KG_REGISTRY_FILE", (scratch + "/registry.txt").c_str(), 1);
    const int log = open((scratch + "/log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) dup2(log, 1), dup2(log, 2);
    const std::string frames = std::to_string(FRAMES);
    execl(program, program, "/frames", frames.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

std::string ReadLog(const std::string& scratch) {
    std::ifstream in(scratch + "/log.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DemoWindow, TheWindowShowsAFrameOfTheDump) {
    const char* program = std::getenv("KG_DEMO_PROGRAM");
    if (!program) GTEST_SKIP() << "no program named";
    VirtualDisplay xvfb;
    if (!xvfb.Start("800x600x24")) GTEST_SKIP() << "Xvfb cannot start here";
    Display* display = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(display, nullptr);
    char scratch[] = "/tmp/kg_demo_window_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string folder = std::string(scratch) + "/frames";
    const pid_t child = StartProgram(program, xvfb.Name(), scratch);
    ASSERT_GT(child, 0);

    // A few looks at the screen while the program still runs, once the map has been drawn a while.
    std::vector<Png> shots;
    Window window = 0;
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!ended && static_cast<int>(shots.size()) < SHOTS && std::chrono::steady_clock::now() < deadline) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended && std::filesystem::exists(FramePath(folder, SHOWN_FROM))) {
            if (!window) window = FindWindowNamed(display, DefaultRootWindow(display), "(dtw)");
            XSync(display, False);
            if (window) shots.push_back(ScreenOf(display, window));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    if (!ended) {
        if (std::chrono::steady_clock::now() >= deadline) kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    XCloseDisplay(display);
    const std::string log = ReadLog(scratch);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_EQ(log.find("drawing headless"), std::string::npos) << log;
    ASSERT_FALSE(shots.empty()) << "no window showed the demo:\n" << log;

    // Each look shows one of the frames dumped from just before the first look to the end.
    std::vector<Png> dumped;
    for (int n = SHOWN_FROM - 1; n <= FRAMES; ++n) {
        Png frame;
        ASSERT_TRUE(ReadPng(FramePath(folder, n), &frame)) << n;
        dumped.push_back(std::move(frame));
    }
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shots[i].width, 640u);
        ASSERT_EQ(shots[i].height, 480u);
        bool shown = false;
        for (const Png& frame : dumped) shown = shown || ImagesMatch(shots[i], frame);
        EXPECT_TRUE(shown) << "the window shows no dumped frame: "
                           << ImagesMatch(shots[i], dumped.back()).message();
    }
    std::error_code code;
    std::filesystem::remove_all(scratch, code);
}

}  // namespace
