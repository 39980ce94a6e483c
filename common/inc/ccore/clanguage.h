#pragma once
// The language service: the eleven languages the program can run in, and the current language of
// each type, text and voice, chosen at start-up from the user's interface language or the command
// line option "language" and limited to what the "Core Config" record enables. Localized content
// lies in the three-letter code folder of the text language. The service feeds list subscribers
// with the enabled languages (item = language index + 1) for the interface's language menu.
//
// The current languages are plain integers that any thread may read; they change only at start-up
// and when the player picks a language, on the main thread.

#include <atomic>

class cFixedString;
class cListSubscriber;

class cLanguage {
public:
    enum : int {
        ENGLISH,
        SPANISH,
        FRENCH,
        GERMAN,
        DUTCH,
        ITALIAN,
        DANISH,
        SWEDISH,
        JAPANESE,
        CHINESE,
        KOREAN,
        MAX_LANGUAGES
    };
    enum : int { TYPE_TEXT, TYPE_VOICE, MAX_LANGUAGETYPES };

    // Start-up: the default language, or the one the option "language" names (English names, any
    // case; an unknown name keeps the default), then SetLanguage. False only when the platform's
    // part fails.
    static bool Init();
    // The platform's part of the shutdown.
    static void Shutdown();

    // Makes the language current for text, and the voice language the record gives with it for
    // voice; logs "Language changed to: text [%s] voice [%s]". A language that is not enabled is
    // replaced by the first enabled one (warning "Language [%s] not supported. Switching to [%s]"
    // in the Debug configuration); with none enabled the language stays. An index outside
    // 0..MAX_LANGUAGES - 1 is ignored.
    static void SetLanguage(int language);

    // The current language of the type; 0 for a type outside 0..MAX_LANGUAGETYPES - 1 (asserting).
    static int Get(int languageType);
    // Sets the current language of the type; a type outside the range asserts and is ignored.
    static void Set(int languageType, int language);

    // English name, three-letter folder code and native name (Windows-1252) of the language;
    // "???" outside 0..MAX_LANGUAGES - 1.
    static const char* GetName(int language);
    static const char* GetCode(int language);
    static const char* GetNativeName(int language);
    // "Text", "Voice" or "???".
    static const char* GetTypeName(int languageType);
    // The first language whose English name equals the text, case-insensitively.
    static bool FindByName(const char* text, int* language);
    // True when a "Core Config" record lives and enables the language.
    static bool IsEnabled(int language);

    // The first existing loose file (the pack file is not searched) of, under the data root and
    // the directory: the voice language's English-named folder, its code folder, the text
    // language's English-named folder, its code folder, and the directory itself. False when none
    // exists, with out holding the last of them.
    static bool GetVoicePath(const char* directory, const char* file, cFixedString* out);

    // Links the subscriber into the type's ring; for the text type it is then told of every enabled
    // language, in index order. A subscriber already in a ring asserts and is left as it is.
    static void Subscribe(int languageType, cListSubscriber* subscriber);
    // Unlinks the subscriber from the type's ring; null or one not in that ring is ignored.
    static void Unsubscribe(int languageType, cListSubscriber* subscriber);
    // The row of the item (language index + 1) among the enabled languages; -1 when it is not one.
    static int GetListIndex(float item);
    // The item of the row-th enabled language; 0.0 past the last.
    static float GetListItem(int row);

    // The platform's part of Init; true here.
    static bool PlatformInit();
    // The platform's part of Shutdown; nothing here.
    static void PlatformShutdown();
    // Told after every SetLanguage; nothing here.
    static void OnLanguageChanged();
    // The language of the user's interface language; English for any other, Dutch included.
    static int GetDefault();

private:
    static bool IsLanguage(int language) { return language >= 0 && language < MAX_LANGUAGES; }
    static bool IsType(int languageType) { return languageType >= 0 && languageType < MAX_LANGUAGETYPES; }
    static bool IsInRing(int languageType, const cListSubscriber* subscriber);

    // Read by any thread that builds content paths; written on the main thread.
    static std::atomic<int> s_nLanguage[MAX_LANGUAGETYPES];
    static cListSubscriber* s_pSubscribers[MAX_LANGUAGETYPES];
};
