// Fuzz target: arbitrary bytes as a movie file. Opening either refuses with a reason or gives a
// sane size, and every frame decoded converts into its rows without reading or writing outside;
// the sound decodes into whole frames of 16-bit stereo within the bounds asked for. The seeds are
// the test clips with sound (tests/common/movieclip.h: WMV2_SOUND_CLIP, MPEG1_SOUND_CLIP).
// Runs in CI: 300

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../platform/src/dshow/dshowfile.h"
#include "fuzzscratch.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& Path() {
    static const std::string s_path = FuzzScratchPath("movie", "input.wmv");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(Path().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    PlatMovieFile movie;
    if (movie.Open(Path()) == S_OK) {
        Check(movie.Width() > 0 && movie.Height() > 0 && movie.Width() <= 8192 && movie.Height() <= 8192);
        // Frames the size of a screen at most, to keep each run short.
        bool small = movie.Width() * movie.Height() <= 1024 * 1024;
        std::vector<uint8_t> pixels(small ? static_cast<size_t>(movie.Width()) * movie.Height() * 4 : 0);
        REFERENCE_TIME start = 0, end = 0, last = 0;
        for (int frame = 0; frame < 16 && movie.Next(&start, &end); ++frame) {
            Check(start >= last && end > start);
            last = start;
            if (small) movie.Convert(pixels.data(), movie.Width() * 4, movie.Width(), movie.Height());
        }
    }
    PlatMovieSoundFile sound;
    if (sound.Open(Path()) == S_OK) {
        constexpr int CHUNK = 4096;
        std::vector<int16_t> samples(CHUNK * PlatMovieSoundFile::CHANNELS + 1, 0x5A5A);
        // Two seconds at most, to keep each run short.
        for (int read = 0, got = CHUNK; got == CHUNK && read < 2 * PlatMovieSoundFile::RATE; read += got) {
            got = sound.Read(samples.data(), CHUNK);
            Check(got >= 0 && got <= CHUNK && samples.back() == 0x5A5A);
        }
        Check(std::abs(sound.GetStartFrame()) <= 10 * PlatMovieSoundFile::RATE);
    }
    std::remove(Path().c_str());
    return 0;
}
