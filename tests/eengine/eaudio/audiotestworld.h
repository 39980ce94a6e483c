#pragma once
// Test helper for the audio suites: the loopback sound device on a headless window, a pool whose
// factory holds a sound data group (so that handles resolve), and sound data with samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ccore/cfactory.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "common/testtypeids.h"
#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esounddatamap.h"
#include "win32/winwindow.h"

class cAudioTestFactory : public cFactory {
public:
    static cType* Type() {
        static cType* s_pType =
            cType::Register("cAudioTestFactory", "Audio Test Factory", TESTTYPE_AUDIO_FIRST, cFactory::Type(),
                            nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cAudioTestFactory(cMemPool* pool) : cFactory(nullptr) {
        void* memory = pool->GetAllocator()->Alloc(sizeof(eSoundDataGroup), 16, "test", __LINE__);
        m_pGroup = new (memory) eSoundDataGroup(this, true);
    }
    ~cAudioTestFactory() override { DeleteGroups(); }
    void CopyFrom(const cBase*) override {}
    cGroup** GetGroups(int& count) const override {
        count = 1;
        return const_cast<cGroup**>(reinterpret_cast<cGroup* const*>(&m_pGroup));
    }

private:
    eSoundDataGroup* m_pGroup = nullptr;
};

inline LRESULT CALLBACK AudioTestProc(HWND w, UINT m, WPARAM a, LPARAM b) {
    return DefWindowProcA(w, m, a, b);
}

// The audio system on the loopback device, and a pool of sound data.
class cAudioTestWorld {
public:
    explicit cAudioTestWorld(bool init = true) : m_pool("AudioTest", 0x200000, 0) {
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(cAudioTestFactory), 16, "test", __LINE__);
        m_pFactory = new (memory) cAudioTestFactory(&m_pool);
        m_pFactory->SetGUID(cGUID(0x41554449, ++s_nWorlds));
        m_pool.SetFactory(m_pFactory);
        WNDCLASSA wc{};
        wc.lpfnWndProc = AudioTestProc;
        wc.lpszClassName = "AudioTest";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "AudioTest", "t", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        PlatResetSoundHooks();
        PlatSetSoundLoopback(TRUE);
        if (init) {
            EXPECT_TRUE(eAudioPlatform::Init(m_window));
        }
    }
    ~cAudioTestWorld() {
        // The pool's objects go without their destructors.
        for (eSoundData* data : m_made) data->ReleasePlatformData();
        eAudioPlatform::Shutdown();
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
        DestroyWindow(m_window);
        PlatResetSoundHooks();
    }
    cAudioTestWorld(const cAudioTestWorld&) = delete;
    cAudioTestWorld& operator=(const cAudioTestWorld&) = delete;

    // Sound data of the length (ticks) with no samples of its own.
    eSoundDataMap* Data(const char* name, int32_t ticks, bool looping = false) {
        const cGUID guid(0x41000000u | static_cast<uint32_t>(s_nWorlds), ++m_nNext);
        auto* data = static_cast<eSoundDataMap*>(
            m_pFactory->FindGroup(eSoundData::Type())
                ->CreateObject(eSoundDataMap::Type(), guid, &m_pool, false, true));
        if (!data) return nullptr;
        data->SetName(name);
        data->m_nLength = ticks;
        data->m_bLooping = looping;
        m_made.push_back(data);
        return data;
    }
    // The same with mono 16-bit samples at the rate for the whole length (a ramp).
    eSoundDataMap* Voiced(const char* name, int32_t ticks, bool looping = false, uint32_t rate = 44100) {
        eSoundDataMap* data = Data(name, ticks, looping);
        data->m_nSampleRate = rate;
        const uint32_t frames = static_cast<uint32_t>(static_cast<uint64_t>(ticks) * rate / 600);
        std::vector<int16_t> samples(frames);
        for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(i % 2000);
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
        EXPECT_TRUE(data->SetSamples(format, samples.data(), frames * 2, &m_pool));
        return data;
    }
    // The source's record written to the path and read into new sound data named "back"; null
    // when the file cannot be written or the read fails.
    eSoundDataMap* WriteAndReadBack(const eSoundData& source, const std::string& path) {
        cFile out;
        if (!out.Create(path.c_str())) return nullptr;
        source.Write(out);
        out.Close();
        eSoundDataMap* back = Data("back", 0);
        cFile in;
        if (!back || !in.Open(path.c_str())) return nullptr;
        const bool ok = back->Read(in, &m_pool);
        in.Close();
        return ok ? back : nullptr;
    }
    cMemPool* Pool() { return &m_pool; }
    HWND Window() const { return m_window; }

private:
    static inline int s_nWorlds = 0;
    cStaticMemPool m_pool;
    cAudioTestFactory* m_pFactory = nullptr;
    HWND m_window = nullptr;
    uint32_t m_nNext = 0;
    std::vector<eSoundData*> m_made;
};

// Plays the data in 2D (or 3D) from the start.
inline int PlayData(const eSoundData* data, bool is3D = false, float scale = 1.0f, cTime start = cTime(),
                    eSound* owner = nullptr) {
    eAudioPlayRequest request;
    request.m_hSoundData = data;
    request.m_b3D = is3D;
    request.m_fFrequencyScale = scale;
    request.m_start = start;
    request.m_pOwner = owner;
    return eAudio::Play(request);
}
