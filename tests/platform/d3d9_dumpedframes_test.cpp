// The frames a program run dumped, each compared with one golden image. The program tests run this
// with KG_DUMPED_FRAMES (the dump folder), KG_DUMPED_COUNT (frames at least) and KG_DUMPED_GOLDEN
// (the golden image's name); without them there is nothing to check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "d3d9png.h"

namespace {

TEST(DumpedFrames, EveryFrameMatchesTheGolden) {
    const char* folder = std::getenv("KG_DUMPED_FRAMES");
    const char* count = std::getenv("KG_DUMPED_COUNT");
    const char* golden = std::getenv("KG_DUMPED_GOLDEN");
    if (!folder || !count || !golden) GTEST_SKIP() << "no dumped frames named";
    const int wanted = std::atoi(count);
    int frames = 0;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", i);
        Png frame;
        if (!ReadPng(std::string(folder) + name, &frame)) break;
        ++frames;
        // Only the first writes the golden image under KG_UPDATE_GOLDEN=1.
        if (i == 1)
            EXPECT_TRUE(MatchesGolden(frame, golden)) << name;
        else {
            Png expected;
            ASSERT_TRUE(ReadPng(std::string(KG_GOLDEN_DIR) + "/" + golden + ".png", &expected));
            EXPECT_TRUE(ImagesMatch(frame, expected)) << name;
        }
    }
    EXPECT_GE(frames, wanted);
}

}  // namespace
