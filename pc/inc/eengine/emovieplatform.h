#pragma once
// The movie player's platform side. So far: COM for the main thread (a start-up and a shutdown
// step) and the movie volume that profiles store.

#include <cstdint>

class eMoviePlatform {
public:
    // The quietest level a player's sound takes, in hundredths of a decibel.
    static constexpr int32_t VOLUME_SILENT = -10000;

    // Enters the main thread into a single-threaded COM apartment; true.
    static bool InitCOM();
    // Leaves it again.
    static void ShutdownCOM();

    // The movie volume, 0..1; 1.0 at start.
    static float GetVolume() { return s_fVolume; }
    static void SetVolume(float volume) { s_fVolume = volume; }
    // The level a movie's sound plays at: -10000 + 10000 x (movie volume x master volume)^0.1 in
    // hundredths of a decibel, truncated (1.0 gives 0, 0 gives -10000).
    static int32_t GetAudioLevel();
    // The same for given volumes (negative ones count as 0, products above 1 as 1).
    static int32_t AudioLevel(float movieVolume, float masterVolume);

private:
    static inline float s_fVolume = 1.0f;
};
