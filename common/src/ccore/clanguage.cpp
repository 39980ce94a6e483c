/*
 * Holds the current text and voice language, and serves the list of enabled languages to
 * subscribers. Init picks the system language or the one named by the "language" option and passes
 * it to SetLanguage, which replaces a disabled choice and derives the voice language from the
 * configuration. Names, codes and voice folders come from one table indexed by language. Lists use
 * float items equal to the language index plus 1, which leaves 0 free for "no item", and rows that
 * count enabled languages alone.
 */
#include "ccore/clanguage.h"

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "win32/winnls.h"

namespace {

struct cLanguageNames {
    const char* sName;
    const char* sCode;
    const char* sNative;  // Windows-1252
};

// The row number is the language value, so the rows must keep the order of the language constants.
// The French name is split because "a" is a hex digit and would otherwise be read as part of the
// \xE7 escape.
const cLanguageNames LANGUAGE_NAMES[cLanguage::MAX_LANGUAGES] = {
    {"English", "eng", "English"},
    {"Spanish", "spa", "Espa\xF1ol"},
    {"French", "fre",
     "Fran\xE7"
     "ais"},
    {"German", "ger", "Deutsch"},
    {"Dutch", "dut", "Nederlands"},
    {"Italian", "ita", "Italiano"},
    {"Danish", "dan", "Dansk"},
    {"Swedish", "swe", "Svenska"},
    {"Japanese", "jap", "Japanese"},
    {"Chinese", "chi", "Chinese"},
    {"Korean", "kor", "Korean"},
};

const char* const UNKNOWN = "???";

}  // namespace

// Indexed by language type; atomic, so that threads may read a language while another one changes
// it.
std::atomic<int> cLanguage::s_nLanguage[MAX_LANGUAGETYPES] = {ENGLISH, ENGLISH};
cListSubscriber* cLanguage::s_pSubscribers[MAX_LANGUAGETYPES] = {nullptr, nullptr};

bool cLanguage::Init() {
    if (!PlatformInit()) return false;
    int language = GetDefault();
    cFixedString option;
    int named = 0;
    // An unknown name in the option leaves the system language in place.
    if (cCore::GetOption("language", &option) && FindByName(option.c_str(), &named)) language = named;
    SetLanguage(language);
    return true;
}

void cLanguage::Shutdown() { PlatformShutdown(); }

void cLanguage::SetLanguage(int language) {
    if (!IsLanguage(language)) return;
    int chosen = language;
    if (!IsEnabled(language)) {
        // The first enabled language in table order wins: with 1 and 5 enabled, a request for 4
        // gives 1. With none enabled, or no configuration, the requested language stays.
        for (int i = 0; i < MAX_LANGUAGES; ++i) {
            if (IsEnabled(i)) {
                chosen = i;
                break;
            }
        }
#if defined(KG_DEBUG)
        if (chosen != language)
            cLogWarning("Language [%s] not supported. Switching to [%s]", GetName(language), GetName(chosen));
#endif
    }
    const cConfigBase* config = cConfigBase::Get();
    int voice = config ? config->GetVoiceLanguage(chosen) : ENGLISH;
    s_nLanguage[TYPE_TEXT].store(chosen, std::memory_order_relaxed);
    s_nLanguage[TYPE_VOICE].store(voice, std::memory_order_relaxed);
    cLogInfo("Language changed to: text [%s] voice [%s]", GetName(chosen), GetName(voice));
    // Called after both stores, so that the hook sees the new text and voice languages.
    OnLanguageChanged();
}

int cLanguage::Get(int languageType) {
    // clang-format off
    cASSERT( ( languageType >= 0 ) && ( languageType < MAX_LANGUAGETYPES ) );
    // clang-format on
    return IsType(languageType) ? s_nLanguage[languageType].load(std::memory_order_relaxed) : 0;
}

// Changes one type alone: unlike SetLanguage it does not look at which languages are enabled,
// derive the voice or call OnLanguageChanged.
void cLanguage::Set(int languageType, int language) {
    // clang-format off
    cASSERT( ( languageType >= 0 ) && ( languageType < MAX_LANGUAGETYPES ) );
    // clang-format on
    if (IsType(languageType)) s_nLanguage[languageType].store(language, std::memory_order_relaxed);
}

const char* cLanguage::GetName(int language) {
    return IsLanguage(language) ? LANGUAGE_NAMES[language].sName : UNKNOWN;
}

const char* cLanguage::GetCode(int language) {
    return IsLanguage(language) ? LANGUAGE_NAMES[language].sCode : UNKNOWN;
}

const char* cLanguage::GetNativeName(int language) {
    return IsLanguage(language) ? LANGUAGE_NAMES[language].sNative : UNKNOWN;
}

const char* cLanguage::GetTypeName(int languageType) {
    switch (languageType) {
        case TYPE_TEXT:
            return "Text";
        case TYPE_VOICE:
            return "Voice";
        default:
            return UNKNOWN;
    }
}

bool cLanguage::FindByName(const char* text, int* language) {
    for (int i = 0; i < MAX_LANGUAGES; ++i) {
        if (cStrCompare(LANGUAGE_NAMES[i].sName, text, true) == 0) {
            if (language) *language = i;
            return true;
        }
    }
    return false;
}

// Without a configuration no language counts as enabled, so the lists below are empty.
bool cLanguage::IsEnabled(int language) {
    const cConfigBase* config = cConfigBase::Get();
    return config && config->IsLanguageEnabled(language);
}

bool cLanguage::GetVoicePath(const char* directory, const char* file, cFixedString* out) {
    if (!out) return false;
    const char* root = cFileSystem::GetDataRoot();
    const char* dir = directory ? directory : "";
    const char* name = file ? file : "";
    int voice = Get(TYPE_VOICE);
    int text = Get(TYPE_TEXT);
    // The order is the preference: voice before text, full name before code. With voice German and
    // text English, the folders tried are German, ger, English and eng, and then the directory
    // itself.
    const char* folders[] = {GetName(voice), GetCode(voice), GetName(text), GetCode(text)};
    for (const char* folder : folders) {
        out->Format("%s/%s/%s/%s", root, dir, folder, name);
        if (cCore::FileExists(out->c_str())) return true;
    }
    // On failure out still holds this last path.
    out->Format("%s/%s/%s", root, dir, name);
    return cCore::FileExists(out->c_str());
}

bool cLanguage::IsInRing(int languageType, const cListSubscriber* subscriber) {
    return cListSubscriber::IsInRing(s_pSubscribers[languageType], subscriber);
}

void cLanguage::Subscribe(int languageType, cListSubscriber* pSubscriber) {
    if (!pSubscriber || !IsType(languageType)) return;
    cASSERT(pSubscriber->pNext == NULL && pSubscriber->pPrev == NULL);
    // A linked subscriber has both links set, even when alone in its ring; linking it again would
    // break the ring.
    if (pSubscriber->pNext || pSubscriber->pPrev) return;
    cListSubscriber::LinkToRing(s_pSubscribers[languageType], pSubscriber);
    // The text list is replayed to the new subscriber, which would otherwise start with no items;
    // voice subscribers are linked without a replay.
    if (languageType != TYPE_TEXT) return;
    for (int i = 0; i < MAX_LANGUAGES; ++i)
        if (IsEnabled(i)) pSubscriber->OnItemAdded(static_cast<float>(i + 1));
}

void cLanguage::Unsubscribe(int languageType, cListSubscriber* subscriber) {
    // A null pNext means not linked, so a repeated call, such as one from a destructor after
    // Unsubscribe, does nothing.
    if (!subscriber || !IsType(languageType) || !subscriber->pNext) return;
    cListSubscriber::UnlinkFromRing(s_pSubscribers[languageType], subscriber);
}

int cLanguage::GetListIndex(float item) {
    // Items come from scripts too: test the range before converting.
    if (!(item >= 1.0f && item < static_cast<float>(MAX_LANGUAGES + 1))) return -1;
    // The range test, written as a negation, has also turned away NaN. The conversion drops a
    // fraction, so 2.7 gives language 1.
    int language = static_cast<int>(item) - 1;
    if (!IsEnabled(language)) return -1;
    int row = 0;
    // The row is the number of enabled languages before this one: with 0, 2 and 5 enabled, item 6
    // is language 5 in row 2, and GetListItem(2) gives 6 back.
    for (int i = 0; i < language; ++i) row += IsEnabled(i) ? 1 : 0;
    return row;
}

float cLanguage::GetListItem(int row) {
    for (int i = 0; i < MAX_LANGUAGES; ++i) {
        if (!IsEnabled(i)) continue;
        // row counts down over enabled languages and hits 0 at the wanted one; a negative row or
        // one past the end falls through to 0.
        if (row-- == 0) return static_cast<float>(i + 1);
    }
    return 0.0f;
}

bool cLanguage::PlatformInit() { return true; }

void cLanguage::PlatformShutdown() {}

void cLanguage::OnLanguageChanged() {}

int cLanguage::GetDefault() {
    // PRIMARYLANGID drops the regional part, so German for Austria or Switzerland gives GERMAN
    // too. The result may be a disabled language, which SetLanguage then replaces.
    switch (PRIMARYLANGID(GetUserDefaultLangID())) {
        case LANG_CHINESE:
            return CHINESE;
        case LANG_DANISH:
            return DANISH;
        case LANG_GERMAN:
            return GERMAN;
        case LANG_SPANISH:
            return SPANISH;
        case LANG_FRENCH:
            return FRENCH;
        case LANG_ITALIAN:
            return ITALIAN;
        case LANG_JAPANESE:
            return JAPANESE;
        case LANG_KOREAN:
            return KOREAN;
        case LANG_SWEDISH:
            return SWEDISH;
        default:
            return ENGLISH;  // Dutch systems too: the system language never chooses Dutch
    }
}
