// Fuzz target: the audio system's saved state and its faders from hostile bits, on the DirectSound
// stand-in's loopback device. The first byte's low bit chooses a fader's record (read into a fader,
// then moved to its target) or the whole state (read by eAudio::ReadState, which stops everything
// and plays the record's channels again; one sound data is registered, so that a handle in the
// record can resolve). The rest is the stream, in a buffer of exactly its size. Everything is
// stopped and updated away after each input, so the next one starts from silence. Invariants: no
// read outside the stream, levels and targets stay within 0 to 1, a fade ends, and no channel
// outlives its input.
// Assertions are findings

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudiofader.h"
#include "eengine/eaudio/esounddatamap.h"
#include "fuzzaudio.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

bool InRange(float level) { return level >= 0.0f && level <= 1.0f; }

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eSoundDataMap::Type();
    if (!FuzzStartAudio()) return false;
    // Sound data that a handle in the record may name: GUID (0xA0D10, 1), a second long.
    static cStaticMemPool s_pool("FuzzAudioState", 0x10000, 0);
    auto* data = static_cast<eSoundDataMap*>(cNewObject<eSoundDataMap>(&s_pool, nullptr));
    data->SetGUID(cGUID(0xA0D10, 1));
    data->m_nLength = 600;
    cManager::Add(data);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = SetUp();
    Check(s_bReady);
    if (size < 1 || size > 4096) return 0;
    const size_t n = size - 1;
    auto bytes = std::make_unique<uint8_t[]>(n ? n : 1);
    if (n) std::memcpy(bytes.get(), data + 1, n);
    cBitStreamReader stream(n ? bytes.get() : nullptr, static_cast<int>(n));
    if ((data[0] & 1) == 0) {
        eAudioFader fader;
        fader.Read(stream);
        Check(InRange(fader.GetLevel()) && InRange(fader.GetTarget()));
        bool done = !fader.IsActive();
        for (int i = 0; i < 64 && !done; ++i) done = fader.Update(cTime(0x7FFFFFF));
        Check(done && InRange(fader.GetLevel()));
        return 0;
    }
    eAudio::ReadState(stream);
    for (int group = 0; group < eAudio::MAX_GROUPS; ++group)
        for (int f = 1; f <= 2; ++f) Check(InRange(eAudio::GetGroupVolume(group, f)));
    eAudio::Update(cTime(60), 0, nullptr, nullptr);
    eAudio::StopAll();
    eAudio::ResetGroupFaders();
    eAudio::Update(cTime(60), 0, nullptr, nullptr);
    return 0;
}
