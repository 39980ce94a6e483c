// The values over profiles and saves (the profile string, game settings, save queries), string
// comparison and indexing, table facts, loading and cinematic facts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cstrutil.h"
#include "common/logcapture.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/savesfixture.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcprofilestring.h"
#include "gcgamecore/gcvalue/gcstringtablevalue.h"
#include "gcgamecore/gcvalue/gcvalcinematicinfo.h"
#include "gcgamecore/gcvalue/gcvalgamesetting.h"
#include "gcgamecore/gcvalue/gcvalmaploading.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalsavegame.h"
#include "gcgamecore/gcvalue/gcvalstringcompare.h"
#include "gcgamecore/gcvalue/gcvalstringindex.h"
#include "gcgamecore/gcvalue/gcvaltableinfo.h"
#include "nwnetwork/nwconnection.h"

namespace {

// The tests compare and count this text in the captured log, so it has to match the reported
// message character for character.
const std::string INVALID_PROFILE = "Action/Evaluation: Selects invalid profile";

// A network game for the test's scope.
class NetGameScope {
public:
    // The role is static state of gcNetGame, not of a game object, so it holds for whatever runs
    // while this object lives.
    NetGameScope() {
        gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    }
    // Puts the role back off the network even when a failed ASSERT leaves the test early;
    // otherwise later tests in the same process would still run as a server.
    ~NetGameScope() { gcNetGame::SetRole(0, 0, nwConnectionHandle()); }
};

// Builds value nodes by hand, wires their operands and runs them against the two profiles of
// SavesTest. Each helper fills the public fields directly, so a test can also give an option,
// query or index that no valid data would hold.
class ProfileValuesTest : public SavesTest {
protected:
    template <class T>
    T* Make(cBase* owner = nullptr) {
        // The owner is null for the value under test, while an operand gets the value that refers
        // to it.
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    gcValNumber* Number(float value, cBase* owner) {
        auto* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    // A string value of the table "Texts" (its string 0, "Hello", or 1, "My Game").
    gcStringTableValue* TextValue(int i, cBase* owner) {
        auto* value = Make<gcStringTableValue>(owner);
        // m_title is string 1 of the table, so the offset is i - 1: 0 gives offset -1 and "Hello",
        // 1 gives offset 0 and m_title itself.
        gcStringRef ref = m_pTable->OffsetString(m_title.GetItemPair(), i - 1);
        value->m_String.m_Helper.m_String = ref;
        return value;
    }
    static std::u16string Text(const gcStringValue& value) {
        char16_t buffer[300];
        // The buffer starts full of marks, so a GetText that wrote nothing could not pass for one
        // that gave an empty text.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        value.GetText(buffer, 256);
        return buffer;
    }
    gcProfileString* ProfileString(uint32_t option, float index = -1.0f) {
        auto* value = Make<gcProfileString>();
        value->m_nOption = option;
        // A negative index leaves m_pProfile unset, and the value then works on the current
        // profile. A test that wants a real index of -1 has to set the operand itself.
        if (index >= 0.0f) value->m_pProfile.Set(Number(index, value));
        return value;
    }
    gcValGameSetting* Setting(uint32_t setting, float player = -1.0f) {
        auto* value = Make<gcValGameSetting>();
        value->m_nSetting = setting;
        // As with ProfileString, a negative player means no operand and not an operand of -1.
        if (player >= 0.0f) value->m_pPlayer.Set(Number(player, value));
        return value;
    }
    gcValSaveGame* SaveQuery(uint32_t query, float i = NAN, float j = NAN) {
        auto* value = Make<gcValSaveGame>();
        value->m_nQuery = query;
        // NaN stands for "no operand" here, which keeps every real number free for use as an
        // index. It has to be tested with isnan because NaN does not compare equal even to itself.
        if (!std::isnan(i)) value->m_pIndex.Set(Number(i, value));
        if (!std::isnan(j)) value->m_pSecondIndex.Set(Number(j, value));
        return value;
    }
    // Lists the stored profiles after saving the two profiles as "Alpha" and "Beta".
    void StoreProfiles() {
        Profile(0).SetName("Alpha");
        Profile(1).SetName("Beta");
        // An ASSERT that fails here returns from this helper only; the calling test still runs its
        // next line.
        ASSERT_EQ(Profile(0).Save(false, true, false), eMemCardPlatform::STATUS_OK);
        ASSERT_EQ(Profile(1).Save(false, true, false), eMemCardPlatform::STATUS_OK);
        // The listing comes after both saves, so that it holds both profiles. The stored-name
        // option and the profile queries take their index from this list and not from the loaded
        // profiles.
        Settings()->ListStoredProfiles();
        ASSERT_EQ(Settings()->GetNumStoredProfiles(), 2);
    }

    // Selectors resolve inside a running script.
    gcEventParams m_params;
    // The context is given pointers to m_params and m_frame, so both are members and outlive each
    // context that a test puts on its stack.
    gcScriptFrame m_frame;
};

TEST_F(ProfileValuesTest, ProfileNamesAreCutToEightWithAReport) {
    // The values below have no index, so making profile 1 current is what directs their writes to
    // it.
    Settings()->SetCurrentProfile(1);
    for (uint32_t option : {gcProfileString::OPTION_NAME, gcProfileString::OPTION_PENDING_NAME}) {
        gcProfileString* value = ProfileString(option);
        // A capture for each pass keeps the report of the first option from satisfying the check
        // of the second.
        cLogCapture log;
        value->SetText(u"Abcdefghij");
        EXPECT_TRUE(log.Contains("Profile names longer than [8] characters will be truncated!")) << option;
        EXPECT_EQ(Text(*value), u"Abcdefgh") << option;
    }
    EXPECT_STREQ(Profile(1).GetName(), "Abcdefgh");
    EXPECT_STREQ(Profile(1).GetPendingName(), "Abcdefgh");
    // A character above the 8-bit range does not end the name early.
    ProfileString(gcProfileString::OPTION_NAME)->SetText(u"A\u0100c");
    // U+0100 has a low byte of 0, which a plain cut to 8 bits would turn into a terminator,
    // leaving only "A". The name keeps its length of three, with '?' for the character that does
    // not fit.
    EXPECT_STREQ(Profile(1).GetName(), "A?c");
    cLogCapture log;
    ProfileString(gcProfileString::OPTION_NAME)->SetText(u"Shorty");
    // Six characters are within the limit of eight, so no report is due.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProfileValuesTest, ProfileSelectionFollowsTheIndexUnlessNetworked) {
    Profile(0).SetName("Zero");
    Profile(1).SetName("One");
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_NAME, 1.0f)), u"One");
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_NAME)), u"Zero");
    // With two profiles the valid indices are 0 and 1, and these two lie just outside at either
    // end.
    for (float index : {2.0f, -1.0f}) {
        auto* value = Make<gcProfileString>();
        value->m_pProfile.Set(Number(index, value));
        cLogCapture log;
        EXPECT_EQ(Text(*value), u"") << index;
        value->SetText(u"X");
        // The read and the write each report once, which makes two for an index.
        EXPECT_EQ(log.Count(INVALID_PROFILE), 2) << index;
    }
    // From here to the end of the test the index no longer counts: 1 reads profile 0, and so does
    // 7, which off the network would select nothing.
    NetGameScope net;
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_NAME, 1.0f)), u"Zero");
    auto* outside = ProfileString(gcProfileString::OPTION_NAME, 7.0f);
    EXPECT_EQ(Text(*outside), u"Zero");
}

TEST_F(ProfileValuesTest, StoredProfileNamesAreReadOnly) {
    StoreProfiles();
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_STORED_NAME, 1.0f)), u"Beta");
    cLogCapture log;
    ProfileString(gcProfileString::OPTION_STORED_NAME, 0.0f)->SetText(u"New");
    // Only two profiles are listed, so index 5 is past the end and reads as no text.
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_STORED_NAME, 5.0f)), u"");
    ProfileString(9)->SetText(u"New");
    EXPECT_EQ(Text(*ProfileString(9)), u"");
    // Four uses make the four reports: writing a stored name, reading past the list, and writing
    // and reading the unknown option 9.
    EXPECT_EQ(log.Count(INVALID_PROFILE), 4);
    // The stored entry is read straight from the settings, which shows that the refused write did
    // not reach the list.
    EXPECT_STREQ(Settings()->GetStoredProfile(0)->m_szName, "Alpha");
}

TEST_F(ProfileValuesTest, DisplayNamesAreSeparateAndCut) {
    const std::u16string text(200, u'd');
    ProfileString(gcProfileString::OPTION_DISPLAY_NAME1)->SetText(text.c_str());
    ProfileString(gcProfileString::OPTION_DISPLAY_NAME2)->SetText(u"second");
    // Of 200 characters 127 stay. Reading the profile directly shows that the setter made the cut;
    // Text passes room for 256 and would not have shortened it.
    EXPECT_EQ(std::u16string(Profile(0).GetDisplayName(0)), text.substr(0, 127));
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_DISPLAY_NAME1)), text.substr(0, 127));
    // The long first name did not spill into the second, although both belong to the same profile.
    EXPECT_EQ(Text(*ProfileString(gcProfileString::OPTION_DISPLAY_NAME2)), u"second");
}

TEST_F(ProfileValuesTest, StringSettingsGoThroughTheEntry) {
    // The entry is found through a selector, which needs a current script; the context provides
    // one until the end of the test.
    gcScriptContext context(&m_params, &m_frame, nullptr);
    gcProfileString* value = ProfileString(gcProfileString::OPTION_SETTING);
    value->m_Entry.m_Selection.m_Fixed = m_pTexts->GetEntry(0);
    EXPECT_EQ(Text(*value), u"Hello");
    value->SetText(u"Changed");
    EXPECT_EQ(Text(*value), u"Changed");
    char16_t direct[32];
    // Reading from the profile itself shows that SetText stored the new text there and did not
    // just keep it in the value node.
    Profile(0).GetStringValue(m_pTexts->GetEntry(0), direct, 32);
    EXPECT_EQ(std::u16string(direct), u"Changed");
    // An entry that does not resolve reads and stores nothing.
    gcProfileString* none = ProfileString(gcProfileString::OPTION_SETTING);
    // A default reference points at no entry, so the write has nowhere to go and the read gives no
    // text. The check on the first value afterwards shows that the lost write did not land in its
    // entry.
    none->m_Entry.m_Selection.m_Fixed = gcEnumerationEntryRef();
    none->SetText(u"Lost");
    EXPECT_EQ(Text(*none), u"");
    EXPECT_EQ(Text(*value), u"Changed");
}

TEST_F(ProfileValuesTest, VolumeSettingsClampWithoutFade) {
    // Pairs each setting with the audio group it must drive, so that two settings with swapped
    // groups would fail.
    struct Case {
        uint32_t setting;
        int group;
    };
    for (Case c :
         {Case{gcValGameSetting::SETTING_VOLUME_GROUP0, 0}, Case{gcValGameSetting::SETTING_VOLUME_GROUP3, 3},
          Case{gcValGameSetting::SETTING_VOLUME_GROUP1, 1},
          Case{gcValGameSetting::SETTING_VOLUME_GROUP2, 2}}) {
        gcValGameSetting* value = Setting(c.setting);
        // The same number goes to GetGroupVolume below; setting and check must name the same
        // fader.
        value->m_nFader = 1;
        value->SetValue(1.5f);
        // The volume is read right after the write with no time passing, so a fade would show as a
        // value other than the target. The range is 0 to 1: 1.5 becomes 1, -1 becomes 0 and 0.25
        // stays as it is.
        EXPECT_EQ(eAudio::GetGroupVolume(c.group, 1), 1.0f) << c.setting;
        EXPECT_EQ(value->Execute(), 1.0f);
        value->SetValue(-1.0f);
        EXPECT_EQ(eAudio::GetGroupVolume(c.group, 1), 0.0f) << c.setting;
        value->SetValue(0.25f);
        EXPECT_EQ(value->Execute(), 0.25f) << c.setting;
        // Group volumes belong to the audio system and not to the fixture, so each one is set back
        // to full for whatever runs next.
        value->SetValue(1.0f);
    }
}

TEST_F(ProfileValuesTest, ModifiedAndNewFollowTheSavedState) {
    // The save gives a known start: the profile is then neither modified nor new.
    ASSERT_EQ(Profile(0).Save(false, true, false), eMemCardPlatform::STATUS_OK);
    gcValGameSetting* modified = Setting(gcValGameSetting::SETTING_MODIFIED);
    gcValGameSetting* fresh = Setting(gcValGameSetting::SETTING_NEW);
    EXPECT_EQ(modified->Execute(), 0.0f);
    EXPECT_EQ(fresh->Execute(), 0.0f);
    // The written number does not matter, since even 0 marks the profile as modified. Only the
    // next save takes the mark away, and the mark does not make the profile new again.
    modified->SetValue(0.0f);
    EXPECT_EQ(modified->Execute(), 1.0f);
    EXPECT_EQ(fresh->Execute(), 0.0f);
    ASSERT_EQ(Profile(0).Save(false, true, false), eMemCardPlatform::STATUS_OK);
    EXPECT_EQ(modified->Execute(), 0.0f);
    // A profile never saved is new.
    EXPECT_EQ(Setting(gcValGameSetting::SETTING_NEW, 1.0f)->Execute(), 1.0f);
}

TEST_F(ProfileValuesTest, ReadOnlySettingsReportAndStay) {
    gcValGameSetting* fresh = Setting(gcValGameSetting::SETTING_NEW);
    gcValGameSetting* length = Setting(gcValGameSetting::SETTING_OPERATION_LENGTH);
    // The length is read beforehand because the test has no fixed number to expect; all that
    // counts is that writing 5 leaves it unchanged.
    const float before = length->Execute();
    cLogCapture log;
    fresh->SetValue(0.0f);
    length->SetValue(5.0f);
    EXPECT_TRUE(log.Contains("Cannot set a profile to new!"));
    EXPECT_TRUE(log.Contains("Cannot set a profile operation length!"));
    // The profile has not been saved in this test, so it reads as new, and the refused write of 0
    // leaves it so.
    EXPECT_EQ(fresh->Execute(), 1.0f);
    EXPECT_EQ(length->Execute(), before);
}

TEST_F(ProfileValuesTest, RumbleNeedsTheProfilesPad) {
    gcValGameSetting* rumble = Setting(gcValGameSetting::SETTING_RUMBLE, 1.0f);
    cLogCapture log;
    EXPECT_EQ(rumble->Execute(), 0.0f);
    rumble->SetValue(1.0f);
    // Profile 1 has no pad, so the read falls back to 0 and the write does nothing, with one
    // report each.
    EXPECT_EQ(log.Count("Player [1] has no assigned controller."), 2);

    // Gives player 0 the pad 2. The two numbers differ on purpose in the check: rumble is kept by
    // pad, so the setting has to go from profile to player to pad before it can be read or
    // changed.
    gcPlayer::AssignController(0, 2);
    gcValGameSetting* own = Setting(gcValGameSetting::SETTING_RUMBLE);
    own->SetValue(0.0f);
    EXPECT_FALSE(eInputJoystick::IsRumbleEnabled(2));
    EXPECT_EQ(own->Execute(), 0.0f);
    // Any number other than 0 switches rumble on, and it reads back as 1 and not as the 3 that was
    // written.
    own->SetValue(3.0f);
    EXPECT_TRUE(eInputJoystick::IsRumbleEnabled(2));
    EXPECT_EQ(own->Execute(), 1.0f);
    // The binding is kept statically by gcPlayer and would otherwise carry over into later tests.
    gcPlayer::Unbind(0);
}

TEST_F(ProfileValuesTest, GameSettingsSelectTheirProfile) {
    gcValGameSetting* outside = Setting(gcValGameSetting::SETTING_MODIFIED, 2.0f);
    cLogCapture log;
    EXPECT_EQ(outside->Execute(), 0.0f);
    outside->SetValue(1.0f);
    EXPECT_EQ(log.Count(INVALID_PROFILE), 2);
    NetGameScope net;
    log.Clear();
    // The same node with index 2 that was refused above now finds a profile and reports nothing.
    // The log was cleared first, so the two earlier reports do not count here.
    EXPECT_EQ(outside->Execute(), 1.0f);
    EXPECT_TRUE(log.Lines().empty());

    gcScriptContext context(&m_params, &m_frame, nullptr);
    gcValGameSetting* option = Setting(gcValGameSetting::SETTING_VALUE);
    option->m_Entry.m_Selection.m_Fixed = Option(1);
    EXPECT_EQ(option->Execute(), 0.5f);
    // Goes through the selected entry into profile 0, where the next line reads it. 0.5 and 0.125
    // are exact in binary, so comparing for equality is sound.
    option->SetValue(0.125f);
    EXPECT_EQ(Profile(0).GetFloatValue(Option(1)), 0.125f);
}

TEST_F(ProfileValuesTest, GameWideSettings) {
    // The time scale is shared by the whole program, so the old one is kept and written back once
    // the checks are done.
    const float scale = gcConfig::GetTimeScale();
    gcValGameSetting* time = Setting(gcValGameSetting::SETTING_TIME_SCALE);
    time->SetValue(0.5f);
    EXPECT_EQ(gcConfig::GetTimeScale(), 0.5f);
    EXPECT_EQ(time->Execute(), 0.5f);
    time->SetValue(scale);
    gcValGameSetting* movie = Setting(gcValGameSetting::SETTING_MOVIE_VOLUME);
    movie->SetValue(0.75f);
    EXPECT_EQ(movie->Execute(), 0.75f);
    // The number 11 matches no setting the value handles and reads 0.
    EXPECT_EQ(Setting(11)->Execute(), 0.0f);
}

TEST_F(ProfileValuesTest, SaveQueries) {
    // Nothing is stored yet, and -1 tells that apart from profile 0 being the newest.
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_NEWEST_PROFILE)->Execute(), -1.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_PROFILE_CAPACITY)->Execute(),
              float(gcGameSettings::MAX_STORED_PROFILES));
    StoreProfiles();
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_PROFILES)->Execute(), 2.0f);
    // The first operand picks the stored profile and the second one of its values. Value 2 reads
    // 0, value 1 matches the stored array, and profile 5 is past the list of two.
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_PROFILE_VALUE, 1.0f, 2.0f)->Execute(), 0.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_PROFILE_VALUE, 1.0f, 1.0f)->Execute(),
              Settings()->GetStoredProfile(1)->m_afValues[1]);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_PROFILE_VALUE, 5.0f, 0.0f)->Execute(), 0.0f);

    gcScriptContext context(&m_params, &m_frame, nullptr);
    gcValSaveGame* position = SaveQuery(gcValSaveGame::QUERY_NAMED_POSITION);
    position->m_pName.Set(TextValue(1, position));
    // The name asked for is "My Game", which no stored profile has until the save below, so the
    // position is -1.
    EXPECT_EQ(position->Execute(), -1.0f);
    Profile(0).SetName("My Game");
    ASSERT_EQ(Profile(0).Save(false, true, false), eMemCardPlatform::STATUS_OK);
    // The list is taken again after the save, since the query looks the name up among the listed
    // profiles.
    Settings()->ListStoredProfiles();
    const int listed = Settings()->FindStoredProfile("my game");
    // Without this guard a failed search would give -1 on both sides of the next comparison, and
    // the test would pass without having found anything.
    ASSERT_GE(listed, 0);
    EXPECT_EQ(position->Execute(), float(listed));
    gcValSaveGame* exists = SaveQuery(gcValSaveGame::QUERY_PROFILE_EXISTS);
    exists->m_pName.Set(TextValue(1, exists));
    EXPECT_EQ(exists->Execute(), 1.0f);
}

TEST_F(ProfileValuesTest, StorageQueriesAnswerBlocks) {
    const int32_t block = eMemCardPlatform::GetBlockSize();
    // The block size is the divisor below, so a size of 0 must end the test here.
    ASSERT_GT(block, 0);
    const int32_t bytes = Settings()->GetProfileStorageSize();
    // Rounds up to whole blocks. With a block of 100 bytes, 201 bytes give (201 + 99) / 100 = 3,
    // while exactly 200 give 299 / 100 = 2.
    const float blocks = float((bytes + block - 1) / block);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_STORAGE_SIZE)->Execute(), blocks);
    const int32_t needed = Settings()->GetSpaceNeeded(nullptr);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_SPACE_NEEDED)->Execute(), float((needed + block - 1) / block));
}

TEST_F(ProfileValuesTest, SaveFlagFollowsItsSetter) {
    gcValSaveGame* flag = SaveQuery(gcValSaveGame::QUERY_SAVE_FLAG);
    EXPECT_EQ(flag->Execute(), 1.0f);
    gcGameSettings::SetSaveGameFlag(false);
    EXPECT_EQ(flag->Execute(), 0.0f);
    // The flag is static in gcGameSettings, so the test has to leave it on, as it found it.
    gcGameSettings::SetSaveGameFlag(true);
    EXPECT_EQ(flag->Execute(), 1.0f);
}

TEST_F(ProfileValuesTest, SlotQueriesNeedTheIndexValue) {
    // A missing index and one beyond the slots both give -1 for the map, while the time query
    // answers 0 for the same bad slot. The fallback therefore depends on the query.
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_SLOT_MAP)->Execute(), -1.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_SLOT_MAP, 9.0f)->Execute(), -1.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_SLOT_TIME, 9.0f)->Execute(), 0.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_SLOT_DAMAGED, 0.0f)->Execute(), 0.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_SLOT_USED, 0.0f)->Execute(), 0.0f);
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_USED_SLOTS)->Execute(), 0.0f);
    // The expected number comes from the settings, as the test fixes no answer for the newest slot
    // when none is used.
    EXPECT_EQ(SaveQuery(gcValSaveGame::QUERY_NEWEST_SLOT)->Execute(), float(Settings()->GetNewestSlot()));
    EXPECT_EQ(SaveQuery(20)->Execute(), 0.0f);
}

TEST_F(ProfileValuesTest, StringCompare) {
    // With equality on, the result is 1 for equal and 0 for different; with it off, it is the
    // order, -1 or 1. So "abc" against "ABC" gives 1 when case is ignored and 0 when it is not. A
    // null first text leaves the first operand unset.
    struct Case {
        const char* a;
        const char* b;
        bool ignoreCase;
        bool equality;
        float expected;
    };
    const Case cases[] = {
        {"abc", "ABC", true, true, 1.0f}, {"abc", "abd", false, false, -1.0f},
        {"", "", true, true, 1.0f},       {"abc", "ABC", false, true, 0.0f},
        {nullptr, "", false, true, 1.0f}, {"abd", "abc", false, false, 1.0f},
    };
    for (const Case& c : cases) {
        // Each row gets a new node, so the row without a first operand cannot see one left from an
        // earlier row.
        auto* compare = Make<gcValStringCompare>();
        compare->m_bIgnoreCase = c.ignoreCase;
        compare->m_bTestEquality = c.equality;
        // The profile names serve as the two texts, which works because the test strings are
        // shorter than the eight characters a name may have.
        Profile(0).SetName(c.a ? c.a : "");
        Profile(1).SetName(c.b);
        if (c.a) compare->m_pFirst.Set(ProfileString(gcProfileString::OPTION_NAME, 0.0f));
        compare->m_pSecond.Set(ProfileString(gcProfileString::OPTION_NAME, 1.0f));
        EXPECT_EQ(compare->Execute(), c.expected) << (c.a ? c.a : "<none>") << " " << c.b;
    }
}

TEST_F(ProfileValuesTest, StringIndex) {
    auto* index = Make<gcValStringIndex>();
    index->m_String = m_title;
    EXPECT_EQ(index->Execute(), 1.0f);
    // The table is valid but the string pair is not, so this reaches the assertion and not the
    // report of a missing table tested further down.
    index->m_String = gcStringRef(m_pTable, gcStringTable::StringPair());
    cLogCapture log;
    EXPECT_EQ(index->Execute(), 0.0f);
    EXPECT_TRUE(log.Asserted("m_nValue != 0"));
    // A table that is gone.
    auto* gone = Make<gcStringTable>();
    gone->SetGUID(cGUID(0xD2, 1));
    // The table gets a GUID and is registered before the string is added, so that the reference
    // can find it by lookup for as long as it exists.
    cManager::Add(gone);
    auto* string = Make<gcString>(gone);
    string->SetText(u"Lost");
    gcStringRef ref;
    gone->AddString(string, ref);
    index->m_String = ref;
    EXPECT_EQ(index->Execute(), 0.0f);
    delete gone;
    log.Clear();
    // The string was number 0 in its table, so the result is 0 both before and after the delete.
    // Only the report, looked for in a cleared log, shows that the reference no longer resolves.
    EXPECT_EQ(index->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("ValStringIndex: Selects invalid string!"));
}

TEST_F(ProfileValuesTest, TableInfo) {
    gcScriptContext context(&m_params, &m_frame, nullptr);
    auto* table = Add<gcTableTemplate>(16, cGUID(0xD1, 1), "Info");
    table->SetNumRows(4);
    auto* info = Make<gcValTableInfo>();
    info->m_Table.m_Helper.m_hObject = table;
    info->m_nQuery = gcValTableInfo::QUERY_ROWS;
    EXPECT_EQ(info->Execute(), 4.0f);
    info->m_nQuery = gcValTableInfo::QUERY_RESULTS;
    EXPECT_EQ(info->Execute(), float(table->GetNumResults()));
    info->m_nQuery = gcValTableInfo::QUERY_RESULT_ROW;
    // Results count from 0, so the number of results is the first index past the end.
    info->m_pIndex.Set(Number(float(table->GetNumResults()), info));
    cLogCapture log;
    EXPECT_EQ(info->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("ValTableQueryResult: Selects invalid index!"));
    info->m_nQuery = 3;
    EXPECT_EQ(info->Execute(), 0.0f);
}

TEST_F(ProfileValuesTest, LoadingAndCinematicFacts) {
    auto* loading = Make<gcValMapLoading>();
    loading->m_nQuery = gcValMapLoading::QUERY_MAP_POSITION;
    EXPECT_EQ(loading->Execute(), -1.0f);
    loading->m_nQuery = gcValMapLoading::QUERY_NETWORKED;
    EXPECT_EQ(loading->Execute(), 0.0f);
    loading->m_nQuery = 7;
    EXPECT_EQ(loading->Execute(), 0.0f);

    auto* cinematic = Make<gcValCinematicInfo>();
    EXPECT_EQ(cinematic->Execute(), 0.0f);
    cinematic->m_nQuery = gcValCinematicInfo::QUERY_HAS_CINEMATIC;
    // The first two pairs make one index negative at a time, so that each operand's own check is
    // reached; the third uses a first index of 5.
    for (auto [i, j] : {std::pair{-1.0f, 0.0f}, std::pair{0.0f, -1.0f}, std::pair{5.0f, 0.0f}}) {
        cinematic->m_pFirst.Set(Number(i, cinematic));
        cinematic->m_pSecond.Set(Number(j, cinematic));
        EXPECT_EQ(cinematic->Execute(), 0.0f) << i << " " << j;
    }
}

// Without a game there is no map list and nothing networked.
TEST(MapLoadingValue, WithoutAGame) {
    // This is a plain TEST without the fixture, and it means something only if no earlier test
    // left a game behind.
    ASSERT_EQ(gcGame::Get(), nullptr);
    cStaticMemPool pool("LoadingValues", 0x1000, 0);
    auto* loading = static_cast<gcValMapLoading*>(cNewObject<gcValMapLoading>(&pool, nullptr));
    loading->m_nQuery = gcValMapLoading::QUERY_NETWORKED;
    EXPECT_EQ(loading->Execute(), 0.0f);
    loading->m_nQuery = gcValMapLoading::QUERY_MAP_POSITION;
    EXPECT_EQ(loading->Execute(), -1.0f);
    loading->m_nQuery = gcValMapLoading::QUERY_MAP_LOADED;
    EXPECT_EQ(loading->Execute(), 0.0f);
    // The node lives in the pool on this stack, so it has to go before the pool does.
    delete loading;
}

}  // namespace
