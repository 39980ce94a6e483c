/*
 * Lets scripts read and write settings that belong to a player's profile, along with audio,
 * rumble, time scale and movie volume, as plain floats. Execute and SetValue both pick the profile
 * first, then look the setting code up in one table and call that row's reader or writer with the
 * value and profile bundled together. Without a profile nothing is read or written, even for
 * settings such as the time scale that do not use one. An unlisted code reads as 0 and ignores
 * writes.
 */
#include "gcgamecore/gcvalue/gcvalgamesetting.h"

#include <algorithm>

#include "ccore/clog.h"
#include "ccore/ctime.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/emovie/emovie.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValGameSetting);

namespace {
namespace gcGameSettingCodes {

struct Setting {
    const gcValGameSetting& value;
    gcProfile& profile;
};

// Resolves the entry afresh on each call into a local reference, which then serves as the key for
// the profile's float store.
gcEnumerationEntryRef EntryOf(const Setting& s) {
    gcEnumerationEntryRef entry;
    s.value.m_Entry.Resolve(entry);
    return entry;
}
float ReadValue(const Setting& s) { return s.profile.GetFloatValue(EntryOf(s)); }
void SetValueOf(const Setting& s, float x) { s.profile.SetFloatValue(EntryOf(s), x); }

// The group is a template argument so that each volume row in the table can hold a plain function
// pointer of the common signature; the fader still comes from the value at run time.
template <int GROUP>
float ReadVolume(const Setting& s) {
    return eAudio::GetGroupVolume(GROUP, int(s.value.m_nFader));
}
template <int GROUP>
void SetVolume(const Setting& s, float x) {
    // Volumes are limited to 0 through 1 before they reach the audio engine: 1.5 is set as 1 and
    // -0.2 as 0.
    eAudio::SetGroupFaderVolume(GROUP, int(s.value.m_nFader), std::clamp(x, 0.0f, 1.0f), cTime());
}

// The pad of the profile's player; -1, reported, without one.
int PadOf(const Setting& s) {
    const int pad = s.profile.GetController();
    if (pad < 0) cLogWarning("Player [%i] has no assigned controller.", s.profile.GetIndex());
    return pad;
}
float ReadRumble(const Setting& s) {
    const int pad = PadOf(s);
    // A missing pad reads as 0, the same answer as a pad with rumble switched off; the pad test
    // comes first so that -1 never reaches the input call.
    return pad >= 0 && eInputJoystick::IsRumbleEnabled(pad) ? 1.0f : 0.0f;
}
void SetRumble(const Setting& s, float x) {
    const int pad = PadOf(s);
    if (pad >= 0) eInputJoystick::EnableRumble(pad, x != 0.0f);
}

float ReadModified(const Setting& s) { return s.profile.IsModified() ? 1.0f : 0.0f; }
// The number written is ignored, so assigning 0 also marks the profile modified; this row cannot
// clear the mark.
void SetModified(const Setting& s, float) { s.profile.MarkModified(); }
// A profile counts as new while its options checksum is 0. The state is derived from the checksum,
// which is why the writer below only warns.
float ReadNew(const Setting& s) { return s.profile.GetOptionsChecksum() == 0 ? 1.0f : 0.0f; }
void SetNew(const Setting&, float) { cLogWarning("Cannot set a profile to new!"); }
float ReadTimeScale(const Setting&) { return gcConfig::GetTimeScale(); }
void SetTimeScale(const Setting&, float x) { gcConfig::SetTimeScale(x); }
float ReadMovieVolume(const Setting&) { return eMovie::GetVolume(); }
void SetMovieVolume(const Setting&, float x) { eMovie::SetVolume(x); }
float ReadLength(const Setting& s) { return s.profile.GetLastSaveLoadTime(); }
void SetLength(const Setting&, float) { cLogWarning("Cannot set a profile operation length!"); }

using Code = gcValueCode<float (*)(const Setting&), void (*)(const Setting&, float)>;
// Each row needs both a reader and a writer, since Execute and SetValue call them without a null
// test. A read-only setting therefore gets a writer that logs a warning.
constexpr Code ENTRIES[] = {
    {gcValGameSetting::SETTING_VALUE, &ReadValue, &SetValueOf},
    {gcValGameSetting::SETTING_VOLUME_GROUP0, &ReadVolume<0>, &SetVolume<0>},
    {gcValGameSetting::SETTING_VOLUME_GROUP3, &ReadVolume<3>, &SetVolume<3>},
    {gcValGameSetting::SETTING_VOLUME_GROUP1, &ReadVolume<1>, &SetVolume<1>},
    {gcValGameSetting::SETTING_RUMBLE, &ReadRumble, &SetRumble},
    {gcValGameSetting::SETTING_VOLUME_GROUP2, &ReadVolume<2>, &SetVolume<2>},
    {gcValGameSetting::SETTING_MODIFIED, &ReadModified, &SetModified},
    {gcValGameSetting::SETTING_NEW, &ReadNew, &SetNew},
    {gcValGameSetting::SETTING_TIME_SCALE, &ReadTimeScale, &SetTimeScale},
    {gcValGameSetting::SETTING_MOVIE_VOLUME, &ReadMovieVolume, &SetMovieVolume},
    {gcValGameSetting::SETTING_OPERATION_LENGTH, &ReadLength, &SetLength},
};
constexpr gcValueCodeTable CODES(ENTRIES);

#if !defined(KG_FINAL)
// Describe uses this to add the fader bracket, so a new volume row in the table needs its code
// listed here too.
bool IsVolume(uint32_t setting) {
    return setting == gcValGameSetting::SETTING_VOLUME_GROUP0 ||
           setting == gcValGameSetting::SETTING_VOLUME_GROUP3 ||
           setting == gcValGameSetting::SETTING_VOLUME_GROUP1 ||
           setting == gcValGameSetting::SETTING_VOLUME_GROUP2;
}
#endif

}  // namespace gcGameSettingCodes
}  // namespace

// Returns null, after a warning, when there are no settings or the chosen slot has no profile;
// both callers test for that.
gcProfile* gcValGameSetting::FindProfile() const {
    const gcGameSettings* settings = gcGame::GetSettings();
    gcProfile* profile = nullptr;
    if (settings) {
        // With no player expression, or in any net game, the current profile is used. The player
        // expression is then not evaluated at all, so a net game ignores the index a script gives.
        if (!m_pPlayer.Get() || gcNetGame::IsNetGame())
            profile = settings->GetCurrentProfile();
        else
            profile = settings->GetProfile(gcValue::ToIndex(m_pPlayer.GetFloat()));
    }
    if (!profile) cLogWarning("Action/Evaluation: Selects invalid profile");
    return profile;
}

float gcValGameSetting::Execute() {
    gcProfile* profile = FindProfile();
    if (!profile) return 0.0f;
    const gcGameSettingCodes::Code* entry = gcGameSettingCodes::CODES.Find(m_nSetting);
    return entry ? entry->m_pRead(gcGameSettingCodes::Setting{*this, *profile}) : 0.0f;
}

void gcValGameSetting::SetValue(float x) {
    gcProfile* profile = FindProfile();
    if (!profile) return;
    // Writes to a code without a table row are dropped silently, unlike a missing profile, which
    // has already been logged.
    if (const gcGameSettingCodes::Code* entry = gcGameSettingCodes::CODES.Find(m_nSetting))
        entry->m_pAssign(gcGameSettingCodes::Setting{*this, *profile}, x);
}

#if !defined(KG_FINAL)
void gcValGameSetting::Describe(cTextWriter& text) const {
    text.Append("GameSetting( ");
    m_pPlayer.Describe(text);
    text.Append(", ???");
    if (gcGameSettingCodes::IsVolume(m_nSetting)) text.Append("[???]");
    if (m_nSetting == SETTING_VALUE) {
        text.Append(", ");
        m_Entry.Describe(text);
    }
    text.Append(" )");
}
#endif
