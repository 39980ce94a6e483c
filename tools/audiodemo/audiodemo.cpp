// kg_audio_demo [--seconds N] [--wav PATH]: the audio system on the default sound device, for a
// person to listen to and for the check that reads its output. Two generated music pieces stream
// from ".mus" files, the second started after 2 seconds so that the two cross-fade, and a one-shot
// circles the listener, with 60 updates a second in real time. --wav PATH selects the sound
// library's wave-file backend, which leaves what was heard in PATH.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ccore/cfactory.h"
#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/eaudio/ewavefile.h"
#include "eengine/ebase/estartup.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mvector3.h"
#include "win32/winwindow.h"

namespace {

// Outside the program's type table: the demo's own factory, which holds the sound data.
constexpr int DEMO_FACTORY_TYPE_ID = 744;
constexpr int RATE = 44100;
constexpr int UPDATES_PER_SECOND = 60;
// The engine counts 600 ticks a second here, so one update is 10 ticks. The update rate must
// divide 600, or audio time would drift from real time.
constexpr int TICKS_PER_UPDATE = 600 / UPDATES_PER_SECOND;
// The usage text and the --seconds error message repeat this limit and must change with it.
constexpr int MAX_SECONDS = 120;
// The two pieces' tones (whole periods in their 2-second loops) and the one-shot's.
constexpr double PIECE_HZ[2] = {330.0, 495.0};
constexpr double SHOT_HZ = 880.0;
constexpr double CIRCLE_RADIUS = 5.0;
// At 60 updates a second one turn takes 240 updates, 1.5 degrees each.
constexpr double CIRCLE_SECONDS = 4.0;

// Holds one group, for sound data, which cDemo::NewData finds by type to create its objects in.
class cDemoFactory : public cFactory {
public:
    static cType* Type() {
        // The type is registered on the first call, so that call must come after the start-up
        // lists have run.
        static cType* s_pType =
            cType::Register("cAudioDemoFactory", "Audio Demo Factory", DEMO_FACTORY_TYPE_ID, cFactory::Type(),
                            nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cDemoFactory(cMemPool* pool) : cFactory(nullptr) {
        // The group lives in the demo's pool, built in place.
        void* memory = pool->GetAllocator()->Alloc(sizeof(eSoundDataGroup), 16, "demo", __LINE__);
        m_pGroup = new (memory) eSoundDataGroup(this, true);
    }
    // Called here and not left to the base destructor, where a virtual call would no longer reach
    // this class's GetGroups.
    ~cDemoFactory() override { DeleteGroups(); }
    void CopyFrom(const cBase*) override {}
    cGroup** GetGroups(int& count) const override {
        count = 1;
        // The member's own address serves as an array of one group pointer.
        return const_cast<cGroup**>(reinterpret_cast<cGroup* const*>(&m_pGroup));
    }

private:
    eSoundDataGroup* m_pGroup = nullptr;
};

LRESULT CALLBACK DemoWindowProc(HWND w, UINT m, WPARAM a, LPARAM b) { return DefWindowProcA(w, m, a, b); }

constexpr char USAGE[] =
    "usage: kg_audio_demo [--seconds N] [--wav PATH]\n"
    "Plays two cross-fading music pieces and a one-shot circling the listener for N seconds (8 unless\n"
    "--seconds says, 1 to 120) on the default sound device, or writes what would be heard into the wave\n"
    "file PATH instead (nothing is heard then).\n";

// Returns the exit status for a bad command line, 2, as against 1 for a run that failed.
int Usage(const char* why) {
    std::fprintf(stderr, "kg_audio_demo: %s\n%s", why, USAGE);
    return 2;
}

// The wave file is made before the run, so that a path that cannot be written ends it at once.
bool CanWrite(const char* path) {
    // Opening for writing also empties an existing file, so sound left by an earlier run cannot
    // satisfy WroteSound afterwards. On failure errno still tells main the reason.
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The wave backend wrote more than a header.
bool WroteSound(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && info.st_size > 44;
}

// The sound library reads its settings from a file: a path with a line break or other control
// character would add settings of its own, so such paths are refused.
bool IsPlainPath(const std::string& path) {
    if (path.empty()) return false;
    // Unsigned, so that the bytes of UTF-8 names, 0x80 and up, do not compare as negative and get
    // refused as control characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Mono 16-bit samples of a tone with a gentle tremolo (so a listener can tell the pieces apart).
std::vector<int16_t> Tone(double hz, double seconds, double amplitude, double pulseHz) {
    // Two seconds give 88,200 samples.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        // The envelope swings between 0 and 1, starting at 1; a pulse of 0 keeps it at 1. The
        // pieces pulse at 1 and 1.5 Hz, 2 and 3 whole cycles in a 2-second loop, so the tremolo
        // joins up at the seam as the tones do.
        double envelope = pulseHz > 0 ? 0.5 + 0.5 * std::cos(2.0 * M_PI * pulseHz * t) : 1.0;
        samples[i] =
            static_cast<int16_t>(std::lround(32767.0 * amplitude * envelope * std::sin(2.0 * M_PI * hz * t)));
    }
    return samples;
}

bool WritePiece(const std::string& path, const std::vector<int16_t>& samples) {
    eWaveFile file;
    if (!file.OpenWrite(path.c_str())) return false;
    const int32_t bytes = static_cast<int32_t>(samples.size() * sizeof(int16_t));
    // A short write counts as failure, but the file is closed either way.
    const bool ok = file.Write(samples.data(), bytes) == bytes;
    file.Close();
    return ok;
}

// Run sets up the scratch folder, factory, window and audio in turn, then plays; Close takes them
// down. A failing step returns through Fail, which calls Close, so whatever was made up to then is
// undone.
class cDemo {
public:
    cDemo(int seconds, size_t poolBytes)
        : m_nSeconds(seconds), m_pool("AudioDemo", static_cast<uint32_t>(poolBytes), 0) {}
    // Usually a second call, as Run ends in Close or Fail; Close finds its handles reset and does
    // nothing.
    ~cDemo() { Close(); }

    int Run(const char* wavPath) {
        char folder[] = "/tmp/kg_audio_demo_XXXXXX";
        if (!mkdtemp(folder)) return Fail("cannot make a scratch folder");
        m_dir = folder;
        if (wavPath) {
            // The wave backend's settings, read when the device opens.
            m_config = m_dir + "/alsoft.conf";
            FILE* f = std::fopen(m_config.c_str(), "w");
            if (!f) return Fail("cannot write the sound library's settings");
            std::fprintf(f, "[general]\ndrivers=wave\n\n[wave]\nfile=%s\n", wavPath);
            std::fclose(f);
            // Must be set before eAudioPlatform::Init below opens the device.
            setenv("ALSOFT_CONF", m_config.c_str(), 1);
        }
        if (mkdir((m_dir + "/Sounds").c_str(), 0755) != 0) return Fail("cannot make the Sounds folder");
        cFileSystem::SetDataRoot(m_dir.c_str());

        void* memory = m_pool.GetAllocator()->Alloc(sizeof(cDemoFactory), 16, "demo", __LINE__);
        // Built in place in pool memory, so Close must call the destructor and free the memory
        // itself.
        m_pFactory = new (memory) cDemoFactory(&m_pool);
        m_pFactory->SetGUID(cGUID(0x44454D4F, 1));
        m_pool.SetFactory(m_pFactory);

        WNDCLASSA wc{};
        wc.lpfnWndProc = DemoWindowProc;
        wc.lpszClassName = "KelgrinAudioDemo";
        RegisterClassA(&wc);
        // Without WS_VISIBLE the window stays hidden; it is there to give the audio system a
        // window handle.
        m_window = CreateWindowExA(0, "KelgrinAudioDemo", "Kelgrin audio demo", 0, 0, 0, 64, 64, nullptr,
                                   nullptr, nullptr, nullptr);
        if (!eAudioPlatform::Init(m_window))
            return Fail(wavPath ? "the sound library's wave-file backend did not start"
                                : "no sound device started, so nothing can be heard (--wav PATH writes the "
                                  "sound into a file instead)");
        // Set only once Init has succeeded, so that Close does not shut down audio that never
        // started.
        m_bAudio = true;
        if (wavPath)
            std::printf("writing the sound into %s: nothing is heard\n", wavPath);
        else if (PlatIsSoundSilent())
            std::printf(
                "no sound device: the demo runs, but nothing is heard (--wav PATH writes the sound "
                "into a file)\n");

        eSoundDataMap* pieces[2];
        for (int i = 0; i < 2; ++i) {
            // The pieces must be the first data made: they get GUID numbers 1 and 2, by which
            // Close finds their files again. 1200 ticks are the 2 seconds of samples written
            // below.
            pieces[i] = NewData(i == 0 ? "piece 1" : "piece 2", 2 * 600, true);
            if (!pieces[i]) return Fail("cannot make the music's sound data");
            pieces[i]->m_bStreamed = true;
            char guid[CGUID_TEXT_SIZE];
            // The file is named after the data's GUID and has to exist before Play starts the
            // stream.
            const std::string path = m_dir + "/Sounds/" + pieces[i]->GetGUID().Format(guid) + ".mus";
            if (!WritePiece(path, Tone(PIECE_HZ[i], 2.0, 0.35, i == 0 ? 1.0 : 1.5)))
                return Fail("cannot write a music file");
        }
        // The one-shot lasts the demo but for a second, so that it ends before the demo does.
        const double shotSeconds = m_nSeconds > 1 ? m_nSeconds - 1.0 : 0.5;
        // For 8 seconds this is 7 seconds, or 4200 ticks; started at half a second, it ends at
        // 7.5.
        eSoundDataMap* shot = NewData("circling one-shot", static_cast<int32_t>(shotSeconds * 600), false);
        if (!shot) return Fail("cannot make the one-shot's sound data");
        // The circle's radius of 5 lies between the two distances and stays constant, so what
        // changes as the sound moves is its direction.
        shot->m_fMinDistance = 2.5f;
        shot->m_fMaxDistance = 20.0f;
        const std::vector<int16_t> beeps = Tone(SHOT_HZ, shotSeconds, 0.5, 4.0);
        // Mono, 44,100 samples a second, 88,200 bytes a second, 2 bytes a sample frame, 16 bits,
        // no extra format bytes.
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, RATE, RATE * 2, 2, 16, 0};
        // The samples are charged to the demo's pool, which main sizes for them.
        if (!shot->SetSamples(format, beeps.data(), static_cast<uint32_t>(beeps.size() * 2), &m_pool))
            return Fail("cannot hold the one-shot's samples");

        eWorld world;
        eSound sound;
        sound.SetWorld(&world);
        sound.SetSoundData(shot);
        // A sound's owner sets its pitch before activating it: the natural one here.
        sound.SetFrequencyScale(1.0f);
        sound.SetPosition(mVector3(static_cast<float>(CIRCLE_RADIUS), 0.0f, 0.0f));

        const int frames = m_nSeconds * UPDATES_PER_SECOND;
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            if (frame == 0) Report("piece 1", Play(pieces[0]));
            // Frame 120. A run of 1 or 2 seconds has at most 120 frames, 0 to 119, and so plays
            // piece 1 alone.
            if (frame == 2 * UPDATES_PER_SECOND)
                Report("piece 2, cross-fading from piece 1", Play(pieces[1]));
            if (frame == UPDATES_PER_SECOND / 2) {
                // The first argument is the flags to set, the second the flags to clear.
                sound.SetSoundFlags(eSound::SF_ACTIVE, 0);
                std::printf("one-shot circling the listener at %.0f units\n", CIRCLE_RADIUS);
            }
            const double t = static_cast<double>(frame) / UPDATES_PER_SECOND;
            // The circle starts at (5, 0, 0), the position set before the loop; frame 60, one
            // second in, gives a quarter turn, (0, 5, 0).
            const double angle = 2.0 * M_PI * t / CIRCLE_SECONDS;
            sound.SetPosition(mVector3(static_cast<float>(CIRCLE_RADIUS * std::cos(angle)),
                                       static_cast<float>(CIRCLE_RADIUS * std::sin(angle)), 0.0f));
            eAudio::Update(cTime(TICKS_PER_UPDATE), 1, &eAudio::GetIdentityListener(), &world);
            // Asked after this frame's Update, so that the report shows the channel held once an
            // update has seen the active sound.
            if (frame == UPDATES_PER_SECOND / 2) Report("one-shot", sound.GetChannel());
            // Each deadline is counted from the start, not from the last wake-up, so late wake-ups
            // and rounded microseconds do not add up. The product needs 64 bits: 7200 frames make
            // 7,200,000,000.
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(1000000LL * (frame + 1) / UPDATES_PER_SECOND));
        }
        // Stops a one-shot that is still active before Close releases the data it plays.
        if (sound.GetSoundFlags() & eSound::SF_ACTIVE) sound.SetSoundFlags(0, eSound::SF_ACTIVE);
        std::printf("done: %d updates in %d s\n", frames, m_nSeconds);
        // Closing comes before the check, as the wave backend finishes its file only when the
        // device closes.
        Close();
        if (wavPath && !WroteSound(wavPath)) {
            std::fprintf(stderr, "kg_audio_demo: %s holds no sound: the sound library could not write it\n",
                         wavPath);
            return 1;
        }
        if (wavPath) std::printf("wrote %s\n", wavPath);
        return 0;
    }

private:
    // Makes sound data in the factory's group with the next GUID number, and notes it in m_made so
    // that Close releases its platform part. The length is in ticks, 600 a second.
    eSoundDataMap* NewData(const char* name, int32_t ticks, bool looping) {
        auto* data = static_cast<eSoundDataMap*>(
            m_pFactory->FindGroup(eSoundData::Type())
                ->CreateObject(eSoundDataMap::Type(), cGUID(0x44454D4F, ++m_nNext), &m_pool, false, true));
        if (!data) return nullptr;
        data->SetName(name);
        data->m_nLength = ticks;
        data->m_bLooping = looping;
        m_made.push_back(data);
        return data;
    }
    static int Play(const eSoundData* data) {
        eAudioPlayRequest request;
        request.m_hSoundData = data;
        // The result is the channel; Report takes a negative one as none.
        return eAudio::Play(request);
    }
    static void Report(const char* what, int channel) {
        if (channel >= 0)
            std::printf("%s on channel %d\n", what, channel);
        else
            std::printf("%s: no channel\n", what);
    }
    int Fail(const char* why) {
        std::fprintf(stderr, "kg_audio_demo: %s\n", why);
        Close();
        return 1;
    }
    // May be called more than once and from a half-finished Run: each part is guarded by its
    // handle, which is reset afterwards. The sound data goes before the audio system, and that
    // before the factory that holds the data.
    void Close() {
        // The device closes first, so that the wave backend finishes its file.
        for (eSoundData* data : m_made) data->ReleasePlatformData();
        m_made.clear();
        if (m_bAudio) eAudioPlatform::Shutdown();
        m_bAudio = false;
        if (m_pFactory) {
            // The pool lets go of the factory before it is destroyed; its memory goes back only
            // after the destructor has deleted the group.
            m_pool.SetFactory(nullptr);
            m_pFactory->~cDemoFactory();
            m_pool.GetAllocator()->Free(m_pFactory);
            m_pFactory = nullptr;
        }
        if (m_window) DestroyWindow(m_window);
        m_window = nullptr;
        if (!m_dir.empty()) {
            const std::string sounds = m_dir + "/Sounds";
            // Rebuilds the names of the two music files from the numbers NewData gave them. A
            // third streamed piece would need this bound raised, or its file would keep the folder
            // from being removed.
            for (uint32_t i = 1; i <= 2; ++i) {
                char guid[CGUID_TEXT_SIZE];
                unlink((sounds + "/" + cGUID(0x44454D4F, i).Format(guid) + ".mus").c_str());
            }
            // rmdir removes only empty folders, hence files first, then Sounds, then the scratch
            // folder.
            rmdir(sounds.c_str());
            if (!m_config.empty()) unlink(m_config.c_str());
            rmdir(m_dir.c_str());
            m_dir.clear();
        }
    }

    int m_nSeconds;
    // The factory and sample data live in here; the destructor's Close runs before the members are
    // destroyed, so they are gone before the pool is.
    cStaticMemPool m_pool;
    cDemoFactory* m_pFactory = nullptr;
    HWND m_window = nullptr;
    bool m_bAudio = false;
    // The last GUID number handed out; the first object gets 1.
    uint32_t m_nNext = 0;
    std::string m_dir;
    std::string m_config;
    // Plain pointers that own nothing; cleared in Close before the factory's group deletes the
    // objects.
    std::vector<eSoundData*> m_made;
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 8;
    const char* wav = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // Catches a missing value first, so that it is not reported as an unknown argument.
        if ((arg == "--seconds" || arg == "--wav") && i + 1 >= argc)
            return Usage((arg + " needs a value").c_str());
        if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // Trailing text such as "12x" leaves *end set. An empty value gives 0, and one too
            // large for a long gives the type's limit, so the range check refuses both.
            if (!end || *end || value < 1 || value > MAX_SECONDS) return Usage("--seconds takes 1 to 120");
            seconds = static_cast<int>(value);
        } else if (arg == "--wav" && i + 1 < argc) {
            wav = argv[++i];
            // Checked before CanWrite, which would already create the file.
            if (!IsPlainPath(wav)) return Usage("--wav takes a path without control characters");
            if (!CanWrite(wav)) {
                std::fprintf(stderr, "kg_audio_demo: cannot write %s: %s\n", wav, std::strerror(errno));
                return 1;
            }
        } else {
            return Usage(("unknown argument: " + arg).c_str());
        }
    }
    // The core list runs before the engine's, and both before the demo makes its pool and
    // registers its factory type.
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    // Room for the one-shot's 16-bit samples at the full length plus 4 MiB for the objects: 8
    // seconds give 705,600 + 4,194,304 bytes.
    const size_t poolBytes = static_cast<size_t>(seconds) * RATE * 2 + (4u << 20);
    cDemo demo(seconds, poolBytes);
    return demo.Run(wav);
}
