/*
 * Plays buffers of generated samples through the DirectSound interface and compares the mix, the
 * cursors and the error codes with computed values. The fixture puts the loopback device in place
 * before it creates the sound object; PlatRenderSound then mixes an exact number of frames, and
 * the capture and buffer state are read back. Make and Fill put samples into a buffer through Lock
 * and Unlock, as a program would. Sound hooks are shared by the tests, so they are reset before
 * and after each one. The last test leaves the loopback off and exercises the default device and
 * its thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsound/dsound.h"
#include "dsound/dsoundplat.h"
#include "win32/winwindow.h"

// The default device plays through the system's sound server when one is installed; its client
// library's own threads race among themselves, which is not ours to report.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulsecommon\nrace:libpulse.so\n"; }

namespace {

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

// A frame is one 16-bit sample for each channel: stereo at 44,100 Hz gives an alignment of 4 and
// 176,400 bytes a second.
WAVEFORMATEX Pcm(WORD channels, DWORD rate) {
    const WORD align = static_cast<WORD>(channels * 2);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

class DSoundTest : public ::testing::Test {
protected:
    // The loopback must be chosen before DirectSoundCreate8 for the device to use it. The class is
    // registered anew for each test and the result is not checked, since an earlier test may have
    // left it registered.
    void SetUp() override {
        PlatResetSoundHooks();
        PlatSetSoundLoopback(TRUE);
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "DSoundTest";
        RegisterClassA(&wc);
        // The window is never shown; it is there because SetCooperativeLevel refuses a null one.
        m_window = CreateWindowExA(0, "DSoundTest", "t", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &m_ds, nullptr), DS_OK);
        ASSERT_EQ(m_ds->SetCooperativeLevel(m_window, DSSCL_PRIORITY), DS_OK);
    }
    // The device goes before the window it was bound to, and the hooks are reset last.
    void TearDown() override {
        if (m_ds) m_ds->Release();
        DestroyWindow(m_window);
        PlatResetSoundHooks();
    }
    // A buffer holding the samples (mono or stereo 16-bit).
    IDirectSoundBuffer* Make(const std::vector<int16_t>& samples, WORD channels, DWORD flags,
                             DWORD rate = 44100) {
        WAVEFORMATEX format = Pcm(channels, rate);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = flags;
        desc.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // the null check below stops instead.
        EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer) return nullptr;
        Fill(buffer, 0, samples);
        return buffer;
    }
    // Writes the samples from a byte offset. Lock may split the range at the buffer's end, so the
    // first n1 bytes go to p1 and the rest, if there is a second part, to p2 at the buffer's
    // start.
    static void Fill(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<int16_t>& samples) {
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(buffer->Lock(offset, static_cast<DWORD>(samples.size() * 2), &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, samples.data(), n1);
        if (p2) std::memcpy(p2, reinterpret_cast<const uint8_t*>(samples.data()) + n1, n2);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    }
    // Returns both channels interleaved: frame f has its left sample at 2 * f and its right one at
    // 2 * f + 1.
    static std::vector<int16_t> Capture() {
        UINT frames = 0;
        const int16_t* p = PlatGetSoundCapture(&frames);
        return std::vector<int16_t>(p, p + frames * 2);
    }
    // Rises by step from -10000 and wraps before it reaches 10000. With a step of 7, neighbours
    // differ by more than ExpectNear tolerates, so a shift by a single sample is noticed.
    static std::vector<int16_t> Ramp(int n, int step = 7) {
        std::vector<int16_t> v(n);
        for (int i = 0; i < n; ++i) v[i] = static_cast<int16_t>((i * step) % 20000 - 10000);
        return v;
    }
    // The play cursor in bytes, not in frames.
    static DWORD Cursor(IDirectSoundBuffer* buffer) {
        PLATSOUNDBUFFERSTATE state{};
        EXPECT_TRUE(PlatGetSoundBufferState(buffer, &state));
        return state.playCursor;
    }

    HWND m_window = nullptr;
    IDirectSound8* m_ds = nullptr;
};

// The dither of the 16-bit output moves a sample by at most a step or two.
void ExpectNear(const std::vector<int16_t>& got, const std::vector<int16_t>& want, size_t from = 0) {
    // Checking the length first keeps the loop inside got, which may be longer than want.
    ASSERT_GE(got.size(), from + want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[from + i], want[i], 2) << "sample " << i;
}

TEST_F(DSoundTest, PrimaryBufferTakesTheOutputFormatAndMustLoop) {
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(m_ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = Pcm(2, 44100);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    // Any tag but PCM will do here; the rest of the format stays valid, so the tag alone causes
    // the refusal.
    format.wFormatTag = 3;
    EXPECT_EQ(primary->SetFormat(&format), DSERR_BADFORMAT);
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The primary buffer exists at this point but is not counted among the live ones.
    EXPECT_EQ(PlatGetLiveSoundBuffers(), 0u);
    primary->Release();
}

// Mono is widened to both speakers unchanged at pan 0; the cursor moves by exactly the frames mixed.
TEST_F(DSoundTest, MonoPlaysOnBothSpeakersAndTheCursorFollowsTheMix) {
    const std::vector<int16_t> samples = Ramp(6000);
    IDirectSoundBuffer* buffer = Make(samples, 1, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // 2500 mono frames of 2 bytes put the cursor at 5000.
    PlatRenderSound(2500);
    EXPECT_EQ(Cursor(buffer), 5000u);
    // 2500 + 4000 = 6500 frames are asked for but the buffer holds 6000, so the last 500 are
    // silence. In stereo that makes 13,000 captured samples.
    PlatRenderSound(4000);
    const std::vector<int16_t> capture = Capture();
    ASSERT_EQ(capture.size(), 13000u);
    std::vector<int16_t> want;
    for (int16_t s : samples) want.insert(want.end(), {s, s});
    want.resize(13000, 0);  // a one-shot ends in silence
    ExpectNear(capture, want);
    PLATSOUNDBUFFERSTATE state{};
    ASSERT_TRUE(PlatGetSoundBufferState(buffer, &state));
    EXPECT_FALSE(state.playing);
    buffer->Release();
}

// The far speaker loses |pan| hundredths of a decibel, the near one keeps its level; the volume
// scales both.
TEST_F(DSoundTest, PanAttenuatesTheFarSpeakerAndVolumeBoth) {
    IDirectSoundBuffer* buffer =
        Make(std::vector<int16_t>(4096, 10000), 1, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    // A positive pan favours the right speaker. 2000 hundredths are 20 dB, a factor of 0.1 on the
    // left.
    ASSERT_EQ(buffer->SetPan(2000), DS_OK);
    ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    PlatRenderSound(1000);
    const std::vector<int16_t> capture = Capture();
    // -600 hundredths give 10^-0.3, about 0.501, so frame 500 should hold about 501 on the left
    // and 5012 on the right.
    const float gain = std::pow(10.0f, -600.0f / 2000.0f);
    EXPECT_NEAR(capture[1000], 1000.0f * gain, 3);  // left: 20 dB down
    EXPECT_NEAR(capture[1001], 10000.0f * gain, 3);
    buffer->Release();
}

TEST_F(DSoundTest, ControlsNeedTheirFlagsAndStayInRange) {
    // Made with no control flags, so each control call is refused even with a value that is in
    // range.
    IDirectSoundBuffer* plain = Make(std::vector<int16_t>(64), 1, 0);
    DWORD frequency = 0;
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    IDirectSoundBuffer* full =
        Make(std::vector<int16_t>(64), 1, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    // The calls run in the order written while the table is built. Most lie one step outside a
    // limit: volume -10000 to 0, pan -10000 to 10000, frequency 100 to 200,000. Position 128 is
    // the size of a buffer of 64 samples, one past its last byte.
    const struct {
        HRESULT result;
        HRESULT expected;
    } cases[] = {
        {full->SetVolume(1), DSERR_INVALIDPARAM},
        {full->SetVolume(-10001), DSERR_INVALIDPARAM},
        {full->SetPan(10001), DSERR_INVALIDPARAM},
        {full->SetPan(-10001), DSERR_INVALIDPARAM},
        {full->SetFrequency(99), DSERR_INVALIDPARAM},
        {full->SetFrequency(200001), DSERR_INVALIDPARAM},
        {full->SetFrequency(200000), DS_OK},
        {full->SetPan(-10000), DS_OK},
        {full->SetCurrentPosition(128), DSERR_INVALIDPARAM},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected);
    ASSERT_EQ(full->GetFrequency(&frequency), DS_OK);
    // The accepted value at the upper limit is the one read back.
    EXPECT_EQ(frequency, 200000u);
    plain->Release();
    full->Release();
}

// A lock past the end wraps to the start through the second pointer; bytes written into a playing
// looping buffer sound on its next lap.
TEST_F(DSoundTest, LockWrapsAndLockedBytesSoundOnTheNextLap) {
    IDirectSoundBuffer* buffer = Make(std::vector<int16_t>(8000, 100), 1, 0);
    void *p1, *p2;
    DWORD n1, n2;
    // The buffer has 16,000 bytes, so a lock of 2000 from 15,000 gets 1000 up to the end and 1000
    // from the start. An offset equal to the size is refused below, not wrapped.
    ASSERT_EQ(buffer->Lock(15000, 2000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 1000u);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(buffer->Lock(16000, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    PlatRenderSound(4000);
    // After 4000 frames the cursor is past the first 2000, so overwriting them cannot be heard
    // before the next lap.
    Fill(buffer, 0, std::vector<int16_t>(2000, 500));
    PlatRenderSound(8000);
    const std::vector<int16_t> capture = Capture();
    EXPECT_NEAR(capture[2 * 100], 100, 2);   // first lap: the old bytes
    EXPECT_NEAR(capture[2 * 8100], 500, 2);  // second lap: the new ones
    // Frame 10,100 is frame 2100 of the second lap, just beyond the 2000 new ones, so the old
    // value sounds again.
    EXPECT_NEAR(capture[2 * 10100], 100, 2);
    // 12,000 frames in a buffer of 8000 leave the cursor at frame 4000, byte 8000.
    EXPECT_EQ(Cursor(buffer), 8000u);
    buffer->Release();
}

// Duplicates share the bytes and keep their own cursor and controls; a buffer at twice its rate
// moves twice as fast.
TEST_F(DSoundTest, DuplicatesShareBytesWithTheirOwnCursorAndFrequency) {
    // The duplicate is given twice the rate and a start at byte 1000, while the original is left
    // alone. Its cursor and frequency must not follow.
    IDirectSoundBuffer* original = Make(Ramp(20000), 1, DSBCAPS_CTRLFREQUENCY, 22050);
    IDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(m_ds->DuplicateSoundBuffer(original, &duplicate), DS_OK);
    EXPECT_EQ(PlatGetLiveSoundBuffers(), 2u);
    ASSERT_EQ(duplicate->SetFrequency(44100), DS_OK);
    ASSERT_EQ(duplicate->SetCurrentPosition(1000), DS_OK);
    ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);
    PlatRenderSound(1000);
    EXPECT_EQ(Cursor(duplicate), 1000u + 2000u);  // 1000 frames at 44,100 Hz
    EXPECT_EQ(Cursor(original), 0u);
    PLATSOUNDBUFFERSTATE state{};
    ASSERT_TRUE(PlatGetSoundBufferState(original, &state));
    EXPECT_EQ(state.frequency, 22050u);
    duplicate->Release();
    original->Release();
    EXPECT_EQ(PlatGetLiveSoundBuffers(), 0u);
}

// Each hook is armed just before the call it should break, and where the same call is repeated it
// must succeed, which shows that a hook is used up by one failure. An unknown name is refused, so
// a misspelt one cannot pass unnoticed.
TEST_F(DSoundTest, NamedCallsFailOnce) {
    EXPECT_FALSE(PlatFailNextSoundCall("NoSuchCall"));
    ASSERT_TRUE(PlatFailNextSoundCall("SetCooperativeLevel"));
    EXPECT_EQ(m_ds->SetCooperativeLevel(m_window, DSSCL_PRIORITY), DSERR_GENERIC);
    EXPECT_EQ(m_ds->SetCooperativeLevel(m_window, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    PlatFailNextCreateSoundBuffer();
    WAVEFORMATEX format = Pcm(1, 44100);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 64, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_GENERIC);
    ASSERT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void *p1, *p2;
    DWORD n1, n2;
    PlatFailNextSoundBufferLock();
    // With DSBLOCK_ENTIREBUFFER the size argument of 0 is ignored.
    EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DSERR_GENERIC);
    // The next lock hands out 10 bytes of the 64, which lets a caller's handling of short locks be
    // tested.
    PlatSetNextSoundLockSize(10);
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, 10u);
    buffer->Release();
    PlatSetSoundLoopback(TRUE);
    ASSERT_TRUE(PlatFailNextSoundCall("DirectSoundCreate8"));
    IDirectSound8* second = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DSERR_GENERIC);
    // A failed creation leaves the pointer null.
    EXPECT_EQ(second, nullptr);
}

// The default device feeds its voices from a thread of its own; whichever release drops the last
// reference to the device, that thread is stopped and joined without a deadlock (a hang fails the
// test by its time limit).
TEST(DSoundDefaultDevice, LastReleaseStopsTheFeedingThread) {
    PlatResetSoundHooks();
    PlatSetSoundLoopback(FALSE);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "DSoundDefault";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "DSoundDefault", "t", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    // Releases in both orders, because either object may be the last to hold on to the device.
    for (bool deviceFirst : {true, false}) {
        IDirectSound8* ds = nullptr;
        ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(window, DSSCL_PRIORITY), DS_OK);
        WAVEFORMATEX format = Pcm(1, 44100);
        // 8820 bytes are 100 ms of mono sound. Looping keeps the voice playing while the objects
        // are released.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 8820, 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        if (deviceFirst) {
            // The caller's count of the device reaches 0 while the buffer is still playing, and
            // the buffer must stay valid for its own release.
            EXPECT_EQ(ds->Release(), 0u);
            EXPECT_EQ(buffer->Release(), 0u);
        } else {
            EXPECT_EQ(buffer->Release(), 0u);
            EXPECT_EQ(ds->Release(), 0u);
        }
    }
    DestroyWindow(window);
    PlatResetSoundHooks();
}

}  // namespace
