// The audio system: start-up counts, channel choice, stops, pauses, faders, gains and device
// values, the saved state and pool resets, over the loopback sound device.
#include "eengine/eaudio/eaudio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audiotestworld.h"
#include "ccore/cbitstream.h"
#include "common/logcapture.h"
#include "eengine/eaudio/eaudiochannel.h"
#include "eengine/eaudio/eaudiofader.h"
#include "eengine/eaudio/eaudiogroup.h"
#include "eengine/eaudio/esound.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mmatrix4.h"

namespace {

// Drives the static eAudio system by hand over the loopback device. Tests start sounds with
// PlayData, or through an eSound in an eWorld, step time with Frames, and read back channels,
// faders and the device's buffers. Time is in ticks of 1/600 s, so this frame is 1/60 s and 60
// frames make 600 ticks. A cAudioTestWorld starts the system and its destructor shuts it down;
// since the state is shared, worlds follow one another and never overlap.
const cTime FRAME(10);

// Passes no listeners, so 3D sounds are heard from the default one. The world is needed only where
// an eSound has to be given its channel by the update.
void Frames(int frames, eWorld* world = nullptr) {
    for (int i = 0; i < frames; ++i) eAudio::Update(FRAME, 0, nullptr, world);
}

TEST(eAudioInit, CountsComeFromTheConfigurationRecord) {
    // Made before the world, so that it catches the line logged during start-up.
    cLogCapture log;
    {
        cAudioTestWorld world;
        EXPECT_TRUE(log.Contains("eAudio: Initialized with 2xStreamed, 2xVO, 4x2D, 24x3D channels"));
        EXPECT_EQ(eAudio::GetChannelCount(), 32);
    }
    {
        // Has to exist before the world, whose constructor runs the start-up that reads the
        // counts: here 2 + 2 + 6 + 22 = 32.
        eConfigBase config;
        cAudioTestWorld world;
        EXPECT_TRUE(log.Contains("eAudio: Initialized with 2xStreamed, 2xVO, 6x2D, 22x3D channels"));
        // Counts from a file: negative reads as 0, a total above 128 is cut from the 3D group.
        config.m_nStreamedChannels = -3;
        // With the negative streamed count the VO group is expected empty too. The 2D group keeps
        // its 100, which leaves 128 - 100 = 28 of the 100 asked for in 3D.
        config.m_n2DChannels = 100;
        config.m_n3DChannels = 100;
        log.Clear();
        // Changed counts take effect only through a new Init, which may run on a system already
        // started.
        ASSERT_TRUE(eAudio::Init(cTime()));
        EXPECT_TRUE(log.Contains("eAudio: Initialized with 0xStreamed, 0xVO, 100x2D, 28x3D channels"));
        EXPECT_TRUE(log.Contains("the 3D group is cut"));
        EXPECT_TRUE(log.Assertions().empty());
    }
    cAudioTestWorld world;
    log.Clear();
    // A null sound takes no channel: the caller gets -1 and the log a line.
    EXPECT_EQ(PlayData(nullptr), -1);
    EXPECT_TRUE(log.Contains("eAudio: Playing invalid sound"));
}

TEST(eAudioChannels, StreamedAlternatesAndLimitsKeepPlayingChannels) {
    cAudioTestWorld world;
    eSoundDataMap* music = world.Data("music", 6000, true);
    music->m_bStreamed = true;
    EXPECT_EQ(PlayData(music), 0);
    EXPECT_EQ(PlayData(music), 1);
    EXPECT_TRUE(eAudio::GetChannel(0)->m_nFlags & eAudioChannel::CF_STOPPING);
    // Refers to the channel's slot, not to one sound, so after the third play it shows the new
    // sound's flags.
    eAudioChannel& first = *eAudio::GetChannel(0);
    // The fade-out counts up from -1800 to 0, a cross-fade of three seconds; the 90 frames below
    // cover 900 ticks of it.
    EXPECT_EQ(first.m_envelope.GetTime().GetTicks(), -1800);
    Frames(90);
    EXPECT_TRUE(eAudio::IsChannelInUse(0));  // half way through the cross-fade
    EXPECT_EQ(PlayData(music), 0);           // the third stops what still fades there
    EXPECT_FALSE(first.m_nFlags & eAudioChannel::CF_STOPPING);

    eSoundDataMap* limited = world.Data("limited", 600);
    limited->m_nInstanceLimit = 2;
    const int group2D = eAudio::GetGroup(eAudio::GROUP_2D).m_nFirstChannel;
    EXPECT_EQ(PlayData(limited), group2D);
    EXPECT_EQ(PlayData(limited), group2D + 1);
    // The limit refuses the third instance although the group has room: the other sound below gets
    // the very next channel.
    EXPECT_EQ(PlayData(limited), -1);
    EXPECT_EQ(PlayData(world.Data("other", 600)), group2D + 2);
}

TEST(eAudioChannels, LoopingStartsWrapAndOneShotsEndWithTheirOwner) {
    cAudioTestWorld world;
    eSoundDataMap* loop = world.Data("loop", 600, true);
    // The start is taken modulo the length: 1450 - 2 * 600 = 250.
    const int channel = PlayData(loop, false, 1.0f, cTime(1450));
    EXPECT_EQ(eAudio::GetChannelTime(channel).GetTicks(), 250);
    // A length of 0 from a file does not wrap (and divides nothing).
    eSoundDataMap* empty = world.Data("empty", 0, true);
    EXPECT_EQ(eAudio::GetChannelTime(PlayData(empty, false, 1.0f, cTime(70))).GetTicks(), 70);

    eWorld scene;
    eSoundDataMap* shot = world.Voiced("shot", 600);
    eSound sound;
    sound.SetWorld(&scene);
    sound.SetSoundData(shot);
    sound.SetFrequencyScale(2.0f);
    ASSERT_TRUE(sound.SetSoundFlags(eSound::SF_ACTIVE, 0));
    Frames(1, &scene);
    ASSERT_GE(sound.GetChannel(), 0);
    int frames = 1;
    // At scale 2 the 600 ticks last 300, or 30 frames. The count includes the frame that gave the
    // sound its channel, and the bound of 100 keeps a sound that never ends from hanging the test.
    while (sound.GetChannel() >= 0 && frames < 100) {
        Frames(1, &scene);
        ++frames;
    }
    EXPECT_EQ(frames, 32);  // past half its length
    // The end of the channel reaches its owner: the sound is no longer active and the scene no
    // longer counts it.
    EXPECT_FALSE(sound.GetSoundFlags() & eSound::SF_ACTIVE);
    EXPECT_EQ(scene.GetSoundCount(), 0);
    // Scales from saves: 0 and NaN count as 1.0.
    EXPECT_EQ(shot->GetLength(0.0f).GetTicks(), 600);
    EXPECT_EQ(shot->GetLength(std::nanf("")).GetTicks(), 600);
}

TEST(eAudioChannels, StopsAndPausesEndFreeOrKeepTheirPlace) {
    cAudioTestWorld world;
    eSoundDataMap* loop = world.Voiced("loop", 1200, true);
    int channel = PlayData(loop);
    // A fade time of 0 frees the channel within the call, with no update in between.
    eAudio::StopChannel(channel, cTime());
    EXPECT_FALSE(eAudio::IsChannelInUse(channel));

    channel = PlayData(loop);
    Frames(1);
    eAudio::StopChannel(channel, cTime(600));
    // The fade of 600 ticks takes 60 frames, so the channel is checked one frame before its end
    // and one after.
    Frames(59);
    EXPECT_TRUE(eAudio::IsChannelInUse(channel));
    Frames(2);
    EXPECT_FALSE(eAudio::IsChannelInUse(channel));

    // A stop while fading toward a pause ends free; the next sound there plays.
    channel = PlayData(loop);
    Frames(1);
    eAudio::PauseChannel(channel, cTime(600));
    Frames(10);
    // The pause has run 100 of its 600 ticks. The stop's own 60 ticks must replace it, or the
    // channel would end up paused and still in use after the next 100.
    eAudio::StopChannel(channel, cTime(60));
    Frames(10);
    EXPECT_FALSE(eAudio::IsChannelInUse(channel));
    EXPECT_EQ(PlayData(loop), channel);
    Frames(1);
    // PlayData only claims the channel; its voice on the device is made by the update.
    EXPECT_NE(eAudio::GetChannel(channel)->m_pPlatformData, nullptr);

    // Pause 0 stops the voice at the next update; resume starts it at the kept time's byte.
    const UINT live = PlatGetLiveSoundBuffers();
    Frames(29);
    // Read after the pause's start-up frames and compared twice: the time must hold still while
    // paused, and the voice must resume from it.
    const int32_t kept = eAudio::GetChannelTime(channel).GetTicks();
    eAudio::PauseChannel(channel, cTime());
    Frames(1);
    EXPECT_EQ(PlatGetLiveSoundBuffers(), live - 1);
    Frames(5);
    EXPECT_EQ(eAudio::GetChannelTime(channel).GetTicks(), kept);
    eAudio::ResumeChannel(channel, cTime());
    // An update of zero ticks starts the voice without moving the time on, so the cursor can be
    // compared exactly.
    eAudio::Update(cTime(), 0, nullptr, nullptr);
    PLATSOUNDBUFFERSTATE state{};
    ASSERT_TRUE(PlatGetSoundBufferState(eAudio::GetChannel(channel)->m_pPlatformData, &state));
    EXPECT_TRUE(state.playing);
    // Ticks to bytes for mono 16-bit samples: a kept time of 300 would be 300 * 44100 / 600 =
    // 22050 samples, or 44100 bytes. The product comes before the division, so no fraction of a
    // second is lost.
    EXPECT_EQ(state.playCursor, static_cast<DWORD>(kept) * 44100 / 600 * 2);
}

TEST(eAudioFaders, FullAndPartialSwingsEndOnTime) {
    // One falls and one rises, both by half of the full range: the time given is that of the
    // actual swing, not of a swing from 0 to 1.
    const struct { float from, to; } cases[] = {{1.0f, 0.5f}, {0.0f, 0.5f}};
    for (const auto& c : cases) {
        eAudioFader fader;
        fader.SetLevel(c.from);
        fader.SetTarget(c.to, cTime(600));
        int ticks = 0;
        while (!fader.Update(FRAME) && ticks < 2000) ticks += 10;
        // The loop counts only the updates that report the fader still moving; the finishing one
        // adds the last 10 ticks, 590 + 10 = 600.
        EXPECT_EQ(ticks + 10, 600) << c.from;
        EXPECT_FLOAT_EQ(fader.GetLevel(), 0.5f);
    }
    cAudioTestWorld world;
    eAudio::SetGroupFaderVolume(1, 2, 0.25f, cTime());
    // With a time of 0 the fader is there without an update, and as no other fader of the group
    // was moved, the group's level equals it.
    EXPECT_FLOAT_EQ(eAudio::GetGroupLevel(1), 0.25f);
    eAudio::ResetGroupFaders();
    EXPECT_FLOAT_EQ(eAudio::GetGroupVolume(1, 2), 1.0f);
}

TEST(eAudioChannels, FrequencyOffsetIsOnlyForLoopingSounds) {
    cLogCapture log;
    cAudioTestWorld world;
    const int shot = PlayData(world.Data("shot", 600));
    eAudio::SetChannelFrequencyOffset(shot, 0.5f, false);
    EXPECT_TRUE(
        log.Contains("Frequency scale should only be used on looping sounds. Sound [shot] will not terminate "
                     "at the proper time"));
    // The offset is refused, not just warned about: a one-shot keeps 0. The looping sound below
    // accepts one, held to 1.0 when 3.0 is asked for.
    EXPECT_EQ(eAudio::GetChannelFrequencyOffset(shot), 0.0f);
    const int loop = PlayData(world.Data("loop", 600, true));
    eAudio::SetChannelFrequencyOffset(loop, 3.0f, true);
    EXPECT_EQ(eAudio::GetChannelFrequencyOffset(loop), 1.0f);
}

// A sound 5 right of the listener between distances 2.5 and 10: two thirds of full level, mostly
// on the right.
TEST(eAudioDevice, GainsPanVolumeAndFrequency) {
    cAudioTestWorld world;
    eSoundDataMap* data = world.Voiced("hum", 1200, true);
    eSound sound;
    sound.SetSoundData(data);
    sound.SetPosition(mVector3(5.0f, 0.0f, 0.0f));
    sound.SetFrequencyScale(1.0f);
    const int channel = PlayData(data, true, 1.0f, cTime(), &sound);
    // No eWorld runs here, so the link is made by hand in both directions: the request names the
    // owner, whose position the channel uses, and the owner is told its channel.
    sound.SetChannel(channel);
    float gains[4];
    eAudio::GetChannel(channel)->ComputeSpeakerGains(0, nullptr, gains);
    // Left and right alternate: the left pair adds up to 1/6 and the right pair to 1/2, together
    // the two thirds.
    const float want[4] = {1.0f / 12, 1.0f / 4, 1.0f / 12, 1.0f / 4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(gains[i], want[i], 1e-6f);
    // DirectSound's pan runs from -10000, left, to 10000, right; two thirds of that is cut to
    // 6666, not rounded up.
    EXPECT_EQ(eAudioPlatform::ComputePan(gains), 6666);
    // The volume is in hundredths of a decibel, from 0 for full down to -10000 for silence, so
    // this is 3.97 dB below full.
    EXPECT_EQ(eAudioPlatform::ComputeAttenuation(1.0f, gains), -397);
    Frames(1);
    PLATSOUNDBUFFERSTATE state{};
    // The voice exists only after the frame above; the device must hold the same values as the
    // direct calls gave.
    ASSERT_TRUE(PlatGetSoundBufferState(eAudio::GetChannel(channel)->m_pPlatformData, &state));
    EXPECT_EQ(state.pan, 6666);
    EXPECT_EQ(state.volume, -397);
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    EXPECT_EQ(eAudioPlatform::ComputePan(quarter), 0);
    // Silence has no finite decibel value, so level 0 must give the device's minimum.
    EXPECT_EQ(eAudioPlatform::ComputeAttenuation(0.0f, quarter), -10000);
    EXPECT_EQ(eAudioPlatform::ComputeAttenuation(0.5f, quarter), -669);
    const float beyond[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_EQ(eAudioPlatform::ComputePan(beyond), 10000);  // clamped, not refused
    // 22050 * 10 = 220500 lies above DirectSound's upper limit and is held to 200000; a NaN scale
    // must end at the lower limit of 100.
    EXPECT_EQ(eAudioPlatform::ComputeFrequency(22050, 10.0f), 200000u);
    EXPECT_EQ(eAudioPlatform::ComputeFrequency(22050, std::nanf("")), 100u);
}

// With two listeners each speaker takes the larger of their gains, not the sum: the sound 5 right
// of one listener and 5 left of the other is at a quarter on every speaker.
TEST(eAudioDevice, SeveralListenersTakeTheLargestGainPerSpeaker) {
    cAudioTestWorld world;
    eSoundDataMap* data = world.Voiced("hum", 1200, true);
    eSound sound;
    sound.SetSoundData(data);
    sound.SetPosition(mVector3(5.0f, 0.0f, 0.0f));
    sound.SetFrequencyScale(1.0f);
    const int channel = PlayData(data, true, 1.0f, cTime(), &sound);
    sound.SetChannel(channel);
    mMatrix4 listeners[2] = {eAudio::GetIdentityListener(), eAudio::GetIdentityListener()};
    listeners[1].m_pos = mVector3(10.0f, 0.0f, 0.0f);
    float gains[4];
    eAudio::GetChannel(channel)->ComputeSpeakerGains(2, listeners, gains);
    // The second listener's gains mirror the first's, 1/4 left and 1/12 right, so the larger is
    // 1/4 everywhere; a sum would give 1/3.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(gains[i], 0.25f, 1e-6f) << i;
    // Out of range of the second: the first's gains alone.
    listeners[1].m_pos = mVector3(100.0f, 0.0f, 0.0f);
    // At a distance of 95, far past the outer 10, the second listener contributes nothing.
    eAudio::GetChannel(channel)->ComputeSpeakerGains(2, listeners, gains);
    const float want[4] = {1.0f / 12, 1.0f / 4, 1.0f / 12, 1.0f / 4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(gains[i], want[i], 1e-6f) << i;
}

TEST(eAudioDevice, EachInitFailureIsReportedAndADuplicateThatFailsIsReleased) {
    cLogCapture log;
    for (const char* call :
         {"DirectSoundCreate8", "SetCooperativeLevel", "CreateSoundBuffer", "SetFormat", "Play"}) {
        // Left uninitialised so that the failing Init is the one under test. The world's
        // destructor still calls Shutdown, which therefore has to cope with a start-up that
        // failed.
        cAudioTestWorld world(false);
        log.Clear();
        ASSERT_TRUE(PlatFailNextSoundCall(call));
        EXPECT_FALSE(eAudioPlatform::Init(world.Window())) << call;
        EXPECT_TRUE(log.Contains("eAudio: Failed to initialize DirectSound!")) << call;
        EXPECT_EQ(eAudioPlatform::GetDirectSound(), nullptr);
    }
    cAudioTestWorld world;
    eSoundDataMap* data = world.Voiced("clip", 600);
    // Counted once the sound data has its samples, so that a voice left behind by the failed start
    // would show as one buffer more.
    const UINT live = PlatGetLiveSoundBuffers();
    const int channel = PlayData(data);
    // Armed after PlayData because the voice is made and started in the next update.
    PlatFailNextSoundCall("Play");
    Frames(1);
    EXPECT_EQ(eAudio::GetChannel(channel)->m_pPlatformData, nullptr);
    EXPECT_EQ(PlatGetLiveSoundBuffers(), live);
    EXPECT_TRUE(eAudio::IsChannelInUse(channel));  // runs on without a voice and ends on time
    Frames(61);
    EXPECT_FALSE(eAudio::IsChannelInUse(channel));
}

TEST(eAudioWorld, AFullGroupLeavesASoundWaitingUntilItsOwnPlayTime) {
    cAudioTestWorld world;
    eSoundDataMap* loop = world.Data("loop", 6000, true);
    const eAudioGroup& group3D = eAudio::GetGroup(eAudio::GROUP_3D);
    // Takes all the 3D channels with looping sounds, so none comes free by itself.
    for (int i = 0; i < group3D.GetCount(); ++i) PlayData(loop, true);
    eWorld scene;
    eSound sound;
    sound.SetWorld(&scene);
    sound.SetSoundData(loop);
    sound.SetFrequencyScale(1.0f);
    ASSERT_TRUE(sound.SetSoundFlags(eSound::SF_ACTIVE, 0));
    for (int i = 0; i < 5; ++i) {
        Frames(1, &scene);
        // The waiting sound keeps its own play time, which the audio update does not advance for
        // it while it has no channel.
        sound.Update(FRAME);
    }
    EXPECT_EQ(sound.GetChannel(), -1);
    // Neither the first nor the last of the group, so the sound can only match by taking the
    // channel just freed.
    eAudio::StopChannel(group3D.m_nFirstChannel + 3, cTime());
    Frames(1, &scene);
    EXPECT_EQ(sound.GetChannel(), group3D.m_nFirstChannel + 3);
    // The sound joins at the 40 ticks it has counted while waiting, not at the start of the loop,
    // and the frame that gave it the channel adds 10.
    EXPECT_EQ(eAudio::GetChannelTime(sound.GetChannel()).GetTicks(), 40 + 10);
    // Out of range, the sound loses its channel but stays active.
    sound.SetPosition(mVector3(50.0f, 0.0f, 0.0f));
    Frames(1, &scene);
    EXPECT_EQ(sound.GetChannel(), -1);
    EXPECT_TRUE(sound.GetSoundFlags() & eSound::SF_ACTIVE);
}

TEST(eAudioState, TwoDChannelsAndFadersRoundTripAndPoolResetStops) {
    cAudioTestWorld world;
    eSoundDataMap* a = world.Data("a", 6000, true);
    eSoundDataMap* b = world.Data("b", 6000, true);
    a->AddFlags(cObject::OF_NETWORKED);
    b->AddFlags(cObject::OF_NETWORKED);
    const int first = PlayData(a, false, 1.0f, cTime(300));
    const int second = PlayData(b, false, 1.5f, cTime(120));
    PlayData(a, true);  // 3D: not saved
    eSound owner;
    owner.SetChannel(PlayData(b, false, 1.0f, cTime(), &owner));  // owned: not saved
    eAudio::SetChannelVolume(second, 0.5f, false);
    // Pausing at once keeps the second sound at 120 through the next frame, while the first moves
    // from 300 to 310.
    eAudio::PauseChannel(second, cTime());
    Frames(1);
    eAudio::SetGroupFaderVolume(2, 1, 0.25f, cTime());
    eAudio::SetGroupFaderVolume(3, 2, 0.75f, cTime());
    eAudio::SetGroupFaderVolume(2, 0, 0.5f, cTime());
    uint8_t bytes[256] = {};
    cBitStreamWriter writer(bytes, sizeof(bytes));
    eAudio::WriteState(writer);
    // Writes out the bits still held by the writer; without it the end of the record could be
    // missing from the bytes.
    writer.Flush();
    // Puts the faders back to full, so the values checked below can only come from the record.
    eAudio::ResetGroupFaders();
    cBitStreamReader reader(bytes, sizeof(bytes));
    eAudio::ReadState(reader);
    EXPECT_FLOAT_EQ(eAudio::GetGroupVolume(2, 1), 0.25f);
    EXPECT_FLOAT_EQ(eAudio::GetGroupVolume(3, 2), 0.75f);
    int inUse = 0;
    for (int i = 0; i < eAudio::GetChannelCount(); ++i) inUse += eAudio::IsChannelInUse(i);
    // Four channels were playing before the read: it replaces what plays, and the 3D and the owned
    // sound are gone because the record leaves them out.
    EXPECT_EQ(inUse, 2);
    EXPECT_EQ(eAudio::GetChannelTime(first).GetTicks(), 310);
    EXPECT_EQ(eAudio::GetChannelTime(second).GetTicks(), 120);
    EXPECT_FLOAT_EQ(eAudio::GetChannel(second)->m_fFrequencyScale, 1.5f);
    EXPECT_FLOAT_EQ(eAudio::GetChannelVolume(second), 0.5f);
    EXPECT_TRUE(eAudio::GetChannel(second)->m_nFlags & eAudioChannel::CF_PAUSING);

    // What follows the record in a save game is read where it was written.
    EXPECT_EQ(reader.GetOffset(), writer.GetOffset());

    // The sound data lives in this pool, so a channel left playing would point into memory about
    // to be reused.
    eAudio::OnPoolReset(world.Pool(), 0);
    for (int i = 0; i < eAudio::GetChannelCount(); ++i) EXPECT_FALSE(eAudio::IsChannelInUse(i));
    // A record of garbage plays nothing it cannot resolve and never reads past its bytes.
    uint8_t junk[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    cBitStreamReader hostile(junk, sizeof(junk));
    eAudio::ReadState(hostile);
    for (int i = 0; i < eAudio::GetChannelCount(); ++i) EXPECT_FALSE(eAudio::IsChannelInUse(i));
}

// Without a device there are no channels: the record is the faders and its closing 0 bit, and a
// read takes that bit too.
TEST(eAudioState, AReadWithoutChannelsTakesTheWholeRecord) {
    // Holds because no world is alive here and earlier ones have shut the system down.
    ASSERT_EQ(eAudio::GetChannelCount(), 0);
    uint8_t bytes[256] = {};
    cBitStreamWriter writer(bytes, sizeof(bytes));
    eAudio::WriteState(writer);
    // A marker directly behind the record: a read that took one bit too few or too many would
    // shift these eight bits and yield another value.
    writer.TransferU(0x5A, 8);
    writer.Flush();
    cBitStreamReader reader(bytes, sizeof(bytes));
    eAudio::ReadState(reader);
    EXPECT_EQ(reader.ReadU(8), 0x5Au);
}

}  // namespace
