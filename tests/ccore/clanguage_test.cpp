/*
 * Checks how the text and voice languages are chosen, listed in a menu and used to find voice
 * files. At start-up the command line option comes before the system language. A later SetLanguage
 * checks its choice against the languages enabled in the current cConfigBase and takes the voice
 * language from that record. Subscribers sit in one ring per language type, and those in the text
 * ring list the enabled languages. The chosen languages, the command line and the system language
 * are shared by the tests, so the fixture puts them back after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/clanguagesubscriber.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "win32/winnls.h"

namespace {

// A record with only the given languages enabled.
void EnableOnly(cConfigBase& config, std::initializer_list<int> languages) {
    // A new record has the whole table enabled, so the languages are switched off before the
    // wanted ones are switched on.
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) config.SetLanguageEnabled(i, false);
    for (int language : languages) config.SetLanguageEnabled(language, true);
}

class Language : public ::testing::Test {
protected:
    // These settings outlive a test. Without the reset, a test that expects English at its start
    // would depend on which test ran before it.
    void TearDown() override {
        PlatSetUserDefaultLangID(0);
        cCore::SetCommandLine("");
        cLanguage::Set(cLanguage::TYPE_TEXT, cLanguage::ENGLISH);
        cLanguage::Set(cLanguage::TYPE_VOICE, cLanguage::ENGLISH);
    }
};

TEST_F(Language, NamesCodesAndNativeNames) {
    // The native names are in a single-byte encoding. The French one is written as two literals
    // because a hex escape takes in as many hex digits as follow it: the "a" of "ais" would
    // otherwise become part of \xE7. The Spanish one needs no split, since "o" is not a hex digit.
    const struct {
        int language;
        const char* name;
        const char* code;
        const char* native;
    } cases[] = {
        {cLanguage::ENGLISH, "English", "eng", "English"},
        {cLanguage::SPANISH, "Spanish", "spa", "Espa\xF1ol"},
        {cLanguage::FRENCH, "French", "fre",
         "Fran\xE7"
         "ais"},
        {cLanguage::GERMAN, "German", "ger", "Deutsch"},
        {cLanguage::DUTCH, "Dutch", "dut", "Nederlands"},
        {cLanguage::ITALIAN, "Italian", "ita", "Italiano"},
        {cLanguage::DANISH, "Danish", "dan", "Dansk"},
        {cLanguage::SWEDISH, "Swedish", "swe", "Svenska"},
        {cLanguage::JAPANESE, "Japanese", "jap", "Japanese"},
        {cLanguage::CHINESE, "Chinese", "chi", "Chinese"},
        {cLanguage::KOREAN, "Korean", "kor", "Korean"},
        {11, "???", "???", "???"},
        {-1, "???", "???", "???"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(cLanguage::GetName(c.language), c.name);
        EXPECT_STREQ(cLanguage::GetCode(c.language), c.code);
        EXPECT_STREQ(cLanguage::GetNativeName(c.language), c.native);
    }
    // Index 4 is the fifth character in both names, and one byte holds it; in UTF-8 it would take
    // two.
    EXPECT_EQ(static_cast<unsigned char>(cLanguage::GetNativeName(cLanguage::SPANISH)[4]), 0xF1);
    EXPECT_EQ(static_cast<unsigned char>(cLanguage::GetNativeName(cLanguage::FRENCH)[4]), 0xE7);
    EXPECT_STREQ(cLanguage::GetTypeName(cLanguage::TYPE_TEXT), "Text");
    EXPECT_STREQ(cLanguage::GetTypeName(cLanguage::TYPE_VOICE), "Voice");
    EXPECT_STREQ(cLanguage::GetTypeName(2), "???");

    int found = -1;
    // The search ignores case but wants the full name; the code "ger" finds nothing.
    EXPECT_TRUE(cLanguage::FindByName("gErMaN", &found));
    EXPECT_EQ(found, cLanguage::GERMAN);
    found = -1;
    EXPECT_FALSE(cLanguage::FindByName("ger", &found));
    EXPECT_FALSE(cLanguage::FindByName(nullptr, &found));
    // A failed search leaves the caller's value untouched.
    EXPECT_EQ(found, -1);
}

TEST_F(Language, TheSystemLanguageChoosesTheDefault) {
    const struct {
        WORD primary;
        int language;
    } cases[] = {
        {LANG_CHINESE, cLanguage::CHINESE},   {LANG_DANISH, cLanguage::DANISH},
        {LANG_GERMAN, cLanguage::GERMAN},     {LANG_SPANISH, cLanguage::SPANISH},
        {LANG_FRENCH, cLanguage::FRENCH},     {LANG_ITALIAN, cLanguage::ITALIAN},
        {LANG_JAPANESE, cLanguage::JAPANESE}, {LANG_KOREAN, cLanguage::KOREAN},
        {LANG_SWEDISH, cLanguage::SWEDISH},   {LANG_DUTCH, cLanguage::ENGLISH},
        {LANG_ENGLISH, cLanguage::ENGLISH},   {0x16, cLanguage::ENGLISH},
    };
    for (const auto& c : cases) {
        // The primary language sits in the low 10 bits and the sublanguage above them: German
        // (0x07) with sublanguage 2 gives 0x0807. The choice must go by the primary part, whatever
        // the sublanguage is.
        PlatSetUserDefaultLangID(MAKELANGID(c.primary, 2));
        // Dutch is in the language table but is not chosen from the system setting; like an id
        // without an entry, it ends up as English.
        EXPECT_EQ(cLanguage::GetDefault(), c.language) << c.primary;
    }
}

TEST_F(Language, StartUpTakesTheOptionOverTheSystem) {
    // The record becomes the current one just by existing, and its defaults enable the languages
    // used below.
    cConfigBase config;
    // The option takes its value after a space or an equals sign and in either case. An unknown
    // name or a missing value falls back to the system language, so "klingon" on a French system
    // gives French.
    const struct {
        WORD system;
        const char* line;
        int text;
    } cases[] = {
        {LANG_DUTCH, "", cLanguage::ENGLISH},
        {LANG_DUTCH, "/language Dutch", cLanguage::DUTCH},
        {LANG_FRENCH, "/language=german", cLanguage::GERMAN},
        {LANG_FRENCH, "/language klingon", cLanguage::FRENCH},
        {LANG_FRENCH, "/language", cLanguage::FRENCH},
    };
    cLogCapture log;
    for (const auto& c : cases) {
        PlatSetUserDefaultLangID(MAKELANGID(c.system, SUBLANG_DEFAULT));
        cCore::SetCommandLine(c.line);
        EXPECT_TRUE(cLanguage::Init());
        EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), c.text) << c.line;
        EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_VOICE), c.text) << c.line;
    }
    EXPECT_TRUE(log.Contains("Language changed to: text [German] voice [German]", LOG_INFO));
    // The unknown name is dropped before the check for enabled languages, so it causes no message
    // of this kind.
    EXPECT_FALSE(log.Contains("not supported"));
    cLanguage::Shutdown();
}

TEST_F(Language, UnsupportedLanguagesSwitchToTheFirstEnabledOne) {
    cConfigBase config;
    EnableOnly(config, {cLanguage::ENGLISH, cLanguage::FRENCH});
    cLogCapture log;
    cLanguage::SetLanguage(cLanguage::GERMAN);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), cLanguage::ENGLISH);
#if defined(KG_DEBUG)
    EXPECT_TRUE(log.Contains("Language [German] not supported. Switching to [English]", LOG_WARNING));
#else
    EXPECT_FALSE(log.Contains("not supported"));
#endif
    EXPECT_TRUE(log.Contains("Language changed to: text [English] voice [English]", LOG_INFO));

    // The fallback follows the order of the table, not that of this list: French comes before
    // Korean and is chosen.
    EnableOnly(config, {cLanguage::KOREAN, cLanguage::FRENCH});
    cLanguage::SetLanguage(cLanguage::ENGLISH);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), cLanguage::FRENCH);

    // The voice language comes from the record.
    config.SetVoiceLanguage(cLanguage::KOREAN, cLanguage::JAPANESE);
    log.Clear();
    cLanguage::SetLanguage(cLanguage::KOREAN);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), cLanguage::KOREAN);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_VOICE), cLanguage::JAPANESE);
    EXPECT_TRUE(log.Contains("Language changed to: text [Korean] voice [Japanese]"));

    // Outside the table nothing happens.
    log.Clear();
    cLanguage::SetLanguage(11);
    cLanguage::SetLanguage(-1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), cLanguage::KOREAN);
}

TEST_F(Language, WithoutARecordNoLanguageIsEnabled) {
    // The records of other tests must be gone by now, or the results below would come from one of
    // them.
    ASSERT_EQ(cConfigBase::Get(), nullptr);
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) EXPECT_FALSE(cLanguage::IsEnabled(i));
    cLogCapture log;
    cLanguage::SetLanguage(cLanguage::GERMAN);
    // Without a record the language is taken as asked, although IsEnabled denies it. Falling back
    // would be pointless, as there is no enabled language to switch to. The voice stays English.
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), cLanguage::GERMAN);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_VOICE), cLanguage::ENGLISH);
    EXPECT_FALSE(log.Contains("not supported"));
    EXPECT_EQ(cLanguage::GetListIndex(1.0f), -1);
    EXPECT_EQ(cLanguage::GetListItem(0), 0.0f);
    cLanguageSubscriber s;
    s.Subscribe();
    EXPECT_EQ(s.GetNumItems(), 0);
    EXPECT_EQ(s.GetSelected(), -1);
    s.Unsubscribe();
}

TEST_F(Language, TypesOutsideTheRangeAssertAndAreIgnored) {
    cLogCapture log;
    // Swedish differs from the default, so a write that strayed from index 2 or -1 into the voice
    // entry would show up below.
    cLanguage::Set(cLanguage::TYPE_VOICE, cLanguage::SWEDISH);
    cLanguage::Set(2, cLanguage::GERMAN);
    cLanguage::Set(-1, cLanguage::GERMAN);
    EXPECT_EQ(cLanguage::Get(2), 0);
    EXPECT_EQ(cLanguage::Get(-7), 0);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_VOICE), cLanguage::SWEDISH);
    EXPECT_EQ(cLanguage::Get(cLanguage::TYPE_TEXT), cLanguage::ENGLISH);
#if !defined(KG_FINAL)
    // Two calls of Set and two of Get, one assertion each. Final builds have no assertions to
    // count, but the calls are ignored there too.
    EXPECT_EQ(log.Assertions().size(), 4u);
    EXPECT_TRUE(log.Asserted("( languageType >= 0 ) && ( languageType < MAX_LANGUAGETYPES )"));
#endif
}

TEST_F(Language, TheMenuListsTheEnabledLanguages) {
    cConfigBase config;
    EnableOnly(config, {cLanguage::ENGLISH, cLanguage::FRENCH});
    cLanguageSubscriber s;
    s.Subscribe();
    EXPECT_TRUE(s.IsSubscribed());
    EXPECT_EQ(s.GetNumItems(), 2);
    EXPECT_EQ(s.GetSelected(), 0);
    EXPECT_EQ(s.GetFirstVisible(), 0);
    EXPECT_EQ(s.GetListIndex(1.0f), 0);
    // A list item is the language number plus one, as a float: English (0) is 1 and French (2) is
    // 3. That leaves 0 free to mean no item, which is what GetItem gives outside the list.
    EXPECT_EQ(s.GetListIndex(3.0f), 1);
    EXPECT_EQ(s.GetItem(0), 1.0f);
    EXPECT_EQ(s.GetItem(1), 3.0f);
    EXPECT_EQ(s.GetItem(2), 0.0f);
    EXPECT_EQ(s.GetItem(-1), 0.0f);
    // 2 is Spanish, which is not enabled, and the other values lie outside the table. Converting
    // NaN, infinity or 1e30 to an int is undefined in C++, so the range has to be checked on the
    // float first.
    for (float item : {2.0f, 0.0f, 12.0f, -3.0f, 1e30f, NAN, INFINITY})
        EXPECT_EQ(s.GetListIndex(item), -1) << item;
    EXPECT_EQ(s.GetListIndex(3.9f), 1);  // truncated

    // A second subscriber joins the ring after the first; sources' notifications reach both.
    cLanguageSubscriber t;
    t.Subscribe();
    EXPECT_EQ(s.pNext, &t);
    EXPECT_EQ(t.pNext, &s);
    // The notice starts at the given subscriber and goes round the ring, so t is cleared as well.
    cListSubscriber::NotifyListCleared(&s);
    EXPECT_EQ(s.GetNumItems(), 0);
    EXPECT_EQ(t.GetNumItems(), 0);

    // The head leaves: the other one heads the ring alone.
    s.Unsubscribe();
    EXPECT_FALSE(s.IsSubscribed());
    // A null link is what marks a subscriber as not subscribed; one that is alone in its ring
    // points to itself.
    EXPECT_EQ(s.pNext, nullptr);
    EXPECT_EQ(t.pNext, &t);
    s.Unsubscribe();  // not linked: ignored
    t.Unsubscribe();
    EXPECT_EQ(t.pNext, nullptr);
}

TEST_F(Language, RingsAreKeptPerType) {
    cConfigBase config;
    cLogCapture log;
    cLanguageSubscriber voice, text;
    cLanguage::Subscribe(cLanguage::TYPE_VOICE, &voice);
    EXPECT_EQ(voice.GetNumItems(), 0);  // only the text ring lists languages
    EXPECT_EQ(voice.pNext, &voice);
    // Linking a subscriber twice would break the ring, so the second call asserts and changes
    // nothing.
    cLanguage::Subscribe(cLanguage::TYPE_VOICE, &voice);
    EXPECT_TRUE(log.Asserted("pSubscriber->pNext == NULL && pSubscriber->pPrev == NULL"));
    EXPECT_EQ(voice.pNext, &voice);
    // No ring exists for type 2, so the subscriber stays unlinked and can still join the text ring
    // below.
    cLanguage::Subscribe(2, &text);
    EXPECT_EQ(text.pNext, nullptr);
    text.Subscribe();
    EXPECT_EQ(text.GetNumItems(), cLanguage::MAX_LANGUAGES);

    // Leaving a ring it is not in changes neither ring.
    cLanguage::Unsubscribe(cLanguage::TYPE_TEXT, &voice);
    EXPECT_EQ(voice.pNext, &voice);
    cLanguage::Unsubscribe(cLanguage::TYPE_VOICE, &text);
    EXPECT_EQ(text.pNext, &text);
    cLanguage::Unsubscribe(cLanguage::TYPE_VOICE, nullptr);
    cLanguage::Unsubscribe(cLanguage::TYPE_VOICE, &voice);
    EXPECT_EQ(voice.pNext, nullptr);
    // text leaves its ring when it is destroyed.
}

// Voice files are looked for in the voice language's folders, then the text language's, then the
// directory itself.
TEST_F(Language, VoicePathsPreferTheVoiceLanguagesFolders) {
    cScratchDir dir;
    // The data root is shared state that the fixture does not restore, so it is copied here and
    // set back at the end of the test.
    std::string saved = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot(dir.Path().c_str());
    dir.MakeDir("vo");
    for (const char* folder : {"French", "fre", "German", "ger"}) dir.MakeDir(std::string("vo/") + folder);
    cLanguage::Set(cLanguage::TYPE_TEXT, cLanguage::GERMAN);
    cLanguage::Set(cLanguage::TYPE_VOICE, cLanguage::FRENCH);
    const std::string root = dir.Path() + "/vo/";
    // Each case drops the first file of the one before it, so the next place in the search order
    // has to win, down to the last case, where no file is left.
    const struct {
        std::vector<const char*> files;  // under vo/
        bool found;
        std::string path;
    } cases[] = {
        {{"French/a.wav", "fre/a.wav", "German/a.wav", "ger/a.wav", "a.wav"}, true, root + "French/a.wav"},
        {{"fre/a.wav", "German/a.wav", "ger/a.wav", "a.wav"}, true, root + "fre/a.wav"},
        {{"German/a.wav", "ger/a.wav", "a.wav"}, true, root + "German/a.wav"},
        {{"ger/a.wav", "a.wav"}, true, root + "ger/a.wav"},
        {{"a.wav"}, true, root + "a.wav"},
        {{}, false, root + "a.wav"},
    };
    for (const auto& c : cases) {
        // Files of the case before must go first, or French/a.wav from the first case would win in
        // the later ones as well.
        for (const char* f : {"French/a.wav", "fre/a.wav", "German/a.wav", "ger/a.wav", "a.wav"})
            std::remove((root + f).c_str());
        for (const char* f : c.files) dir.Write(std::string("vo/") + f, {1});
        cFixedString path;
        EXPECT_EQ(cLanguage::GetVoicePath("vo", "a.wav", &path), c.found) << c.path;
        // The path is filled in even when nothing was found; it then names the file in the
        // directory itself.
        EXPECT_EQ(path.c_str(), c.path);
    }
    EXPECT_FALSE(cLanguage::GetVoicePath("vo", "a.wav", nullptr));
    cFileSystem::SetDataRoot(saved.c_str());
}

}  // namespace
