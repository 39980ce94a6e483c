// Fuzz target: wave files from hostile bytes. The input is the whole file; an opened file reads its
// data in small steps and seeks inside it. Invariants: an opened file is PCM, never reads more
// bytes than its data size, and its data size never exceeds the file.
// Reads records
// Runs in CI: 2000
// Assertions are findings

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ccore/clog.h"
#include "eengine/eaudio/ewavefile.h"
#include "fuzzinput.h"

namespace {
void Quiet(uint32_t, int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzScratchPath("eengine_wavefile", "input.wav");
    cLogSetOutput(&Quiet);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    eWaveFile wave;
    if (!wave.OpenRead(path.c_str())) return 0;
    if (wave.GetFormat().wFormatTag != WAVE_FORMAT_PCM || wave.GetDataSize() > size) std::abort();
    uint8_t buffer[37];
    uint32_t total = 0;
    for (int32_t got; (got = wave.Read(buffer, sizeof(buffer))) > 0;) total += static_cast<uint32_t>(got);
    if (total != wave.GetDataSize()) std::abort();
    if (!wave.Seek(static_cast<int32_t>(wave.GetDataSize() / 2)) || wave.Seek(-1)) std::abort();
    return 0;
}
