// The audio demo's wave-file output, read back by sox: the first piece alone, then both while the
// second cross-fades in, then the second alone, with the circling one-shot throughout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "common/scratchdir.h"

namespace {

constexpr int RATE = 44100;

bool HasSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

std::string RunAndCapture(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), p)) out += buffer;
    *status = pclose(p);
    return out;
}

// The power of one frequency over the samples, relative to the window's whole power (Goertzel).
double Share(const std::vector<int16_t>& s, double from, double to, double hz) {
    const size_t a = static_cast<size_t>(from * RATE), b = static_cast<size_t>(to * RATE);
    if (b > s.size() || a >= b) return -1.0;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / RATE);
    double q1 = 0, q2 = 0, total = 0;
    for (size_t i = a; i < b; ++i) {
        const double x = s[i];
        const double q0 = k * q1 - q2 + x;
        q2 = q1;
        q1 = q0;
        total += x * x;
    }
    const double power = q1 * q1 + q2 * q2 - k * q1 * q2;
    const double n = static_cast<double>(b - a);
    return total > 0 ? 2.0 * power / (n * total) : 0.0;
}

TEST(AudioDemo, WaveOutputHoldsBothPiecesAndTheCrossFade) {
#if defined(KG_TSAN)
    // The wave backend records in real time while the demo, slowed several times by the sanitizer,
    // falls behind its 60 updates a second: what it records says nothing about the audio system.
    GTEST_SKIP() << "real-time output check, not run under ThreadSanitizer";
#endif
    if (!HasSox()) GTEST_SKIP() << "sox is not installed";
    cScratchDir dir;
    const std::string wav = dir / "demo.wav", raw = dir / "demo.raw";
    int status = 0;
    const std::string log =
        RunAndCapture(std::string(KG_AUDIO_DEMO) + " --seconds 7 --wav '" + wav + "'", &status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("piece 1 on channel 0"), std::string::npos) << log;
    EXPECT_NE(log.find("piece 2, cross-fading from piece 1 on channel 1"), std::string::npos) << log;
    const std::string sox = RunAndCapture(
        "sox '" + wav + "' -t raw -e signed-integer -b 16 -c 1 -r 44100 '" + raw + "'", &status);
    ASSERT_EQ(status, 0) << sox;
    std::vector<int16_t> samples;
    if (FILE* f = std::fopen(raw.c_str(), "rb")) {
        int16_t block[4096];
        size_t n;
        while ((n = std::fread(block, sizeof(int16_t), 4096, f)) > 0)
            samples.insert(samples.end(), block, block + n);
        std::fclose(f);
    }
    // The device records from its start, before the demo has made its sounds: on a loaded machine
    // that takes a while, so the windows count from the first piece's onset.
    size_t onset = 0;
    while (onset < samples.size() && std::abs(samples[onset]) < 1000) ++onset;
    const double t0 = static_cast<double>(onset) / RATE;
    ASSERT_GE(samples.size(), static_cast<size_t>((6.5 + t0) * RATE)) << "the file is shorter than the demo";
    // Piece 1 is 330 Hz, piece 2 495 Hz, the one-shot 880 Hz (its own share of each window).
    struct Window {
        double from, to;
        bool first, second;
    } const windows[] = {{0.6, 1.9, true, false}, {2.6, 4.4, true, true}, {5.6, 6.5, false, true}};
    for (const Window& w : windows) {
        const double from = t0 + w.from, to = t0 + w.to;
        const double first = Share(samples, from, to, 330.0), second = Share(samples, from, to, 495.0);
        SCOPED_TRACE(testing::Message() << from << "-" << to << " s: " << first << " / " << second);
        EXPECT_EQ(first > 0.02, w.first) << log;
        EXPECT_EQ(second > 0.02, w.second) << log;
        EXPECT_GT(Share(samples, from, to, 880.0), 0.02) << "the circling one-shot\n" << log;
    }
}

TEST(AudioDemo, RefusesBadArguments) {
    for (const char* args : {"--seconds 0", "--seconds 121", "--seconds x", "--wav", "--loud"}) {
        int status = 0;
        const std::string log = RunAndCapture(std::string(KG_AUDIO_DEMO) + " " + args, &status);
        EXPECT_NE(status, 0) << args;
        EXPECT_NE(log.find("usage: kg_audio_demo"), std::string::npos) << args << ": " << log;
    }
}

}  // namespace
