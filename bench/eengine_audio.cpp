// The audio system's two hot paths on the loopback sound device, each beside what it stands on:
// - one eAudio::Update with the voice-over, 2D and 3D channels busy (the streamed ones are the
//   streamer's, measured apart) and 128 audible positional sounds in the world's ring, beside a
//   plain OpenAL Soft loop that sets gain and position of 32 sources in one deferred batch;
// - one half fill of the music streamer (352,800 bytes of a looping stereo file through eWaveFile
//   into a locked half of its buffer), beside read(2) of the same bytes from the same file.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "benchscratch.h"
#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudiogroup.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/eaudiostreamer.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/ebase/estartup.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mvector3.h"
#include "win32/winwindow.h"

namespace {

constexpr int SOUNDS = 128;
constexpr int SOURCES = 32;
constexpr int32_t HALF = eAudioStreamer::EAUDIOSTREAMBUFFERSIZE;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM a, LPARAM b) { return DefWindowProcA(w, m, a, b); }

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The audio system on the loopback device, a world of positional sounds and a music file.
// The scene is never destroyed (the mixer's thread may still run at exit); its folder goes.
const cBenchScratch& Scratch() {
    static const cBenchScratch s_scratch("audio");
    return s_scratch;
}

struct cScene {
    cStaticMemPool m_pool{"BenchAudio", 0x1000000, 0};
    eSoundDataGroup* m_pGroup = nullptr;
    HWND m_window = nullptr;
    eWorld m_world;
    std::vector<eSound> m_sounds;
    std::string m_music;
    int m_nBusy = 0;
    bool m_bReady = false;

    cScene() : m_sounds(SOUNDS) {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        cFileSystem::SetDataRoot(Scratch().Path().c_str());
        WriteMusic();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "BenchAudio";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "BenchAudio", "b", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        PlatSetSoundLoopback(TRUE);
        if (!eAudioPlatform::Init(m_window)) return;
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(eSoundDataGroup), 16, "bench", __LINE__);
        m_pGroup = new (memory) eSoundDataGroup(nullptr, true);

        // The 2D channels play looping sounds of their own; the positional sounds share one.
        eSoundDataMap* loop2D = Voiced(1, true);
        eSoundDataMap* shot = Voiced(2, true);
        if (!loop2D || !shot) return;
        shot->m_fMinDistance = 2.5f;
        shot->m_fMaxDistance = 60.0f;
        for (int i = 0; i < eAudio::GetGroup(eAudio::GROUP_2D).GetCount(); ++i) {
            eAudioPlayRequest request;
            request.m_hSoundData = loop2D;
            if (eAudio::Play(request) >= 0) ++m_nBusy;
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> u(-30.0f, 30.0f);
        for (eSound& sound : m_sounds) {
            sound.SetWorld(&m_world);
            sound.SetSoundData(shot);
            sound.SetFrequencyScale(1.0f);
            sound.SetPosition(mVector3(u(random), u(random), 0.5f * u(random)));
            sound.SetSoundFlags(eSound::SF_ACTIVE, 0);
        }
        for (int i = 0; i < 4; ++i) eAudio::Update(cTime(10), 1, &eAudio::GetIdentityListener(), &m_world);
        m_nBusy = 0;
        for (int c = 0; c < eAudio::GetChannelCount(); ++c) m_nBusy += eAudio::IsChannelInUse(c) ? 1 : 0;
        m_bReady = true;
    }
    eSoundDataMap* Voiced(uint32_t serial, bool looping) {
        auto* data = static_cast<eSoundDataMap*>(
            m_pGroup->CreateObject(eSoundDataMap::Type(), cGUID(0xA0D10, serial), &m_pool, false, true));
        if (!data) return nullptr;
        data->m_nLength = 600;
        data->m_bLooping = looping;
        std::vector<int16_t> samples(44100);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
        return data->SetSamples(format, samples.data(), 88200, &m_pool) ? data : nullptr;
    }
    // Four seconds of looping stereo music: two halves.
    void WriteMusic() {
        const uint32_t bytes = 2 * HALF;
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
        Put32(b, 36 + bytes);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        Put32(b, 16);
        Put16(b, 1);
        Put16(b, 2);
        Put32(b, 44100);
        Put32(b, 44100 * 4);
        Put16(b, 4);
        Put16(b, 16);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        Put32(b, bytes);
        for (uint32_t i = 0; i < bytes / 2; ++i) Put16(b, static_cast<uint16_t>((i * 13) % 24000 - 12000));
        m_music = Scratch().File("bench.mus");
        if (FILE* f = std::fopen(m_music.c_str(), "wb")) {
            std::fwrite(b.data(), 1, b.size(), f);
            std::fclose(f);
        }
    }
};

cScene& Scene() {
    static cScene* s_pScene = new cScene;
    return *s_pScene;
}

void AudioUpdate(benchmark::State& state) {
    cScene& scene = Scene();
    if (!scene.m_bReady) {
        state.SkipWithError("the audio system did not start");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // The sounds drift a little, as a world's do.
        eSound& moved = scene.m_sounds[frame++ % SOUNDS];
        const mVector3 p = moved.GetPosition();
        moved.SetPosition(mVector3(p.y, -p.x, p.z));
        eAudio::Update(cTime(10), 1, &eAudio::GetIdentityListener(), &scene.m_world);
    }
    state.counters["busy_channels"] = scene.m_nBusy;
}
BENCHMARK(AudioUpdate);

// The same device settings a frame makes, in the plain library: 32 sources, one deferred batch.
void PlainOpenALBatch(benchmark::State& state) {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback) {
        state.SkipWithError("no loopback device");
        return;
    }
    ALCdevice* device = openLoopback(nullptr);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 44100,
                                 0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context) {
        if (device) alcCloseDevice(device);
        state.SkipWithError("no loopback context");
        return;
    }
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    auto defer = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    auto process = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    ALuint sources[SOURCES];
    alGenSources(SOURCES, sources);
    float t = 0.0f;
    for (auto _ : state) {
        if (defer) defer();
        for (int i = 0; i < SOURCES; ++i) {
            const float a = t + static_cast<float>(i);
            alSourcef(sources[i], AL_GAIN, 0.5f + 0.25f * std::sin(a));
            alSource3f(sources[i], AL_POSITION, 5.0f * std::cos(a), 5.0f * std::sin(a), 0.0f);
        }
        if (process) process();
        t += 0.01f;
    }
    alDeleteSources(SOURCES, sources);
    alcMakeContextCurrent(previous);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(PlainOpenALBatch);

void StreamerHalfFill(benchmark::State& state) {
    cScene& scene = Scene();
    eAudioStreamer* streamer = eAudioStreamer::Get();
    if (!scene.m_bReady || !streamer->Open(scene.m_music.c_str(), 0, true)) {
        state.SkipWithError("the streamer did not open the music");
        return;
    }
    // The switch starts the first fill on the worker; the benchmark then runs fills itself.
    streamer->Update();
    streamer->WaitForFinish();
    for (auto _ : state) streamer->Execute();
    state.SetBytesProcessed(state.iterations() * HALF);
}
BENCHMARK(StreamerHalfFill);

void ReadOfTheSameBytes(benchmark::State& state) {
    cScene& scene = Scene();
    const int fd = open(scene.m_music.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("no music file");
        return;
    }
    std::vector<uint8_t> half(HALF);
    off_t position = 0;
    for (auto _ : state) {
        if (pread(fd, half.data(), HALF, 44 + position) != HALF) state.SkipWithError("short read");
        position = (position + HALF) % (2 * HALF);
        benchmark::DoNotOptimize(half.data());
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * HALF);
}
BENCHMARK(ReadOfTheSameBytes);

}  // namespace
