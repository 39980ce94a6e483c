// The sound dump of a test run: with KG_SOUNDDUMP naming a file (and KG_TEST_RUN set), device
// objects mix into the loopback device, each presented frame mixes the time the performance
// counter moved since the frame before, and the capture is written there as a 44,100 Hz stereo
// 16-bit wave file when the device object goes. A program run's sound can so be compared like its
// frames.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "dsinternal.h"
#include "win32/winframe.h"
#include "win32/wintime.h"

namespace dsplat {

namespace {

struct DumpClock {
    LONGLONG m_nLast = 0;
    double m_fOwed = 0.0;  // frames not yet mixed, below one
};

std::map<Mixer*, DumpClock>& Clocks() {
    static auto* s_clocks = new std::map<Mixer*, DumpClock>;  // a device may go after the statics
    return *s_clocks;
}

LONGLONG CounterNow() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double CountsPerSecond() {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? static_cast<double>(frequency.QuadPart) : 0.0;
}

void MixFrameTime(void* user) {
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    auto found = Clocks().find(static_cast<Mixer*>(user));
    const double perSecond = CountsPerSecond();
    if (found == Clocks().end() || perSecond <= 0.0) return;
    DumpClock& clock = found->second;
    const LONGLONG now = CounterNow();
    clock.m_fOwed += static_cast<double>(now - clock.m_nLast) / perSecond * Mixer::RATE;
    clock.m_nLast = now;
    // At most a second per frame: a stalled frame must not mix minutes of sound at once.
    const UINT frames = static_cast<UINT>(std::min(clock.m_fOwed, double(Mixer::RATE)));
    clock.m_fOwed -= frames;
    if (clock.m_fOwed > 1.0) clock.m_fOwed = 0.0;
    if (frames) found->first->Render(frames, true);
}

void PutWord(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The wave file's 44-byte header for the sample bytes.
std::string WaveHeader(uint32_t bytes) {
    std::string header = "RIFF";
    PutWord(header, 36 + bytes, 4);
    header += "WAVEfmt ";
    PutWord(header, 16, 4);
    PutWord(header, 1, 2);  // PCM
    PutWord(header, 2, 2);
    PutWord(header, Mixer::RATE, 4);
    PutWord(header, Mixer::RATE * 4, 4);
    PutWord(header, 4, 2);
    PutWord(header, 16, 2);
    header += "data";
    PutWord(header, bytes, 4);
    return header;
}

void WriteCapture(const char* path) {
    UINT frames = 0;
    const int16_t* samples = PlatGetSoundCapture(&frames);
    const uint32_t bytes = frames * 4u;
    const std::string header = WaveHeader(bytes);
    FILE* file = std::fopen(path, "wb");
    bool ok = file && std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              (bytes == 0 || std::fwrite(samples, 1, bytes, file) == bytes);
    const int error = errno;
    if (file && std::fclose(file) != 0) ok = false;
    if (ok) return;
    char what[512];
    std::snprintf(what, sizeof(what), "sound dump: cannot write \"%s\" (%s)", path, std::strerror(error));
    Refuse("DirectSound", what, 0);
}

}  // namespace

const char* SoundDumpPath() {
    static const std::string s_path = [] {
        const char* path = std::getenv("KG_SOUNDDUMP");
        return path && *path && std::getenv("KG_TEST_RUN") ? std::string(path) : std::string();
    }();
    return s_path.empty() ? nullptr : s_path.c_str();
}

void StartSoundDump(Mixer* mixer) {
    if (!SoundDumpPath()) return;
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    Clocks()[mixer].m_nLast = CounterNow();
    PlatAddFrameListener(&MixFrameTime, mixer);
}

void EndSoundDump(Mixer* mixer) {
    if (!SoundDumpPath()) return;
    PlatRemoveFrameListener(&MixFrameTime, mixer);
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    if (!Clocks().erase(mixer)) return;
    WriteCapture(SoundDumpPath());
}

}  // namespace dsplat
