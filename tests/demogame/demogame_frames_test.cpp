// The frames the program drew of the demo's first map (dumped to KG_DEMO_FRAMES by the program
// test): each fixed time against its golden image, and the content checks that prove the map is
// drawn, each at pixels projected from the map's layout through the viewport camera's starting pose
// (at the origin, looking along +y, the default field of view across 640 x 480). Without the
// variable there is nothing to check. KG_UPDATE_GOLDEN=1 also writes the README's picture.
// The map's room set names the courtyard's air: its sky dome behind everything and its rain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "demogamewriter.h"
#include "demotextures.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"
#include "platform/d3d9png.h"

namespace {

// The frames compared with the golden image: the map has started by the first.
constexpr int GOLDEN_FRAMES[] = {90, 150};

struct Pixel {
    int x, y;
};

// The distance in pixels from the eye to the 640 x 480 frame.
float Focal() { return 320.0f / std::tan(eCamera::DEFAULT_FIELD_OF_VIEW * 0.5f * 3.14159265f / 180.0f); }

// Where a point of the map lands on the 640 x 480 frame, in pixels from the top-left corner.
mVector2 ScreenPlace(float x, float y, float z) {
    return mVector2(320.0f + Focal() * x / y, 240.0f - Focal() * z / y);
}

// The pixel a point of the map lands on.
Pixel Project(float x, float y, float z) {
    const mVector2 place = ScreenPlace(x, y, z);
    return {static_cast<int>(std::lround(place.x)), static_cast<int>(std::lround(place.y))};
}

struct Patch {
    float r = 0, g = 0, b = 0;
    float Luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// The mean colour of the (2 half + 1) square about the pixel.
Patch Mean(const Png& frame, Pixel at, int half) {
    Patch patch;
    int count = 0;
    for (int y = at.y - half; y <= at.y + half; ++y)
        for (int x = at.x - half; x <= at.x + half; ++x) {
            const BYTE* p = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
            patch.r += p[0], patch.g += p[1], patch.b += p[2];
            ++count;
        }
    patch.r /= count, patch.g /= count, patch.b /= count;
    return patch;
}

// The sky's colour along a top row of the frame: the row's rays meet the far face of the dome (a
// box centred on the eye) at one height, whose place down the sky's texture gives the colour
// between two texel rows, as the sampler blends them.
Patch SkyAt(int row) {
    static const eImageRGBA sky = kgDemoTextures::Sky();
    const float half = kgDemoGame::SKY_HALF_SIZE;
    const float z = half * (240.0f - (row + 0.5f)) / Focal();
    const float texel = (1.0f - (z + half) / (2.0f * half)) * sky.nHeight - 0.5f;
    const int low = std::clamp(static_cast<int>(std::floor(texel)), 0, sky.nHeight - 1);
    const int high = std::min(low + 1, sky.nHeight - 1);
    const float t = std::clamp(texel - static_cast<float>(low), 0.0f, 1.0f);
    const uint8_t* a = sky.At(0, low);
    const uint8_t* b = sky.At(0, high);
    Patch patch;
    patch.r = a[0] + (b[0] - a[0]) * t, patch.g = a[1] + (b[1] - a[1]) * t,
    patch.b = a[2] + (b[2] - a[2]) * t;
    return patch;
}

// The median of each channel along the row: the colour most of the row shows, whatever a few
// streaks of rain lay over it.
Patch RowMedian(const Png& frame, int row) {
    Patch patch;
    float* channels[3] = {&patch.r, &patch.g, &patch.b};
    std::vector<int> values(frame.width);
    for (int c = 0; c < 3; ++c) {
        for (unsigned x = 0; x < frame.width; ++x)
            values[x] = frame.rgb[(static_cast<size_t>(row) * frame.width + x) * 3 + c];
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        *channels[c] = static_cast<float>(values[values.size() / 2]);
    }
    return patch;
}

// The sky rows above the walls and pillars that the rain checks look at.
constexpr int RAIN_ROWS = 60;

// The pixels of the top rows that a streak of rain brightens over the sky, row by row.
std::vector<std::vector<bool>> Streaks(const Png& frame) {
    std::vector<std::vector<bool>> streaks(RAIN_ROWS, std::vector<bool>(frame.width));
    for (int y = 0; y < RAIN_ROWS; ++y) {
        const float sky = SkyAt(y).Luma();
        for (unsigned x = 0; x < frame.width; ++x) {
            const BYTE* p = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
            streaks[y][x] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] > sky + 15.0f;
        }
    }
    return streaks;
}

class DemoFrames : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("KG_DEMO_FRAMES");
        if (!folder) {
            GTEST_SKIP() << "no dumped frames named";
        }
        m_folder = folder;
    }
    // Each frame is read from its file once for all the tests, which look at the same frames.
    static void TearDownTestSuite() { Read().clear(); }
    Png Frame(int n) const {
        const auto known = Read().find(n);
        if (known != Read().end()) return known->second;
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", n);
        Png frame;
        const bool read = ReadPng(m_folder + name, &frame);
        EXPECT_TRUE(read) << m_folder + name;
        if (read) Read().emplace(n, frame);
        return frame;
    }
    static std::map<int, Png>& Read() {
        static std::map<int, Png> s_read;
        return s_read;
    }
    std::string m_folder;
};

TEST_F(DemoFrames, EachFixedTimeMatchesTheGoldenAndTheReadmeShowsIt) {
    for (int n : GOLDEN_FRAMES) {
        SCOPED_TRACE(n);
        const Png frame = Frame(n);
        ASSERT_EQ(frame.width, 640u);
        // One golden a time: the water's ripples move between them.
        EXPECT_TRUE(MatchesGolden(frame, ("demo_map1_" + std::to_string(n)).c_str()));
    }
    const char* update = std::getenv("KG_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        EXPECT_TRUE(WritePng(KG_DOCS_DIR "/demo.png", Frame(GOLDEN_FRAMES[1])));
    }
}

// The pillar left of the view is lit by the sun on its +x side; its front, toward the camera, gets
// the sky alone.
TEST_F(DemoFrames, ThePillarsLitSideIsBrighterThanItsShadedFront) {
    const Png frame = Frame(GOLDEN_FRAMES[0]);
    const Patch front = Mean(frame, Project(-3.5f, 9.5f, 0.0f), 4);
    const Patch side = Mean(frame, Project(-3.0f, 10.0f, 0.0f), 2);
    EXPECT_GT(side.Luma(), front.Luma() + 40.0f) << side.Luma() << " against " << front.Luma();
}

// Through the open door the lamp-lit room shows; the closed door's leaf fills its doorway, so the
// room behind it is hidden, and the courtyard's floor lies in front of both.
TEST_F(DemoFrames, TheOpenDoorShowsItsRoomAndTheClosedDoorHidesTheOther) {
    const Png frame = Frame(GOLDEN_FRAMES[0]);
    const float y = kgDemoGame::COURTYARD.m_max.y - 0.1f;
    const Patch open = Mean(frame, Project(-4.5f, y, 0.2f), 3);
    for (float x : {3.5f, 4.5f, 5.5f})
        for (float z : {-1.2f, -0.3f, 0.6f}) {
            SCOPED_TRACE(::testing::Message() << x << ", " << z);
            const Patch leaf = Mean(frame, Project(x, y, z), 1);
            // Dark stained wood: red over blue, and well below the lit room behind the open door.
            EXPECT_GT(leaf.r, leaf.b);
            EXPECT_LT(leaf.Luma(), open.Luma() - 60.0f);
        }
    const Patch floor = Mean(frame, Project(0.0f, 12.0f, kgDemoGame::FLOOR), 4);
    EXPECT_GT(floor.Luma(), 40.0f);
}

// The pool's surface lies on the water's plane: the mirror's blue there, the grey flagstones just
// beyond its far edge.
TEST_F(DemoFrames, TheWaterLiesOnItsPlane) {
    const Png frame = Frame(GOLDEN_FRAMES[0]);
    const mBox& pool = kgDemoGame::POOL;
    const float x = (pool.m_min.x + pool.m_max.x) * 0.5f;
    const Patch water = Mean(frame, Project(x, (pool.m_min.y + pool.m_max.y) * 0.5f, pool.m_max.z), 3);
    const Patch beyond = Mean(frame, Project(x, pool.m_max.y + 1.0f, kgDemoGame::FLOOR), 2);
    EXPECT_GT(water.b, water.r + 30.0f);
    EXPECT_LT(std::abs(beyond.b - beyond.r), 20.0f);
}

// The pool's mirror is drawn through the water filter, whose ripples move with the video clock: from
// each frame to the one a third of a second later the water's pixels change, while the floor beside
// the pool, in the same rows, stays as it was.
TEST_F(DemoFrames, TheWatersRipplesMoveAndTheFloorBesideStaysStill) {
    constexpr int GAP = 10;
    const mBox& pool = kgDemoGame::POOL;
    const mVector2 nearRight = ScreenPlace(pool.m_max.x, pool.m_min.y, pool.m_max.z);
    const mVector2 farRight = ScreenPlace(pool.m_max.x, pool.m_max.y, pool.m_max.z);
    // The water's box on the screen: its left side runs off the frame.
    const int right = static_cast<int>(std::ceil(std::max(nearRight.x, farRight.x)));
    const int top = static_cast<int>(std::floor(farRight.y)),
              bottom = static_cast<int>(std::ceil(nearRight.y));
    ASSERT_LT(right, 600);
    for (int n = GOLDEN_FRAMES[0] + GAP; n <= GOLDEN_FRAMES[1]; ++n) {
        SCOPED_TRACE(n);
        const Png before = Frame(n - GAP), frame = Frame(n);
        ASSERT_EQ(frame.rgb.size(), before.rgb.size());
        int water = 0, floor = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 640; ++x) {
                const size_t at = (static_cast<size_t>(y) * frame.width + x) * 3;
                int change = 0;
                for (int c = 0; c < 3; ++c)
                    change = std::max(change, std::abs(frame.rgb[at + c] - before.rgb[at + c]));
                if (change <= 3) continue;
                if (x <= right) ++water;
                if (x > right + 4) ++floor;
            }
        EXPECT_GT(water, 50);
        EXPECT_EQ(floor, 0);
    }
}

// The map, once drawn, stays drawn: every frame from the first compared one to the last shows the
// courtyard's floor, the pillar's sunlit side above its shaded front and the lit room through the
// open door, so no frame drops content or shows a half-drawn scene.
TEST_F(DemoFrames, EveryFrameAfterTheMapStartsShowsTheCourtyard) {
    const float y = kgDemoGame::COURTYARD.m_max.y - 0.1f;
    for (int n = GOLDEN_FRAMES[0]; n <= GOLDEN_FRAMES[1]; ++n) {
        SCOPED_TRACE(n);
        const Png frame = Frame(n);
        ASSERT_EQ(frame.width, 640u);
        const Patch floor = Mean(frame, Project(0.0f, 12.0f, kgDemoGame::FLOOR), 4);
        const Patch front = Mean(frame, Project(-3.5f, 9.5f, 0.0f), 4);
        const Patch side = Mean(frame, Project(-3.0f, 10.0f, 0.0f), 2);
        const Patch open = Mean(frame, Project(-4.5f, y, 0.2f), 3);
        EXPECT_GT(floor.Luma(), 40.0f);
        EXPECT_GT(side.Luma(), front.Luma() + 40.0f);
        EXPECT_GT(open.Luma(), 60.0f);
    }
}

// The sun's lens flare over the sky, in every frame from the first compared one: the glow's core
// is centred where the sun projects (the centre of its pixels well above the sky, rain aside,
// within half a pixel), the blue image stands on the line from the screen's centre through the
// sun at its offset, and the same place mirrored across the screen's middle, where no image lies,
// shows the sky alone.
TEST_F(DemoFrames, TheLensFlaresImagesStandWhereTheSunProjects) {
    mVector3 toward;
    toward.SetHeadingPitch(kgDemoGame::SUN_HEADING, kgDemoGame::SUN_PITCH);
    toward.NegateSelf();
    const mVector2 sun = ScreenPlace(toward.x, toward.y, toward.z);
    const kgDemoGame::FlareImage& glow = kgDemoGame::FLARE_IMAGES[0];
    const kgDemoGame::FlareImage& blue = kgDemoGame::FLARE_IMAGES[1];
    ASSERT_EQ(glow.offset, 1.0f);
    const mVector2 centre(320.0f, 240.0f);
    const Pixel bluePixel = {static_cast<int>(std::lround(centre.x + (sun.x - centre.x) * blue.offset)),
                             static_cast<int>(std::lround(centre.y + (sun.y - centre.y) * blue.offset))};
    const Pixel mirrored = {static_cast<int>(std::lround(640.0f - sun.x)),
                            static_cast<int>(std::lround(sun.y))};
    const int radius = static_cast<int>(glow.size * 0.5f) - 2;
    for (int n = GOLDEN_FRAMES[0]; n <= GOLDEN_FRAMES[1]; ++n) {
        SCOPED_TRACE(n);
        const Png frame = Frame(n);
        ASSERT_EQ(frame.width, 640u);
        double sx = 0, sy = 0, count = 0;
        for (int y = static_cast<int>(sun.y) - radius; y <= static_cast<int>(sun.y) + radius; ++y)
            for (int x = static_cast<int>(sun.x) - radius; x <= static_cast<int>(sun.x) + radius; ++x) {
                const double dx = x + 0.5 - sun.x, dy = y + 0.5 - sun.y;
                if (dx * dx + dy * dy > double(radius) * radius) continue;
                // Well above the sky, and so across five pixels of the row: a streak of rain is
                // narrower, and the glow is round, so its centre stays where it was.
                float least = 255.0f;
                for (int dx = -2; dx <= 2; ++dx) least = std::min(least, Mean(frame, {x + dx, y}, 0).Luma());
                if (least < SkyAt(y).Luma() + 100.0f) continue;
                sx += x + 0.5, sy += y + 0.5, count += 1;
            }
        ASSERT_GT(count, 100);
        EXPECT_NEAR(sx / count, sun.x, 0.5);
        EXPECT_NEAR(sy / count, sun.y, 0.5);
        EXPECT_GT(Mean(frame, {static_cast<int>(std::lround(sun.x)), static_cast<int>(std::lround(sun.y))}, 1)
                      .Luma(),
                  SkyAt(static_cast<int>(sun.y)).Luma() + 100.0f);
        const Patch image = Mean(frame, bluePixel, 1);
        const Patch skyThere = SkyAt(bluePixel.y);
        EXPECT_GT(image.Luma(), skyThere.Luma() + 40.0f);
        EXPECT_GT(image.b - image.r, 40.0f);
        // The mirrored place: the sky's own colour in most pixels of each row across it. A streak
        // of rain is a few pixels wide, two at most may cross the row, and an image (14 pixels or
        // more) would cover nearly all of it.
        for (int y = mirrored.y - 2; y <= mirrored.y + 2; ++y) {
            int sky = 0;
            for (int x = mirrored.x - 7; x <= mirrored.x + 7; ++x)
                if (std::abs(Mean(frame, {x, y}, 0).Luma() - SkyAt(y).Luma()) <= 3.0f) ++sky;
            EXPECT_GE(sky, 8) << y;
        }
    }
}

// The sky above the walls, in every frame from the first compared one: along each top row the
// colour most pixels show is the dome's, where that row's rays meet it.
TEST_F(DemoFrames, TheSkyShowsItsColourAtTheTopRows) {
    for (int n = GOLDEN_FRAMES[0]; n <= GOLDEN_FRAMES[1]; ++n) {
        SCOPED_TRACE(n);
        const Png frame = Frame(n);
        ASSERT_EQ(frame.width, 640u);
        for (int y = 0; y < RAIN_ROWS; y += 6) {
            SCOPED_TRACE(y);
            const Patch seen = RowMedian(frame, y), sky = SkyAt(y);
            EXPECT_NEAR(seen.r, sky.r, 3.0f);
            EXPECT_NEAR(seen.g, sky.g, 3.0f);
            EXPECT_NEAR(seen.b, sky.b, 3.0f);
        }
    }
}

// The rain over the sky, in every frame from the first compared one: pale streaks brighten the
// top rows, more of them run down than across (each is a thin upright line), and from one frame to
// the next they have fallen (most of a frame's streak pixels are new).
TEST_F(DemoFrames, RainStreaksFallAcrossTheSky) {
    std::vector<std::vector<bool>> before = Streaks(Frame(GOLDEN_FRAMES[0] - 1));
    for (int n = GOLDEN_FRAMES[0]; n <= GOLDEN_FRAMES[1]; ++n) {
        SCOPED_TRACE(n);
        const Png frame = Frame(n);
        ASSERT_EQ(frame.width, 640u);
        const std::vector<std::vector<bool>> streaks = Streaks(frame);
        int lit = 0, down = 0, across = 0, fresh = 0;
        for (int y = 0; y < RAIN_ROWS; ++y)
            for (unsigned x = 0; x < frame.width; ++x) {
                if (!streaks[y][x]) continue;
                ++lit;
                if (y + 1 < RAIN_ROWS && streaks[y + 1][x]) ++down;
                if (x + 1 < frame.width && streaks[y][x + 1]) ++across;
                if (!before[y][x]) ++fresh;
            }
        EXPECT_GT(lit, 150);
        EXPECT_GT(down, across * 3 / 2);
        EXPECT_GT(fresh * 2, lit);
        before = streaks;
    }
}

}  // namespace
