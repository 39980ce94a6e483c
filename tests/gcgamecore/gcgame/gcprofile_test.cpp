/*
 * Checks that a gcProfile keeps its options through storage and back, with the audio and movie
 * volumes that live outside it but are written with them. Values go from the profile through
 * WriteOptions into a bit stream and an item on disk, and Load brings them back or refuses and
 * leaves them alone. Some tests take one stage alone: the bit layout, a stream built by hand, the
 * resets or the time kept. The volumes, the player table and the performance counter are shared by
 * the tests, so each test depends on these being put back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/ccore.h"
#include "common/logcapture.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/emovie/emovieplatform.h"
#include "eengine/esave/ememcardsaverequest.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "savesfixture.h"
#include "support/testasserts.h"

namespace {

// Adds to SavesTest the state that the options reach outside the profile, and an independent
// checksum to hold the profile's own against.
class ProfileTest : public SavesTest {
protected:
    void SetUp() override {
        SavesTest::SetUp();
        // WriteOptions stores fader 0 of each group and the movie volume, so a level left by an
        // earlier test would end up in this test's options.
        for (int g = 0; g < 4; ++g) eAudio::SetGroupFaderVolume(g, 0, 1.0f, cTime(0));
        eMoviePlatform::SetVolume(1.0f);
    }
    void TearDown() override {
        // The player table lives for the whole run: leave it as the next test expects it.
        gcPlayer::UnbindAll();
        gcPlayer::Get(0)->SetPlayTime(cTime());
        SavesTest::TearDown();
    }
    // The option data as this test writes them, for an oracle of the checksum.
    static uLong ZlibChecksum(const gcProfile& profile) {
        // The CRC runs over all 4096 bytes, including the zeros behind the options. The result
        // therefore agrees with GetOptionsChecksum only while both cover the same padded length.
        std::vector<uint8_t> bytes(4096, 0);
        cBitStreamWriter stream(bytes.data(), static_cast<int>(bytes.size()));
        profile.WriteOptions(stream);
        // Must come before the CRC, as the writer may still hold bits that are not yet in the
        // array.
        stream.Flush();
        return crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));
    }
};

TEST_F(ProfileTest, SaveAndLoadRoundTripTheOptions) {
    gcProfile& p = Profile(0);
    p.SetFloatValue(Option(1), 0.9f);
    const float volumes[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Each group gets its own level, so two groups swapped on the way through storage would show.
    for (int g = 0; g < 4; ++g) eAudio::SetGroupFaderVolume(g, 0, volumes[g], cTime(0));
    eMoviePlatform::SetVolume(0.6f);
    // The header keeps player 1's time; the profile's controller is its player's.
    gcPlayer::Get(0)->SetPlayTime(cTime(4321));
    gcPlayer::AssignController(0, 2);
    EXPECT_EQ(p.GetController(), 2);
    EXPECT_TRUE(p.IsModified());
    {
        cLogCapture log;
        ASSERT_EQ(p.Save(false, true, false), 0);
        EXPECT_TRUE(log.Contains("gcProfile: [Profile1] saved in = "));
    }
    EXPECT_EQ(p.GetOptionsChecksum(), ZlibChecksum(p));
    EXPECT_FALSE(p.IsModified());
    p.SetFloatValue(Option(1), 0.1f);
    EXPECT_TRUE(p.IsModified());
    // Putting the saved value back makes the profile unmodified without another save, so the
    // answer depends on the content and not on a flag raised by the setter.
    p.SetFloatValue(Option(1), 0.9f);
    EXPECT_FALSE(p.IsModified());
    // Save-game variables are not options.
    p.SetFloatValue(m_pSaved->GetEntry(0), 3.0f);
    EXPECT_FALSE(p.IsModified());

    // The option, the volumes and the play time all move away from what was saved, so the values
    // found below can only come from Load.
    p.SetFloatValue(Option(1), 0.0f);
    for (int g = 0; g < 4; ++g) eAudio::SetGroupFaderVolume(g, 0, 1.0f, cTime(0));
    eMoviePlatform::SetVolume(1.0f);
    gcPlayer::Get(0)->SetPlayTime(cTime(0));
    cLogCapture log;
    // With -1 the profile loads the item of its own name; an index of 0 or more picks from the
    // list of stored profiles.
    ASSERT_TRUE(p.Load(-1));
    EXPECT_TRUE(log.Contains("gcProfile: [Profile1] loaded in = "));
    EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime().GetTicks(), 4321);
    // The logged line ends with a space after the time, which Contains above would not notice if
    // it went missing.
    bool trailing = false;
    for (const auto& line : log.Lines())
        if (line.text.find("loaded in = ") != std::string::npos) trailing = line.text.back() == ' ';
    EXPECT_TRUE(trailing);
    EXPECT_EQ(p.GetFloatValue(Option(1)), 0.9f);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(eAudio::GetGroupVolume(g, 0), volumes[g]) << g;
    EXPECT_EQ(eMoviePlatform::GetVolume(), 0.6f);
    EXPECT_FALSE(p.IsModified());
}

TEST_F(ProfileTest, FailedLoadsKeepTheOptions) {
    gcProfile& p = Profile(0);
    ASSERT_EQ(p.Save(false, true, false), 0);
    const std::string item = ItemPath("Profile1", "Profile1");
    const std::vector<uint8_t> good = ReadFile(item);
    std::vector<uint8_t> otherBuild = good;
    // The item starts with the build id, so this flip changes the id and leaves the bytes behind
    // it as they were.
    otherBuild[0] ^= 2;
    // Empty bytes mean that no file is written from the table: "missing" stays removed, and "other
    // size" stores its own item in the loop.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
        int32_t status;
    } cases[] = {
        {"missing", {}, "gcProfile: [Profile1] not found.", eMemCardPlatform::STATUS_NOT_FOUND},
        {"other build", otherBuild, "gcProfile: [Profile1] corrupt.", eMemCardPlatform::STATUS_DAMAGED},
        {"other size", {}, "gcProfile: [Profile1] corrupt.", eMemCardPlatform::STATUS_DAMAGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(item.c_str());
        if (!c.bytes.empty()) WriteFile(item, c.bytes);
        if (std::string(c.what) == "other size") {
            const uint8_t small[100] = {};
            eMemCardSaveRequest request;
            request.m_szFolder = request.m_szName = "Profile1";
            // The item carries the running build's id, so this case is not refused for the same
            // reason as "other build" and gets as far as its size.
            request.m_nHeader = cCore::GetBuildId();
            request.m_pData = small;
            request.m_nSize = sizeof(small);
            request.m_bOverwrite = true;
            eMemCardPlatform::Save(request);
        }
        // The good item was saved with 0.75 here, so a load that copied values before it failed
        // would replace the 0.125.
        p.SetFloatValue(Option(2), 0.125f);
        cLogCapture log;
        EXPECT_FALSE(p.Load(-1));
        EXPECT_EQ(eMemCardPlatform::GetStatus(), c.status);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(p.GetFloatValue(Option(2)), 0.125f);
    }
}

TEST_F(ProfileTest, LoadByIndexTakesTheStoredName) {
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    gcGameSettings& s = *Settings();
    {
        cLogCapture log;
        // The item is already on disk, but index 0 is refused because the stored profiles have not
        // been listed yet.
        EXPECT_FALSE(Profile(1).Load(0));
        EXPECT_TRUE(log.Contains("gcProfile::Load: Selects invalid profile [0]"));
    }
    s.ListStoredProfiles();
    ASSERT_EQ(s.GetNumStoredProfiles(), 1);
    EXPECT_TRUE(Profile(1).Load(s.GetNewestStoredProfile()));
    EXPECT_STREQ(Profile(1).GetName(), "Profile1");
}

TEST_F(ProfileTest, SaveWithResetTakesThePendingName) {
    gcProfile& p = Profile(0);
    p.SetFloatValue(Option(0), 0.6f);
    p.SetPendingName("Renamed99");  // cut to 8 characters
    // The third argument asks for the reset: the pending name is taken and the options return to
    // their defaults before the items are written.
    ASSERT_EQ(p.Save(false, true, true), 0);
    EXPECT_STREQ(p.GetName(), "Renamed9");
    EXPECT_EQ(p.GetFloatValue(Option(0)), 0.25f);  // reset to the set's default
    EXPECT_FALSE(ReadFile(ItemPath("Renamed9", "Renamed9")).empty());
    // The second item's name is the profile's name, then 1, then ".sav": "Renamed9" gives
    // "Renamed91.sav".
    EXPECT_FALSE(ReadFile(ItemPath("Renamed9", "Renamed91.sav")).empty());
    // An empty pending name gives an empty name, which storage refuses.
    p.SetPendingName("");
    EXPECT_EQ(p.Save(false, true, true), eMemCardPlatform::STATUS_CREATE_FAILED);
    // The name is taken before storage answers, so a refused save still leaves the profile with
    // the new, empty name.
    EXPECT_STREQ(p.GetName(), "");
}

TEST_F(ProfileTest, ValuesOutsideTheSetsReadAsZero) {
    gcProfile& p = Profile(0);
    EXPECT_EQ(p.GetFloatValue(Option(2)), 0.75f);
    EXPECT_EQ(p.GetFloatValue(m_pOptionsB->GetEntry(1)), 2.0f);
    EXPECT_EQ(p.GetFloatValue(m_pSaved->GetEntry(1)), 8.0f);
    EXPECT_EQ(p.GetFloatValue(m_pUnlisted->GetEntry(0)), 0.0f);
    // An entry added after the profile was sized lies beyond its array.
    auto* extra = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_gamePool, m_pOptionsB));
    extra->SetName("Extra");
    gcEnumerationEntryRef beyond;
    m_pOptionsB->AddEntry(extra, beyond);
    // The write is dropped without an error, and the neighbouring entry checked below keeps its
    // 2.0.
    p.SetFloatValue(beyond, 5.0f);
    EXPECT_EQ(p.GetFloatValue(beyond), 0.0f);
    EXPECT_EQ(p.GetFloatValue(m_pOptionsB->GetEntry(1)), 2.0f);

    char16_t text[64];
    p.GetStringValue(m_pTexts->GetEntry(0), text, 64);
    EXPECT_EQ(std::u16string(text), u"Hello");
    // The buffer still holds "Hello", so the empty result shows that the call writes an empty text
    // and does not leave the buffer alone.
    p.GetStringValue(m_pTexts->GetEntry(1), text, 64);
    EXPECT_EQ(std::u16string(text), u"");
    p.SetStringValue(m_pTexts->GetEntry(1), u"Typed");
    p.GetStringValue(m_pTexts->GetEntry(1), text, 64);
    EXPECT_EQ(std::u16string(text), u"Typed");
    p.GetStringValue(m_pUnlisted->GetEntry(0), text, 64);
    EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(ProfileTest, OptionsBeginWithTheVolumesInShortForm) {
    const float volumes[4] = {1.0f, 1.0f, 0.0f, 0.5f};  // groups 0..3; written 0, 2, 3, 1
    for (int g = 0; g < 4; ++g) eAudio::SetGroupFaderVolume(g, 0, volumes[g], cTime(0));
    uint8_t bytes[4096] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    Profile(0).WriteOptions(out);
    out.Flush();
    cBitStreamReader in(bytes, sizeof(bytes));
    // The first bit marks the short form and the second is the value. ReadU puts the first bit
    // lowest, so bits 1, 1 read as 3 and bits 1, 0 as 1.
    EXPECT_EQ(in.ReadU(2), 0x3u);  // 1.0: bits 1, 1
    EXPECT_EQ(in.ReadU(2), 0x1u);  // 0.0: bits 1, 0
    EXPECT_FALSE(in.ReadBool());   // 0.5: bit 0, then its 32 bits
    EXPECT_EQ(in.ReadU(32), std::bit_cast<uint32_t>(0.5f));
    // This is group 1, written last. In plain group order its 3 would have come second, where
    // group 2's 1 was read.
    EXPECT_EQ(in.ReadU(2), 0x3u);
}

TEST_F(ProfileTest, ReadOptionsKeepsToTheSettings) {
    gcProfile& p = Profile(0);
    uint8_t bytes[4096] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    for (float v : {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f}) out.TransferFloat(v, true);
    out.TransferFloat(0.3f, true);
    out.TransferBool(true);
    out.TransferS(3, 32, true);  // one float array more than the settings have
    // The first array fills its set. The second has one value for a set of two. The third has no
    // set, yet must be read past or the strings after it would be read from the wrong bits.
    const std::vector<std::vector<float>> arrays = {{0.1f, 0.2f, 0.3f, 0.4f}, {9.0f}, {5.0f, 6.0f}};
    for (const auto& a : arrays) {
        out.TransferS(static_cast<int32_t>(a.size()), 32, true);
        for (float v : a) out.TransferFloat(v, true);
    }
    out.TransferS(1, 32, true);  // one string array with one text of 300 characters
    out.TransferS(1, 32, true);
    out.TransferU(300, 16, true);
    for (int i = 0; i < 300; ++i) out.TransferU('a' + i % 26, 8);
    out.TransferS(0, 32, true);  // no tables
    out.Flush();
    cBitStreamReader in(bytes, sizeof(bytes));
    EXPECT_TRUE(p.ReadOptions(in));
    // Groups 0, 2, 3 and 1 in stored order, kept to 0..1, NaN as 1.0.
    EXPECT_EQ(eAudio::GetGroupVolume(0, 0), 1.0f);
    EXPECT_EQ(eAudio::GetGroupVolume(2, 0), 0.0f);
    EXPECT_EQ(eAudio::GetGroupVolume(3, 0), 1.0f);
    EXPECT_EQ(eAudio::GetGroupVolume(1, 0), 0.5f);
    EXPECT_EQ(eMoviePlatform::GetVolume(), 0.3f);
    EXPECT_EQ(p.GetFloatValue(Option(0)), 0.1f);
    EXPECT_EQ(p.GetFloatValue(Option(2)), 0.3f);
    EXPECT_EQ(p.GetFloatValue(m_pOptionsB->GetEntry(0)), 9.0f);
    EXPECT_EQ(p.GetFloatValue(m_pOptionsB->GetEntry(1)), 2.0f);  // not stored: the default stays
    char16_t text[300];
    // The buffer has room for 299 characters and the terminator, so the 255 is not the buffer's
    // cut.
    p.GetStringValue(m_pTexts->GetEntry(0), text, 300);
    EXPECT_EQ(std::u16string(text).size(), 255u);

    // Counts beyond what the stream holds end the read.
    for (int32_t count : {-1, 0x7FFFFFFF}) {
        uint8_t hostile[64] = {};
        cBitStreamWriter h(hostile, sizeof(hostile));
        // Five floats stand for the four groups and the movie volume; with the bool after them,
        // the bad count lands where the number of float arrays is read.
        for (int i = 0; i < 5; ++i) h.TransferFloat(1.0f, true);
        h.TransferBool(false);
        h.TransferS(count, 32, true);
        h.Flush();
        cBitStreamReader r(hostile, sizeof(hostile));
        EXPECT_FALSE(p.ReadOptions(r)) << count;
    }
}

TEST_F(ProfileTest, ResetTellsTheGame) {
    gcProfile& p = Profile(0);
    auto* probe = cNewObject<tDoParamProbe>(&m_gamePool, nullptr);
    Game().GetEvent(gcGame::EVENT_PROFILERESET).GetList().Append(static_cast<tDoParamProbe*>(probe));
    // Gives the profile a checksum of saved options, which Reset has to bring back to 0 below.
    ASSERT_EQ(p.Save(false, true, false), 0);
    p.SetFloatValue(Option(0), 0.6f);
    p.SetFloatValue(m_pSaved->GetEntry(0), 1.5f);
    // Drops earlier runs, so the list compared at the end holds just those of the two resets, in
    // order.
    ProbeRuns().clear();
    p.ResetSaveGameVariables(true);
    EXPECT_EQ(p.GetFloatValue(m_pSaved->GetEntry(0)), 7.0f);
    EXPECT_EQ(p.GetFloatValue(Option(0)), 0.6f);
    p.Reset(true);
    EXPECT_EQ(p.GetFloatValue(Option(0)), 0.25f);
    EXPECT_EQ(p.GetOptionsChecksum(), 0u);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"P1", "P0"}));
}

TEST_F(ProfileTest, TheGameFindsItsProfilesByAddress) {
    EXPECT_EQ(Game().GetProfileIndex(&Profile(0)), 0);
    EXPECT_EQ(Game().GetProfileIndex(&Profile(1)), 1);
    // A profile of the same name that the game does not hold is not one of its profiles.
    auto* stray = static_cast<gcProfile*>(cNewObject<gcProfile>(&m_gamePool, nullptr));
    stray->SetName(Profile(0).GetName());
    EXPECT_EQ(Game().GetProfileIndex(stray), -1);
    EXPECT_EQ(Game().GetProfileIndex(nullptr), -1);
    EXPECT_EQ(stray->GetIndex(), -1);
    EXPECT_EQ(Profile(1).GetIndex(), 1);
}

// Each completed save or load replaces the time kept (the one logged); the counter moves a
// millisecond at each read while it is stepped, not at all while it is only held.
TEST_F(ProfileTest, TheLastSaveOrLoadTimeIsKept) {
    gcProfile& p = Profile(0);
    EXPECT_EQ(p.GetLastSaveLoadTime(), 0.0f);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Reads the kept time when called, so call it after the save or load whose line is checked.
    // "%5.2g" gives two significant digits in at least five places: 1.5 becomes "  1.5".
    auto logged = [&](const char* what) {
        char text[64];
        std::snprintf(text, sizeof(text), "gcProfile: [Profile1] %s in = %5.2g", what,
                      double(p.GetLastSaveLoadTime()));
        return std::string(text);
    };
    // A thousandth of the frequency is one millisecond in ticks: at 10,000,000 ticks a second,
    // each read moves the counter by 10,000.
    PlatSetPerformanceCounterAutoStep(frequency.QuadPart / 1000);
    {
        cLogCapture log;
        ASSERT_EQ(p.Save(false, true, false), 0);
        EXPECT_GT(p.GetLastSaveLoadTime(), 0.0f);
        EXPECT_TRUE(log.Contains(logged("saved").c_str()));
    }
    // With the counter held, start and end read the same, so this load must replace the save's
    // time with exactly 0.
    PlatSetPerformanceCounterAutoStep(0);
    ASSERT_TRUE(p.Load(-1));
    EXPECT_EQ(p.GetLastSaveLoadTime(), 0.0f);
    PlatSetPerformanceCounterAutoStep(frequency.QuadPart / 1000);
    {
        cLogCapture log;
        ASSERT_TRUE(p.Load(-1));
        EXPECT_GT(p.GetLastSaveLoadTime(), 0.0f);
        EXPECT_TRUE(log.Contains(logged("loaded").c_str()));
    }
    // Held again before the failing load: if that load did store a time it would be 0, which
    // differs from the kept one.
    PlatSetPerformanceCounterAutoStep(0);
    // A failed load keeps the time of the last one that completed.
    const float kept = p.GetLastSaveLoadTime();
    std::remove(ItemPath("Profile1", "Profile1").c_str());
    EXPECT_FALSE(p.Load(-1));
    EXPECT_EQ(p.GetLastSaveLoadTime(), kept);
}

}  // namespace
