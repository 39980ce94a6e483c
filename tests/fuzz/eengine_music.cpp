// Fuzz target: the music streamer over hostile wave files, on the DirectSound stand-in's loopback
// device. The input's first two bytes are the start byte (low 15 bits) and the loop flag (top
// bit); the rest is the whole ".mus" file. A file that opens is streamed for a few runs of the
// worker, then given back and closed, so that the streamer is idle again before the next input.
// Invariants: only 16-bit music of one or two channels opens, the buffer it plays is the
// streamer's, no read leaves the file or the buffer halves, and a given-back piece is closed.
// Reads records
// Runs in CI: 300
// Assertions are findings

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/clog.h"
#include "eengine/eaudio/eaudiostreamer.h"
#include "fuzzaudio.h"
#include "fuzzscratch.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    return FuzzStartAudio();
}

// One service of the main thread and the worker's run it started.
void Run(eAudioStreamer& streamer) {
    streamer.Update();
    streamer.WaitForFinish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = SetUp();
    static const std::string s_path = FuzzScratchPath("music", "piece.mus");
    Check(s_bReady);
    if (size < 2 || size > 0x20000) return 0;
    {
        FILE* f = std::fopen(s_path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 2, 1, size - 2, f);
        std::fclose(f);
    }
    const int32_t start = (data[0] | (data[1] << 8)) & 0x7FFF;
    const bool loop = (data[1] & 0x80) != 0;
    eAudioStreamer& streamer = *eAudioStreamer::Get();
    IDirectSoundBuffer* buffer = streamer.Open(s_path.c_str(), start, loop);
    if (!buffer) return 0;
    Check(streamer.IsStreamed(buffer));
    for (int i = 0; i < 4; ++i) Run(streamer);
    streamer.ReleaseBuffer(buffer);
    for (int i = 0; i < 2; ++i) Run(streamer);
    return 0;
}
