/*
 * Drives gcGameSettings through its record format, its in-memory save buffers, its files on
 * storage and its subscriber rings. Record tests write a block of a chosen version by hand and
 * load it into a fresh object. File tests follow the working path: a profile is saved first, which
 * creates its slot files, a slot is then loaded into a buffer, and the buffer can be changed and
 * saved back. Storage calls leave their outcome in the shared eMemCardPlatform status, which has
 * to be checked before the next call replaces it. Lists of slots and profiles are read after a
 * listing call has refreshed them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "ccore/clistsubscriber.h"
#include "ccore/cstreamops.h"
#include "common/logcapture.h"
#include "eengine/esave/ememcardsaverequest.h"
#include "savesfixture.h"
#include "support/testasserts.h"
#include "win32/winfileio.h"

namespace {

class GameSettingsTest : public SavesTest {
protected:
    // The object comes from the game's pool and belongs to the caller, who deletes it.
    gcGameSettings* NewSettings() {
        return static_cast<gcGameSettings*>(cNewObject<gcGameSettings>(&m_gamePool, &Game()));
    }
    std::string SaveSettings(const gcGameSettings& settings) {
        // SaveVersion uses the same path, so a later save replaces an earlier one; load a record
        // before writing the next.
        const std::string path = m_dir / "settings";
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        settings.Write(file);
        file.Close();
        return path;
    }
    // The record of the fixture's settings as a block of version, with headerValues references.
    std::string SaveVersion(uint32_t version, int headerValues = 2) {
        gcGameSettings& s = *Settings();
        const std::string path = m_dir / "settings";
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        cWriteBlock block(file, version);
        // The qualified call writes only the cBase part, so that the fields after it can be laid
        // out by hand for the wanted version.
        s.cBase::Write(file);
        // These come back as the number of profiles and the number of slots. From version 8 the
        // number of buffers follows; an older record has none and loads with one buffer.
        block.WriteInt(2);
        block.WriteInt(3);
        if (version >= 8) block.WriteInt(2);
        // Fields have no tags and are found by position, so each must be written at its place:
        // option sets in every version, save sets from 5, tables from 7, the two strings from 6.
        block << s.GetOptionFloatSets() << s.GetOptionStringSets();
        if (version >= 7) block << s.GetOptionTables();
        if (version >= 5) block << s.GetSaveFloatSets() << s.GetSaveStringSets();
        if (version >= 7) block << s.GetSaveTables();
        block.WriteInt(headerValues);
        for (int i = 0; i < headerValues; ++i) block << s.GetHeaderValueRef(i);
        if (version >= 6) block << s.GetTitleRef() << s.GetSecondStringRef();
        block.End();
        file.Close();
        return path;
    }
    bool Load(gcGameSettings& settings, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = settings.Read(file, &m_gamePool);
        // Closing before the result is returned lets the next save create the same file again.
        file.Close();
        return ok;
    }
};

// A subscriber that records what its source tells it.
class tRecordingSubscriber : public cListSubscriber {
public:
    // The source only needs these three to exist; the tests look at the notifications alone.
    void CopyFrom(const cBase*) override {}
    int GetListIndex(float) const override { return -1; }
    float GetItem(int) const override { return 0.0f; }
    void OnItemAdded(float item) override {
        // Items arrive as floats and are cut to whole numbers, so 1.0f is recorded as "+1".
        m_events.push_back("+" + std::to_string(static_cast<int>(item)));
    }
    void OnItemRemoved(float item) override {
        m_events.push_back("-" + std::to_string(static_cast<int>(item)));
    }
    void OnListCleared() override { m_events.push_back("clear"); }
    std::vector<std::string> m_events;
};

TEST_F(GameSettingsTest, InitializeMakesBuffersHeadersAndProfiles) {
    gcGameSettings& s = *Settings();
    ASSERT_EQ(s.GetNumBuffers(), 2);
    EXPECT_EQ(s.GetSaveBufferSize(), 0x1C000);
    for (int b = 0; b < 2; ++b) {
        EXPECT_FALSE(s.IsBufferValid(b));
        const uint8_t* bytes = s.GetBuffer(b);
        // Counting the non-zero bytes gives one check for each buffer instead of one for each of
        // its 114688 bytes (0x1C000).
        int nonZero = 0;
        for (int i = 0; i < s.GetSaveBufferSize(); ++i) nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, 0) << b;
    }
    EXPECT_EQ(s.GetNumStoredProfiles(), 0);
    // With nothing stored there is no newest profile, which is reported as -1 and not as index 0.
    EXPECT_EQ(s.GetNewestStoredProfile(), -1);
    EXPECT_EQ(s.GetNumSlots(), 3);
    ASSERT_EQ(s.GetNumProfiles(), 2);
    for (int i = 0; i < 2; ++i) {
        // Names count from 1 while indices count from 0: profile 0 is "Profile1".
        const std::string name = "Profile" + std::to_string(i + 1);
        EXPECT_EQ(std::string(Profile(i).GetName()), name);
        for (int d = 0; d < 2; ++d) {
            char narrow[32];
            // Display names are wide strings, so they are narrowed before they are compared with
            // the plain name.
            cStrCopyNA(narrow, Profile(i).GetDisplayName(d), sizeof(narrow));
            EXPECT_EQ(std::string(narrow), name);
        }
    }
    EXPECT_EQ(s.GetCurrentProfile(), &Profile(0));
}

TEST_F(GameSettingsTest, RecordRoundTripsEveryField) {
    gcGameSettings& s = *Settings();
    s.GetTitleRef() = m_title;
    s.GetSecondStringRef() = m_title;
    // Loading into a new object shows that the values come from the record and not from what the
    // fixture had set.
    gcGameSettings* loaded = NewSettings();
    ASSERT_TRUE(Load(*loaded, SaveSettings(s)));
    EXPECT_EQ(loaded->GetNumProfiles(), 2);
    EXPECT_EQ(loaded->GetNumSlots(), 3);
    EXPECT_EQ(loaded->GetNumBuffers(), 2);
    ASSERT_EQ(loaded->GetOptionFloatSets().GetSize(), 2);
    EXPECT_EQ(loaded->GetOptionFloatSets()[1]->m_Values[1], 2.0f);
    EXPECT_EQ(loaded->GetOptionStringSets().GetSize(), 1);
    EXPECT_EQ(loaded->GetSaveFloatSets().GetSize(), 1);
    EXPECT_EQ(loaded->GetHeaderValueRef(0), s.GetHeaderValueRef(0));
    EXPECT_EQ(loaded->GetHeaderValueRef(1), s.GetHeaderValueRef(1));
    EXPECT_EQ(loaded->GetTitleRef(), m_title);
    EXPECT_EQ(loaded->GetSecondStringRef(), m_title);
    // Room for 64 characters and the terminator.
    char16_t title[65];
    loaded->GetItemTitle(title, 65);
    EXPECT_EQ(std::u16string(title), u"My Game");
    delete loaded;
}

TEST_F(GameSettingsTest, OlderVersionsReadWhatTheyHold) {
    Settings()->GetTitleRef() = m_title;
    // One empty reference is enough to make the table list countable: versions 7 and 8 must bring
    // back one, older ones none.
    Settings()->GetOptionTables().Add(gcGameSettings::TableRef());
    const struct {
        uint32_t version;
        int buffers, saveSets, tables;
        bool strings;
    } cases[] = {
        {4, 1, 0, 0, false}, {5, 1, 1, 0, false}, {6, 1, 1, 0, true}, {7, 1, 1, 1, true}, {8, 2, 1, 1, true},
    };
    // Each row tells from which version a field exists. Version 5, for example, stores the save
    // sets but neither strings nor tables, so it loads with one save set, no table and a title
    // that differs from the fixture's. Version 8 adds the buffer count and so is the only one with
    // two buffers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        gcGameSettings* loaded = NewSettings();
        ASSERT_TRUE(Load(*loaded, SaveVersion(c.version)));
        EXPECT_EQ(loaded->GetNumBuffers(), c.buffers);
        EXPECT_EQ(loaded->GetSaveBufferSize(), 0x1C000);
        EXPECT_EQ(loaded->GetSaveFloatSets().GetSize(), c.saveSets);
        EXPECT_EQ(loaded->GetOptionTables().GetSize(), c.tables);
        EXPECT_EQ(loaded->GetTitleRef() == m_title, c.strings);
        EXPECT_EQ(loaded->GetNumProfiles(), 2);
        delete loaded;
    }
}

TEST_F(GameSettingsTest, BadRecordsFail) {
    // These are the nearest versions outside the accepted range of 4 to 8.
    for (uint32_t version : {3u, 9u}) {
        // A new capture for each version keeps the message of the first from satisfying the check
        // of the second.
        cLogCapture log;
        gcGameSettings* loaded = NewSettings();
        EXPECT_FALSE(Load(*loaded, SaveVersion(version)));
        const std::string text = "Read failed for object of type: [gcGameSettings]. FileVersion: [" +
                                 std::to_string(version) + "/4]";
        EXPECT_TRUE(log.Contains(text)) << version;
        delete loaded;
    }
    gcGameSettings* loaded = NewSettings();
    // Three header values are one more than the record may hold. The read must both assert and
    // return false.
    EXPECT_ASSERTS(EXPECT_FALSE(Load(*loaded, SaveVersion(8, 3))),
                   "nHeaderValues <= gcProfileHeader::MAX_VALUES");
    delete loaded;
}

TEST_F(GameSettingsTest, RequestsAreCheckedWhenMade) {
    gcGameSettings& s = *Settings();
    cLogCapture log;
    // With two buffers the valid indices are 0 and 1, so 2 is the first bad one.
    s.SaveGameRestore(2);
    EXPECT_TRUE(log.Contains("SaveGameRestore: Invalid save buffer index [2]."));
    // Index 0 passes the range check but its buffer was never filled, so the second check stops
    // the request.
    s.SaveGameRestore(0);
    EXPECT_TRUE(
        log.Contains("SaveGameRestore: Could not restore save game, game state has not been stored."));
    // No map runs: a capture is not even latched.
    s.SaveGameCapture(0);
    EXPECT_EQ(s.GetRequests(), 0u);
    EXPECT_EQ(s.GetRequestedBuffer(), -1);
}

TEST_F(GameSettingsTest, SubscribersHearEveryItemOnce) {
    gcGameSettings& s = *Settings();
    tRecordingSubscriber slots, profiles;
    s.AddSubscriber(gcGameSettings::RING_SLOTS, &slots);
    // The slots are known from the start, so a new subscriber hears of each at once, as item
    // numbers counted from 1.
    EXPECT_EQ(slots.m_events, (std::vector<std::string>{"+1", "+2", "+3"}));
    s.AddSubscriber(gcGameSettings::RING_PROFILES, &profiles);
    // No stored profile has been listed yet, so there is nothing to tell.
    EXPECT_TRUE(profiles.m_events.empty());
    // A second link would break the ring: refused.
    EXPECT_ASSERTS(s.AddSubscriber(gcGameSettings::RING_PROFILES, &profiles),
                   "subscriber->pNext == NULL && subscriber->pPrev == NULL");
    EXPECT_TRUE(profiles.m_events.empty());

    Profile(0).Save(false, true, false);
    Profile(1).Save(false, true, false);
    // Listing reports differences. The first pass finds both profiles and announces them; the
    // second finds the same two and stays silent.
    s.ListStoredProfiles();
    EXPECT_EQ(profiles.m_events, (std::vector<std::string>{"+1", "+2"}));
    profiles.m_events.clear();
    s.ListStoredProfiles();
    EXPECT_TRUE(profiles.m_events.empty());
    // Deletion takes an index counted from 0, while events carry numbers counted from 1: index 1
    // is heard as "-2".
    s.DeleteProfile(1, true);
    s.ListStoredProfiles();
    EXPECT_EQ(profiles.m_events, (std::vector<std::string>{"-2"}));
    // Removing the last item is reported as a cleared list, not as "-1".
    s.DeleteProfile(0, true);
    s.ListStoredProfiles();
    EXPECT_EQ(profiles.m_events, (std::vector<std::string>{"-2", "clear"}));
    // Both subscribers are locals. They must leave their rings before the test returns, or the
    // settings would keep links to dead stack objects.
    s.RemoveSubscriber(gcGameSettings::RING_PROFILES, &profiles);
    s.RemoveSubscriber(gcGameSettings::RING_SLOTS, &slots);
    EXPECT_EQ(profiles.pNext, nullptr);
}

// -- Files ----------------------------------------------------------------------------------------

using SaveFilesTest = GameSettingsTest;

TEST_F(SaveFilesTest, SlotFilesLiveInTheProfileFolder) {
    gcGameSettings& s = *Settings();
    cLogCapture log;
    // Write an item for slot 0 by hand and load it: it is a valid buffer from then on.
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    EXPECT_TRUE(log.Contains("gcProfile: [Profile1] saved in = "));
    // Saving a profile creates a file for each slot, numbered from 1: slot 0 of "Profile1" is
    // "Profile11.sav".
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(ReadFile(ItemPath("Profile1", "Profile1" + std::to_string(slot + 1) + ".sav")).empty())
            << slot;
    // The slot comes first and the buffer second, in loading as in saving.
    s.SaveGameLoadFile(0, 1);
    EXPECT_TRUE(log.Contains("Save game [Profile1:0] loaded into buffer [1]."));
    ASSERT_TRUE(s.IsBufferValid(1));
    // One changed byte makes the buffer differ from the file, so an overwrite can be told from a
    // refusal.
    s.GetBuffer(1)[100] = 0x5A;

    const std::string slot0 = ItemPath("Profile1", "Profile11.sav");
    const std::vector<uint8_t> before = ReadFile(slot0);
    // The last argument permits overwriting. Without it an existing file is left alone and the
    // status is returned as well as stored.
    EXPECT_EQ(s.SaveGameSaveFile(0, 1, false), eMemCardPlatform::STATUS_EXISTS);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_EXISTS);
    EXPECT_EQ(ReadFile(slot0), before);
    EXPECT_EQ(s.SaveGameSaveFile(0, 1, true), 0);
    EXPECT_NE(ReadFile(slot0), before);

    // A failed write keeps the old item whole and the slot list as it was.
    s.SaveGameListGames();
    // Copied by value, because the pointer leads into the settings' own list, which a later save
    // could change.
    const gcSaveGameHeader listed = *s.GetSlot(0);
    const std::vector<uint8_t> saved = ReadFile(slot0);
    PlatFailNextWrite();
    // The buffer is changed again, so that even a partly written file would differ from the copy
    // taken above.
    s.GetBuffer(1)[100] = 0x11;
    s.SaveGameSaveFile(0, 1, true);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_CREATE_FAILED);
    EXPECT_EQ(ReadFile(slot0), saved);
    EXPECT_EQ(std::memcmp(s.GetSlot(0), &listed, sizeof(listed)), 0);
}

TEST_F(SaveFilesTest, BadArgumentsAreReported) {
    gcGameSettings& s = *Settings();
    cLogCapture log;
    s.SaveGameSaveFile(0, 2, true);
    // Buffer 0 exists but holds no state, which is a different error from the bad index one line
    // above.
    s.SaveGameSaveFile(0, 0, true);
    // Slot 3 is one past the last of three; the bad buffer index after it is negative, so both
    // ends of a range are covered.
    s.SaveGameLoadFile(3, 0);
    s.SaveGameLoadFile(0, -1);
    s.SaveGameDeleteFile(5, true);
    s.DeleteProfile(5, true);
    // None of the calls stops the test, so their messages are collected in one log and looked up
    // together.
    for (const char* text :
         {"SaveGameSaveFile: Invalid save buffer index [2].",
          "SaveGameSaveFile: Could not save game, no checkpoint has been made.",
          "SaveGameLoadFile: Cannot load save game [3]", "SaveGameLoadFile: Invalid save buffer index [-1].",
          "Cannot delete save game [5]", "Cannot delete saved profile [5]"})
        EXPECT_TRUE(log.Contains(text)) << text;
}

TEST_F(SaveFilesTest, DamagedItemsLeaveBuffersAndListsAlone) {
    gcGameSettings& s = *Settings();
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    // The files of a new profile load as valid states, which is the way to get a filled buffer
    // without a running map.
    s.SaveGameLoadFile(1, 0);
    ASSERT_TRUE(s.IsBufferValid(0));
    s.GetBuffer(0)[60] = 0x77;
    ASSERT_EQ(s.SaveGameSaveFile(0, 0, true), 0);
    const std::string slot0 = ItemPath("Profile1", "Profile11.sav");
    const std::vector<uint8_t> good = ReadFile(slot0);
    // The damage below touches byte 100 and cuts at 112, so the file must be longer than both.
    ASSERT_GT(good.size(), 200u);

    // The bytes are passed by value: each damage works on its own copy, and every case starts
    // again from the same good file.
    auto flipData = [](std::vector<uint8_t> b) {
        b[100] ^= 1;
        return b;
    };
    auto changeCrc = [](std::vector<uint8_t> b) {
        // As the cases name them, the words at 0, 4 and 8 are the build, the checksum and the
        // size. Flipping a single bit is sure to change the word, whatever it held.
        b[4] ^= 1;
        return b;
    };
    auto cutAt = [](size_t n) {
        // The inner function captures n by value, since it is called after cutAt has returned.
        return [n](std::vector<uint8_t> b) {
            b.resize(n);
            return b;
        };
    };
    auto otherBuild = [](std::vector<uint8_t> b) {
        b[0] ^= 2;
        return b;
    };
    auto otherSize = [](std::vector<uint8_t> b) {
        b[8] ^= 4;
        return b;
    };
    const struct {
        const char* what;
        std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
    } cases[] = {{"data byte", flipData},  {"crc", changeCrc},    {"cut 112", cutAt(112)},
                 {"cut header", cutAt(7)}, {"build", otherBuild}, {"size word", otherSize}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(slot0, c.damage(good));
        // Buffer 0 holds a state; buffer 1 never held one.
        const std::vector<uint8_t> held(s.GetBuffer(0), s.GetBuffer(0) + s.GetSaveBufferSize());
        cLogCapture log;
        // A load into a filled buffer must fail without touching it: the flag stays valid and
        // every byte equals the copy in held.
        s.SaveGameLoadFile(0, 0);
        EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_DAMAGED);
        EXPECT_TRUE(log.Contains("Save game [Profile1:0] not loaded: storage status [11]."));
        EXPECT_TRUE(s.IsBufferValid(0));
        EXPECT_EQ(std::memcmp(s.GetBuffer(0), held.data(), held.size()), 0);
        // The same file loaded into the unused buffer must not make it valid, and so a restore
        // from it is still refused.
        s.SaveGameLoadFile(0, 1);
        EXPECT_FALSE(s.IsBufferValid(1));
        s.SaveGameRestore(1);
        EXPECT_TRUE(
            log.Contains("SaveGameRestore: Could not restore save game, game state has not been stored."));
        s.SaveGameListGames();
        // A listing marks just the slot whose file is damaged; its neighbours keep 0.
        EXPECT_EQ(s.GetSlot(0)->m_nDamaged, 1);
        EXPECT_EQ(s.GetSlot(1)->m_nDamaged, 0);
        EXPECT_EQ(s.GetSlot(2)->m_nDamaged, 0);
        // The profile and the other slots still load.
        EXPECT_TRUE(Profile(0).Load(-1));
        // This load succeeds and replaces the contents of buffer 0, which is why held is taken
        // anew for each case.
        s.SaveGameLoadFile(2, 0);
        EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
    }
}

TEST_F(SaveFilesTest, ListingsMarkDamagedAndMissingSlots) {
    gcGameSettings& s = *Settings();
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    // "Profile12.sav" is the file of slot 1.
    std::remove(ItemPath("Profile1", "Profile12.sav").c_str());
    s.SaveGameListGames();
    EXPECT_EQ(s.GetSlot(0)->m_nDamaged, 0);
    EXPECT_EQ(s.GetSlot(1)->m_nDamaged, 1);  // missing slot of an existing profile
    EXPECT_EQ(s.GetNewestSlot() >= 0, true);
    // The slots of a profile that does not exist stay empty.
    s.SetCurrentProfile(1);
    s.SaveGameListGames();
    // An absent file counts as damage only where the profile exists; "Profile2" was not saved, so
    // its slots are plainly empty.
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(s.GetSlot(slot)->m_nDamaged, 0) << slot;
    EXPECT_EQ(s.GetNewestSlot(), -1);
    s.SetCurrentProfile(0);
    // WriteSaveFile makes only the missing slots; with reset it empties all of them.
    s.SaveGameLoadFile(0, 0);
    // The 9 marks slot 0. It survives WriteSaveFile without reset, because that file exists, and
    // turns to 0 after the call with reset.
    s.GetBuffer(0)[56] = 9;
    s.SaveGameSaveFile(0, 0, true);
    EXPECT_TRUE(s.WriteSaveFile(Profile(0), false));
    EXPECT_FALSE(ReadFile(ItemPath("Profile1", "Profile12.sav")).empty());
    s.SaveGameLoadFile(0, 1);
    EXPECT_EQ(s.GetBuffer(1)[56], 9);
    EXPECT_TRUE(s.WriteSaveFile(Profile(0), true));
    s.SaveGameLoadFile(0, 1);
    EXPECT_EQ(s.GetBuffer(1)[56], 0);
}

TEST_F(SaveFilesTest, StoredProfilesAreNamedByTheirFolders) {
    gcGameSettings& s = *Settings();
    gcProfile& p = Profile(0);
    // One profile object is renamed and saved again and again, which leaves one folder for each
    // name. The assertion ends only the lambda, not the test.
    auto save = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            p.SetName(name);
            ASSERT_EQ(p.Save(false, true, false), 0) << name;
        }
    };
    save({"Profile1", "Profile10", "Gamma", "LongerThanTen"});
    // A profile item of another build is listed, as damaged.
    std::vector<uint8_t> gamma = ReadFile(ItemPath("Gamma", "Gamma"));
    // Flipping a bit in the first word makes the item look like one from another build.
    gamma[0] ^= 2;
    WriteFile(ItemPath("Gamma", "Gamma"), gamma);
    s.ListStoredProfiles();
    ASSERT_EQ(s.GetNumStoredProfiles(), 3);  // a name longer than a header holds is not listed
    // Four profiles were saved; the 13 letters of this name do not fit a header, so three are
    // listed.
    EXPECT_EQ(s.FindStoredProfile("LongerThanTen"), -1);
    // The search ignores case, while the header keeps the spelling under which the profile was
    // saved.
    const int gammaIndex = s.FindStoredProfile("GAMMA");
    ASSERT_GE(gammaIndex, 0);
    EXPECT_EQ(s.GetStoredProfile(gammaIndex)->m_nDamaged, 1);
    EXPECT_STREQ(s.GetStoredProfile(gammaIndex)->m_szName, "Gamma");
    // Profile10 and Profile1 are two profiles: deleting one leaves the other.
    const int ten = s.FindStoredProfile("profile10");
    const int one = s.FindStoredProfile("PROFILE1");
    ASSERT_GE(ten, 0);
    ASSERT_GE(one, 0);
    // One name is the start of the other, so a search that compared only the shorter length would
    // return the same index for both.
    EXPECT_NE(ten, one);
    EXPECT_EQ(s.GetStoredProfile(one)->m_nDamaged, 0);
    {
        cLogCapture log;
        s.DeleteProfile(ten, true);
        EXPECT_TRUE(log.Contains("gcProfile: [Profile10] deleted."));
    }
    // An empty result stands for a file that is gone.
    EXPECT_TRUE(ReadFile(ItemPath("Profile10", "Profile10")).empty());
    EXPECT_FALSE(ReadFile(ItemPath("Profile1", "Profile1")).empty());

    // Six profiles that fit: the list holds five.
    save({"Delta", "Epsilon", "Zeta", "Alpha"});
    s.ListStoredProfiles();
    // Profile1, Gamma and the four new names make six, one more than the list takes.
    EXPECT_EQ(s.GetNumStoredProfiles(), 5);
    s.DeleteProfile(0, true);
    // Alpha is saved last, which makes it the newest.
    save({"Alpha"});
    s.ListStoredProfiles();
    ASSERT_EQ(s.GetNumStoredProfiles(), 5);
    ASSERT_GE(s.GetNewestStoredProfile(), 0);
    EXPECT_STREQ(s.GetStoredProfile(s.GetNewestStoredProfile())->m_szName, "Alpha");
}

TEST_F(SaveFilesTest, SpaceLockAndFormat) {
    gcGameSettings& s = *Settings();
    const int32_t whole = s.GetProfileStorageSize();
    EXPECT_EQ(whole, eMemCardPlatform::SaveSize(4096, 3, 0x1C000));
    // Without a stored profile the full size is needed: the item of the profile and its three
    // slots.
    EXPECT_EQ(s.GetSpaceNeeded(nullptr), whole);  // no stored profile yet
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    s.ListStoredProfiles();
    EXPECT_EQ(s.GetSpaceNeeded(nullptr), 0);  // an undamaged stored profile needs nothing more

    // The platform now reports a full disk. Loads still work, as they need no new space.
    PlatSetDiskFreeSpace(0);
    Profile(1).SetName("Other");
    s.SetCurrentProfile(1);
    s.SaveGameLoadFile(0, 0);  // nothing there for "Other"
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_NOT_FOUND);
    s.SetCurrentProfile(0);
    // Buffer 0 is filled from the first profile, because saving an empty buffer would be reported
    // as a lacking checkpoint and would not test the space.
    s.SaveGameLoadFile(0, 0);
    ASSERT_TRUE(s.IsBufferValid(0));
    s.SetCurrentProfile(1);
    // On a full disk the result is the positive number needed, and the reason is found in the
    // status. No file is left behind.
    const int32_t need = s.SaveGameSaveFile(0, 0, true);
    EXPECT_GT(need, 0);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_NO_SPACE);
    EXPECT_TRUE(ReadFile(ItemPath("Other", "Other1.sav")).empty());
    // The free-space setting belongs to the platform layer and not to the fixture, so it is set
    // back before the lock is written.
    PlatSetDiskFreeSpace(PLAT_DISK_FREE_SPACE_REAL);

    // CheckLock answers through the status: not found before the lock is written, OK after it, and
    // not found again once formatting has removed it.
    s.CheckLock();
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_NOT_FOUND);
    s.WriteLock();
    s.CheckLock();
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
    EXPECT_EQ(s.FormatStorage(), eMemCardPlatform::STATUS_OK);
    s.CheckLock();
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_NOT_FOUND);
}

}  // namespace
