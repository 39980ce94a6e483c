/*
 * Gives each test game settings built in code, with real files beneath a scratch folder. SetUp
 * points the data root into that folder and prepares the storage platform, then BuildSettings
 * makes the enumerations, hangs the option, save and string sets on them, and initializes the
 * settings last, once the sets, header values and counts are in place. Tests then work through
 * Settings() and Profile(), and use ItemPath, ReadFile and WriteFile to look at or alter files on
 * disk.
 */
#pragma once
// Profile and save-game tests: a game whose settings list two option float sets, one option
// string set and one save-game float set, with 2 profile slots, 3 save slots and 2 buffers; the
// data root one level inside the scratch folder, so that the save root "<scratch>/save" stays in
// it; the performance counter frozen, so that storage waits cost nothing.

#include <cstring>
#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "eengine/esave/ememcardplatform.h"
#include "gamefixture.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "win32/winfile.h"
#include "win32/wintime.h"

class SavesTest : public GameTest {
protected:
    static constexpr int GROUP_STRINGTABLES = 12;

    void SetUp() override {
        GameTest::SetUp();
        m_dir.MakeDir("data");
        m_dir.MakeDir("save");
        cFileSystem::SetDataRoot((m_dir / "data").c_str());
        eMemCardPlatform::Init();
        eMemCardPlatform::ClearStatus();
        PlatFreezePerformanceCounter(TRUE);
        PlatSetDiskFreeSpace(PLAT_DISK_FREE_SPACE_REAL);
        BuildSettings();
    }
    // The disk-space setting and the frozen counter are process-wide, so they are put back here;
    // otherwise a later test in the same program would inherit them.
    void TearDown() override {
        PlatSetDiskFreeSpace(PLAT_DISK_FREE_SPACE_REAL);
        PlatFreezePerformanceCounter(FALSE);
        GameTest::TearDown();
        eMemCardPlatform::Init();
    }

    // The size comes from values alone and is not checked against names, so pass one value for
    // each entry: OptionsA has 3 entries and gets 0.25, 0.5 and 0.75.
    gcFloatSet* AddFloatSet(cBaseArray<gcFloatSet>& sets, gcEnumeration* names, std::vector<float> values) {
        auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&m_gamePool, Settings()));
        set->m_hNames = names;
        set->SetSize(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) set->m_Values[static_cast<int>(i)] = values[i];
        sets.Add(set);
        return set;
    }
    void BuildSettings() {
        Game();
        m_pOptionsA = AddEnumeration(cGUID(0xE, 1), 3, "OptionsA");
        m_pOptionsB = AddEnumeration(cGUID(0xE, 2), 2, "OptionsB");
        m_pTexts = AddEnumeration(cGUID(0xE, 3), 2, "Texts");
        m_pSaved = AddEnumeration(cGUID(0xE, 4), 2, "Saved");
        // BuildSettings gives this enumeration to no set, which leaves tests a name list the
        // settings do not cover.
        m_pUnlisted = AddEnumeration(cGUID(0xE, 5), 2, "Unlisted");
        gcGameSettings& s = *Settings();
        AddFloatSet(s.GetOptionFloatSets(), m_pOptionsA, {0.25f, 0.5f, 0.75f});
        AddFloatSet(s.GetOptionFloatSets(), m_pOptionsB, {1.0f, 2.0f});
        AddFloatSet(s.GetSaveFloatSets(), m_pSaved, {7.0f, 8.0f});
        m_pTable = Add<gcStringTable>(GROUP_STRINGTABLES, cGUID(0x5, 1), "Texts");
        gcStringRef refs[2];
        const char16_t* texts[2] = {u"Hello", u"My Game"};
        for (int i = 0; i < 2; ++i) {
            auto* string = static_cast<gcString*>(cNewObject<gcString>(&m_gamePool, m_pTable));
            string->SetText(texts[i]);
            m_pTable->AddString(string, refs[i]);
        }
        auto* strings = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&m_gamePool, &s));
        strings->m_hNames = m_pTexts;
        strings->SetSize(2);
        // Just the first of the two values is filled, with "Hello"; the second keeps its default
        // reference.
        strings->m_Values[0] = refs[0];
        s.GetOptionStringSets().Add(strings);
        m_title = refs[1];
        // Header value 0 refers to the first entry of OptionsA (0.25), header value 1 to the
        // second of OptionsB (2.0).
        s.GetHeaderValueRef(0) = m_pOptionsA->GetEntry(0);
        s.GetHeaderValueRef(1) = m_pOptionsB->GetEntry(1);
        s.SetCounts(2, 3, 2);
        s.Initialize(&m_gamePool, false);
    }

    gcGameSettings* Settings() { return gcGame::GetSettings(); }
    gcProfile& Profile(int i = 0) { return *Settings()->GetProfile(i); }
    gcEnumerationEntryRef Option(int i) { return m_pOptionsA->GetEntry(i); }

    std::string SaveRoot() const { return m_dir / "save"; }
    std::string ItemPath(const std::string& folder, const std::string& name) const {
        return SaveRoot() + "/" + folder + "/" + name + ".sav";
    }
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // An int, so that a 0xFF byte is not mistaken for EOF.
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        return bytes;
    }
    // Replaces the whole file; its folder must exist, since fopen does not create one. ASSERT_NE
    // returns from this helper alone, so the calling test goes on after a failure.
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    gcEnumeration* m_pOptionsA = nullptr;
    gcEnumeration* m_pOptionsB = nullptr;
    gcEnumeration* m_pTexts = nullptr;
    gcEnumeration* m_pSaved = nullptr;
    gcEnumeration* m_pUnlisted = nullptr;
    gcStringTable* m_pTable = nullptr;
    gcStringRef m_title;
};
