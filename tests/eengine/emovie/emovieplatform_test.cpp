/*
 * Checks that the movie platform turns two linear volume factors into a level clamped at both
 * ends, and that its COM setup and teardown balance on the calling thread.
 */
#include "eengine/emovie/emovieplatform.h"

#include <gtest/gtest.h>

#include "com/objbase.h"

namespace {

TEST(MoviePlatformTest, VolumeGivesTheLevelInHundredthsOfADecibel) {
    struct Case {
        float movie, master;
        int32_t level;
    };
    // Half on either factor gives the same -669, and movie volumes of -1 and 2 end at the limits
    // -10000 and 0.
    const Case cases[] = {{0.0f, 1.0f, -10000}, {1.0f, 1.0f, 0},       {0.5f, 1.0f, -669},
                          {1.0f, 0.5f, -669},   {-1.0f, 1.0f, -10000}, {2.0f, 1.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(eMoviePlatform::AudioLevel(c.movie, c.master), c.level) << c.movie;

    EXPECT_EQ(eMoviePlatform::GetVolume(), 1.0f);
    eMoviePlatform::SetVolume(0.5f);
    EXPECT_EQ(eMoviePlatform::GetAudioLevel(), -669);  // the master volume is 1.0 without audio
    // The volume is static state, so it goes back to the 1.0 that the first check expects.
    eMoviePlatform::SetVolume(1.0f);
}

TEST(MoviePlatformTest, InitComEntersTheApartmentAndShutdownLeavesIt) {
    EXPECT_TRUE(eMoviePlatform::InitCOM());
    // S_FALSE means the thread was already initialised; the call still counts and needs its own
    // CoUninitialize.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    eMoviePlatform::ShutdownCOM();
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(IID_IUnknown, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
}

}  // namespace
