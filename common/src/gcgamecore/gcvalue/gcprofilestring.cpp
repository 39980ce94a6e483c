/*
 * Reads and writes the texts of a player profile: its name, a string setting, its pending name or
 * one of two display names. FindProfile picks the profile for both directions. Stored profiles go
 * a separate way, by index into the settings' stored list, and can only be read. A profile that
 * cannot be found is logged, and a read then gives an empty text.
 */
#include "gcgamecore/gcvalue/gcprofilestring.h"

#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcprofileheader.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcProfileString);

namespace {
namespace gcProfileFields {

const char* const INVALID_PROFILE = "Action/Evaluation: Selects invalid profile";

// A name of at most 8 characters, with the report when the text is longer.
void CutName(const char16_t* text, char (&name)[gcProfileString::NAME_LENGTH + 1]) {
    // The length is taken from the wide text, before narrowing into a buffer that holds
    // NAME_LENGTH characters and an end: eight characters pass in silence, nine are reported.
    if (cStrLengthW(text ? text : u"") > gcProfileString::NAME_LENGTH)
        cLogWarning("Profile names longer than [%i] characters will be truncated!",
                    gcProfileString::NAME_LENGTH);
    gcNarrowText(name, sizeof(name), text);
}

}  // namespace gcProfileFields
}  // namespace

gcProfile* gcProfileString::FindProfile() const {
    const gcGameSettings* settings = gcGame::GetSettings();
    if (!settings) return nullptr;
    // Without a profile value, or in a net game, the current profile is used; in a net game a
    // given index is not even evaluated.
    if (!m_pProfile.Get() || gcNetGame::IsNetGame()) return settings->GetCurrentProfile();
    return settings->GetProfile(gcValue::ToIndex(m_pProfile.GetFloat()));
}

void gcProfileString::GetText(char16_t* out, int size) const {
    if (!out || size < 1) return;
    // Cleared first, so that each early return below leaves an empty text and not the caller's old
    // one.
    out[0] = 0;
    if (m_nOption == OPTION_STORED_NAME) {
        const gcGameSettings* settings = gcGame::GetSettings();
        const gcProfileHeader* stored =
            settings ? settings->GetStoredProfile(gcValue::ToIndex(m_pProfile.GetFloat())) : nullptr;
        if (!stored) {
            cLogWarning("%s", gcProfileFields::INVALID_PROFILE);
            return;
        }
        char name[sizeof(stored->m_szName) + 1] = {};
        cStrCopyN(name, stored->m_szName, sizeof(name));
        gcWidenText(out, size, name);
        return;
    }
    // An option beyond OPTION_DISPLAY_NAME2 gets no profile, so it ends in the warning instead of
    // falling into the default case below.
    const gcProfile* profile = m_nOption <= OPTION_DISPLAY_NAME2 ? FindProfile() : nullptr;
    if (!profile) {
        cLogWarning("%s", gcProfileFields::INVALID_PROFILE);
        return;
    }
    switch (m_nOption) {
        case OPTION_NAME:
            gcWidenText(out, size, profile->GetName());
            break;
        case OPTION_SETTING: {
            gcEnumerationEntryRef entry;
            m_Entry.Resolve(entry);
            // An entry with a negative index is skipped without a warning, and the text stays
            // empty.
            if (entry.GetIndex() >= 0) profile->GetStringValue(entry, out, size);
            break;
        }
        case OPTION_PENDING_NAME:
            gcWidenText(out, size, profile->GetPendingName());
            break;
        default:
            cStrCopyNW(out, profile->GetDisplayName(m_nOption == OPTION_DISPLAY_NAME1 ? 0 : 1), size);
            break;
    }
}

void gcProfileString::SetText(const char16_t* text) {
    // A stored profile is listed, not selected: it takes no text.
    gcProfile* profile =
        m_nOption <= OPTION_DISPLAY_NAME2 && m_nOption != OPTION_STORED_NAME ? FindProfile() : nullptr;
    // The stored name option, an option out of range and a missing profile all end here with the
    // same warning.
    if (!profile) {
        cLogWarning("%s", gcProfileFields::INVALID_PROFILE);
        return;
    }
    // Filled only by the two name cases; the setting and the display names take the wide text
    // uncut.
    char name[NAME_LENGTH + 1];
    switch (m_nOption) {
        case OPTION_NAME:
            gcProfileFields::CutName(text, name);
            profile->SetName(name);
            break;
        case OPTION_SETTING: {
            gcEnumerationEntryRef entry;
            m_Entry.Resolve(entry);
            if (entry.GetIndex() >= 0) profile->SetStringValue(entry, text ? text : u"");
            break;
        }
        case OPTION_PENDING_NAME:
            gcProfileFields::CutName(text, name);
            profile->SetPendingName(name);
            break;
        default:
            profile->SetDisplayName(m_nOption == OPTION_DISPLAY_NAME1 ? 0 : 1, text);
            break;
    }
}

#if !defined(KG_FINAL)
void gcProfileString::Describe(cTextWriter& text) const {
    text.Append("Profile[");
    m_pProfile.Describe(text);
    text.Append("].???");
    if (m_nOption == OPTION_SETTING) {
        text.Append(".String[");
        m_Entry.Describe(text);
        text.Append("]");
    }
}
#endif
