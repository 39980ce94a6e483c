/*
 * Works out the user's default language as a LANGID. A non-zero override wins; otherwise the
 * environment's locale variables are read again at each call and the language found is paired with
 * the default sublanguage.
 */
#include "win32/winnls.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<LANGID> s_nOverride{0};

struct LocaleLanguage {
    const char* code;
    WORD primary;
};

// The languages the program tells apart, by their two-letter locale codes.
const LocaleLanguage LOCALE_LANGUAGES[] = {
    {"zh", LANG_CHINESE}, {"da", LANG_DANISH}, {"de", LANG_GERMAN},  {"en", LANG_ENGLISH},
    {"es", LANG_SPANISH}, {"fr", LANG_FRENCH}, {"it", LANG_ITALIAN}, {"ja", LANG_JAPANESE},
    {"ko", LANG_KOREAN},  {"nl", LANG_DUTCH},  {"sv", LANG_SWEDISH},
};

const char* LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

WORD PrimaryFromLocale(const char* locale) {
    // "de_DE.UTF-8" is cut at '_' to length 2 and matches "de"; "C", or any code not of two
    // letters, falls through to English.
    size_t length = std::strcspn(locale, "_.@");
    for (const LocaleLanguage& l : LOCALE_LANGUAGES)
        if (length == 2 && std::strncmp(locale, l.code, 2) == 0) return l.primary;
    return LANG_ENGLISH;
}

}  // namespace

LANGID GetUserDefaultLangID() {
    if (LANGID id = s_nOverride.load()) return id;
    return MAKELANGID(PrimaryFromLocale(LocaleName()), SUBLANG_DEFAULT);
}

void PlatSetUserDefaultLangID(LANGID id) { s_nOverride.store(id); }
