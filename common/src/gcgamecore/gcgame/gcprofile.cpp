/*
 * Holds one profile's option and save-game values and moves them between memory, bit streams and
 * the memory card. The owning gcGameSettings decides the layout: its sets size the arrays, and its
 * tables are streamed behind them. Save builds a header and the option data in a scratch buffer
 * and hands it to the settings; Load reads the same layout back after a Reset has put defaults in
 * place. Both finish by storing a checksum of the options. The scratch buffers are shared by all
 * profiles, so two saves or loads must not overlap.
 */
#include "gcgamecore/gcgame/gcprofile.h"

#include <cmath>
#include <cstring>

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/ccrc32.h"
#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "ccore/cthread.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/emovie/emovieplatform.h"
#include "eengine/esave/ememcardloadrequest.h"
#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gctabletemplate.h"

cCLASS_NOCOPY(gcProfile, "Profile", 502, cRecord<gcProfile, cNamed, gcProfile::VERSION, 1>);

namespace {

// The header takes the first bytes of an item, and the option bits follow directly behind it.
constexpr int HEADER_BYTES = static_cast<int>(sizeof(gcProfileHeader));
// Items are read here first, so that a refused one leaves the options as they were; checksums are
// taken over their own buffer, since options may be written while an item is being read.
uint8_t s_aItemScratch[gcConfig::MAX_OPTIONS_BUFFER_SIZE];
uint8_t s_aChecksumScratch[gcConfig::MAX_OPTIONS_BUFFER_SIZE];

// A missing configuration, a size of zero or less, or one above the scratch buffers gives 4096.
// Save, Load and the checksum all use this size, and it must not exceed the buffers they fill.
int ProfileBufferSize() {
    const gcConfig* config = gcConfig::Get();
    const int size = config ? static_cast<int>(config->m_nProfileBufferSize) : 4096;
    return size > 0 && size <= static_cast<int>(gcConfig::MAX_OPTIONS_BUFFER_SIZE) ? size : 4096;
}

// Stored volumes come from a file: kept to 0..1, NaN as the reset value.
float ClampVolume(float volume) {
    // NaN needs its own test because both comparisons below are false for it and it would pass
    // through. Otherwise 1.5 becomes 1 and -0.2 becomes 0.
    if (std::isnan(volume)) return 1.0f;
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// Play time is kept in player record 0, whichever profile is being reset or loaded.
void SetPlayerOneTime(int32_t ticks) {
    if (gcPlayer* player = gcPlayer::Get(0)) player->SetPlayTime(cTime(ticks));
}

// A count or length read from a stream: -1 when it is negative or more than the bits left could
// hold at minBits each.
int32_t ReadCount(cBitStreamReader& stream, int minBits) {
    // Guards the loops that follow against a damaged count. With 100 bits left and minBits 2, a
    // count of 50 passes and 51 is refused, as it would need 102. The product is taken in 64 bits
    // so that a large count cannot overflow it.
    const int32_t n = stream.ReadS(32, true);
    if (n < 0 || stream.IsUnderrun() || static_cast<int64_t>(n) * minBits > stream.GetBitsLeft()) return -1;
    return n;
}

// Through the writer or a run of it.
template <class Out>
void WriteText(Out& stream, const char* text) {
    // The length goes first and no terminator is written, so ReadText relies on the length alone.
    const int length = cStrLength(text);
    stream.TransferU(static_cast<uint32_t>(length), 16, true);
    // The characters' bytes as they are: the same bits as one 8-bit field each.
    stream.WriteBits(text, length * 8);
}

// Keeps the first TEXT_SIZE - 1 characters and skips the rest.
bool ReadText(cBitStreamReader& stream, char* out) {
    // With a null output the text is still consumed, which lets callers drop a string and stay
    // aligned with the next field. False means the stated length does not fit in the remaining
    // bits; the output is untouched then.
    const uint32_t length = stream.ReadU(16, true);
    if (stream.IsUnderrun() || static_cast<int64_t>(length) * 8 > stream.GetBitsLeft()) return false;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(stream.ReadU(8));
        if (out && kept < gcProfile::TEXT_SIZE - 1) out[kept++] = c;
    }
    if (out) out[kept] = '\0';
    return true;
}

// The arrays' fields go in one run: the writer's state stays in registers between them.
bool WriteFloats(cBitStreamWriter& stream, const gcProfile::FloatArrays& arrays) {
    {
        // The inner block ends the run before the stream is asked about overflow. The layout is
        // the number of arrays, then for each its length and values, as ReadFloats expects.
        cBitStreamWriter::cRun run(stream);
        run.TransferS(arrays.GetSize(), 32, true);
        for (int a = 0; a < arrays.GetSize(); ++a) {
            const int n = arrays[a].GetSize();
            const float* values = arrays[a].GetData();
            run.TransferS(n, 32, true);
            run.TransferFloats(values, n, true);
        }
    }
    return !stream.IsOverflow();
}

bool WriteStrings(cBitStreamWriter& stream, const gcProfile::StringArrays& arrays) {
    {
        // The same layout as WriteFloats, with WriteText for each element.
        cBitStreamWriter::cRun run(stream);
        run.TransferS(arrays.GetSize(), 32, true);
        for (int a = 0; a < arrays.GetSize(); ++a) {
            run.TransferS(arrays[a].GetSize(), 32, true);
            for (int i = 0; i < arrays[a].GetSize(); ++i) WriteText(run, arrays[a][i].sz);
        }
    }
    return !stream.IsOverflow();
}

// Without settings there are no tables. A reference, never a temporary: a copy of the settings'
// list would be an array outside any pool, which holds nothing.
const cArray<gcGameSettings::TableRef>& NoTables() {
    static const cArray<gcGameSettings::TableRef> s_none;
    return s_none;
}

// Each table is preceded by a bit that tells whether it exists, so an empty reference does not
// shift the others. For a table, a null and a table this writes the count 3, then 1 with data, 0,
// and 1 with data.
bool WriteTables(cBitStreamWriter& stream, const cArray<gcGameSettings::TableRef>& tables) {
    stream.TransferS(tables.GetSize(), 32, true);
    for (int t = 0; t < tables.GetSize(); ++t) {
        const gcTableTemplate* table = tables[t].Get();
        stream.TransferBool(table != nullptr);
        if (table) table->WriteBits(stream);
    }
    return !stream.IsOverflow();
}

// Values beyond what the profile holds are read and dropped; arrays it holds that the stream
// lacks keep their values.
bool ReadFloats(cBitStreamReader& stream, gcProfile::FloatArrays& arrays) {
    // If the stream has five values for an array that holds three, the first three are stored and
    // two are read and dropped. On failure, values stored so far remain.
    const int32_t count = ReadCount(stream, 2);
    if (count < 0) return false;
    for (int a = 0; a < count; ++a) {
        const int32_t length = ReadCount(stream, 2);
        if (length < 0) return false;
        // Null for an array the profile does not have; its values are still read so that the next
        // array starts at the right bit.
        cArray<float>* values = a < arrays.GetSize() ? &arrays[a] : nullptr;
        for (int i = 0; i < length; ++i) {
            const float value = stream.ReadFloat(true);
            if (values && i < values->GetSize()) (*values)[i] = value;
        }
    }
    return !stream.IsUnderrun();
}

// Follows the rules of ReadFloats. A surplus string is passed to ReadText with no output, which
// skips it.
bool ReadStrings(cBitStreamReader& stream, gcProfile::StringArrays& arrays) {
    const int32_t count = ReadCount(stream, 2);
    if (count < 0) return false;
    for (int a = 0; a < count; ++a) {
        const int32_t length = ReadCount(stream, 2);
        if (length < 0) return false;
        cArray<gcProfile::Text>* texts = a < arrays.GetSize() ? &arrays[a] : nullptr;
        for (int i = 0; i < length; ++i)
            if (!ReadText(stream, texts && i < texts->GetSize() ? (*texts)[i].sz : nullptr)) return false;
    }
    return !stream.IsUnderrun();
}

// A stored table the settings no longer have cannot be skipped: the read ends there.
bool ReadTables(cBitStreamReader& stream, const cArray<gcGameSettings::TableRef>& tables) {
    // One bit is the least a table can take, namely the bit that says it is absent.
    const int32_t count = ReadCount(stream, 1);
    if (count < 0) return false;
    for (int t = 0; t < count; ++t) {
        if (!stream.ReadBool()) continue;
        // Tables are matched by position alone, so the order of the settings' list is part of the
        // stored format.
        gcTableTemplate* table = t < tables.GetSize() ? tables[t].Get() : nullptr;
        if (!table || !table->ReadBits(stream)) return false;
    }
    return !stream.IsUnderrun();
}

// Gives the arrays one entry per set, in the same order, and fills them with the sets' values.
// Find relies on this: the position of a set is also the position of its array. A null set gets an
// empty array, so later ones do not move.
template <class TSet, class TArrays, class TFill>
void SizeToSets(TArrays& arrays, const cBaseArray<TSet>& sets, TFill fill) {
    // Emptying first discards the old arrays, so nothing from an earlier layout survives the
    // resize.
    arrays.SetSize(0, {});
    arrays.SetSize(sets.GetSize(), {});
    for (int a = 0; a < sets.GetSize(); ++a) {
        const TSet* set = sets[a];
        const int n = set ? set->GetSize() : 0;
        arrays[a].SetSize(n, {});
        for (int i = 0; i < n; ++i) fill(arrays[a][i], set->m_Values[i]);
    }
}

}  // namespace

// -- Record ---------------------------------------------------------------------------------------

void gcProfile::CopyFrom(const cBase* source) {
    // A null source or one of another type changes nothing. The checksum and the modified mark are
    // copied with the values they belong to.
    const auto* other = DynamicCast<gcProfile>(source);
    if (!other || other == this) return;
    cNamed::operator=(*other);
    std::memcpy(m_szDisplayName1, other->m_szDisplayName1, sizeof(m_szDisplayName1));
    std::memcpy(m_szDisplayName2, other->m_szDisplayName2, sizeof(m_szDisplayName2));
    m_optionFloats = other->m_optionFloats;
    m_optionStrings = other->m_optionStrings;
    m_saveFloats = other->m_saveFloats;
    m_saveStrings = other->m_saveStrings;
    std::memcpy(m_szPendingName, other->m_szPendingName, sizeof(m_szPendingName));
    m_nOptionsChecksum = other->m_nOptionsChecksum;
    m_fLastDuration = other->m_fLastDuration;
    m_bMarkedModified = other->m_bMarkedModified;
}

// Null when the owner is not a gcGameSettings. The methods here allow for that and then work
// without sets, tables or notifications.
gcGameSettings* gcProfile::GetSettings() const { return DynamicCast<gcGameSettings>(GetOwner()); }

int gcProfile::GetIndex() const {
    const gcGameSettings* settings = GetSettings();
    return settings ? settings->FindProfile(this) : -1;
}

void gcProfile::SetDisplayNames(const char16_t* name) {
    cStrCopyNW(m_szDisplayName1, name ? name : u"", DISPLAY_NAME_SIZE);
    cStrCopyNW(m_szDisplayName2, name ? name : u"", DISPLAY_NAME_SIZE);
}

// 0 selects the first name, and every other number the second.
void gcProfile::SetDisplayName(int i, const char16_t* name) {
    cStrCopyNW(i == 0 ? m_szDisplayName1 : m_szDisplayName2, name ? name : u"", DISPLAY_NAME_SIZE);
}

// Takes effect when Save is called with reset, which makes it the profile's name.
void gcProfile::SetPendingName(const char* name) {
    cStrCopyN(m_szPendingName, name ? name : "", PENDING_NAME_SIZE);
}

int32_t gcProfile::GetPlayerOneTime() {
    const gcPlayer* player = gcPlayer::Get(0);
    return player ? player->GetPlayTime().GetTicks() : 0;
}

// A profile belongs to the player of the same index: profile 1 uses the controller of player 1. -1
// means that this player has no controller or no record.
int gcProfile::GetController() const {
    const int nProfile = GetIndex();
    cASSERT(nProfile >= 0);
    const gcPlayer* pPlayer = gcPlayer::Get(nProfile);
    cASSERT(pPlayer != NULL);
    return pPlayer ? pPlayer->GetControllerId() : -1;
}

// -- Values ---------------------------------------------------------------------------------------

bool gcProfile::Find(const gcEnumerationEntryRef& ref, bool strings, int& array, int& index,
                     bool& save) const {
    // Turns an enumeration entry into a place in the arrays: the enumeration picks the array, and
    // the entry's index picks the element. If the third option set uses that enumeration, array is
    // 2 and save is false. The outputs are meaningful just when the result is true.
    const gcGameSettings* settings = GetSettings();
    const gcEnumeration* names = ref.GetOwner();
    if (!settings || !names) return false;
    index = ref.GetIndex();
    auto match = [&](const auto& sets) {
        for (int i = 0; i < sets.GetSize(); ++i)
            if (sets[i] && sets[i]->m_hNames.Get() == names) return i;
        return -1;
    };
    array = strings ? match(settings->GetOptionStringSets()) : match(settings->GetOptionFloatSets());
    // Option sets are searched first, so an enumeration used in both kinds refers to the options.
    save = array < 0;
    if (save) array = strings ? match(settings->GetSaveStringSets()) : match(settings->GetSaveFloatSets());
    return array >= 0 && index >= 0;
}

float gcProfile::GetFloatValue(const gcEnumerationEntryRef& ref) const {
    int array = 0, index = 0;
    bool save = false;
    if (!Find(ref, false, array, index, save)) return 0.0f;
    const FloatArrays& arrays = save ? m_saveFloats : m_optionFloats;
    // The arrays get their sizes at a reset, while Find looks at the settings as they are now, so
    // the position has to be checked against the arrays as well.
    if (array >= arrays.GetSize() || index >= arrays[array].GetSize()) return 0.0f;
    return arrays[array][index];
}

// An unknown entry is ignored without a message. The modified mark is not set here.
void gcProfile::SetFloatValue(const gcEnumerationEntryRef& ref, float value) {
    int array = 0, index = 0;
    bool save = false;
    if (!Find(ref, false, array, index, save)) return;
    FloatArrays& arrays = save ? m_saveFloats : m_optionFloats;
    if (array < arrays.GetSize() && index < arrays[array].GetSize()) arrays[array][index] = value;
}

void gcProfile::GetStringValue(const gcEnumerationEntryRef& ref, char16_t* out, int size) const {
    if (!out || size <= 0) return;
    // The output is ended before the search, so an entry that is not found reads as an empty text.
    out[0] = u'\0';
    int array = 0, index = 0;
    bool save = false;
    if (!Find(ref, true, array, index, save)) return;
    const StringArrays& arrays = save ? m_saveStrings : m_optionStrings;
    if (array < arrays.GetSize() && index < arrays[array].GetSize())
        cStrCopyNWA(out, arrays[array][index].sz, size);
}

// The text is kept in 8-bit characters and cut to TEXT_SIZE; null is stored as empty.
void gcProfile::SetStringValue(const gcEnumerationEntryRef& ref, const char16_t* text) {
    int array = 0, index = 0;
    bool save = false;
    if (!Find(ref, true, array, index, save)) return;
    StringArrays& arrays = save ? m_saveStrings : m_optionStrings;
    if (array < arrays.GetSize() && index < arrays[array].GetSize())
        cStrCopyNA(arrays[array][index].sz, text ? text : u"", TEXT_SIZE);
}

// -- Option data ----------------------------------------------------------------------------------

bool gcProfile::WriteOptions(cBitStreamWriter& stream) const {
    // Volumes and rumble are taken from the running audio, movie and input systems, not from
    // fields of the profile. The order is group volumes, movie volume, rumble, floats, strings,
    // tables, and ReadOptions must keep to it.
    for (int group : VOLUME_GROUPS) stream.TransferFloat(eAudio::GetGroupVolume(group, 0), true);
    stream.TransferFloat(eMoviePlatform::GetVolume(), true);
    const int controller = GetController();
    // Without a controller rumble is written as off, but the bit is still there to keep the layout
    // fixed.
    stream.TransferBool(controller >= 0 && eInputJoystick::IsRumbleEnabled(controller));
    const gcGameSettings* settings = GetSettings();
    if (!WriteFloats(stream, m_optionFloats) || !WriteStrings(stream, m_optionStrings)) return false;
    // Writes a table count of zero, so the stream has the same structure with or without settings.
    if (!settings) return WriteTables(stream, NoTables());
    return WriteTables(stream, settings->GetOptionTables());
}

bool gcProfile::ReadOptions(cBitStreamReader& stream) {
    // Values take effect as they are read. If the stream turns out to be short, volumes and rumble
    // have already been changed when false is returned.
    for (int group : VOLUME_GROUPS)
        eAudio::SetGroupFaderVolume(group, 0, ClampVolume(stream.ReadFloat(true)), cTime(0));
    eMoviePlatform::SetVolume(ClampVolume(stream.ReadFloat(true)));
    // Read even when no controller can use it, since the floats start at the bit after it.
    const bool rumble = stream.ReadBool();
    const int controller = GetController();
    if (controller >= 0) eInputJoystick::EnableRumble(controller, rumble);
    if (stream.IsUnderrun() || !ReadFloats(stream, m_optionFloats) || !ReadStrings(stream, m_optionStrings))
        return false;
    const gcGameSettings* settings = GetSettings();
    return ReadTables(stream, settings ? settings->GetOptionTables() : NoTables());
}

// The same floats, strings and tables structure as the options, taken from the save sets and
// without volumes or rumble. ReadSaveGameVariables is its counterpart.
bool gcProfile::WriteSaveGameVariables(cBitStreamWriter& stream) const {
    const gcGameSettings* settings = GetSettings();
    if (!WriteFloats(stream, m_saveFloats) || !WriteStrings(stream, m_saveStrings)) return false;
    return WriteTables(stream, settings ? settings->GetSaveTables() : NoTables());
}

// Stops at the first part that fails; parts read before it keep their new values.
bool gcProfile::ReadSaveGameVariables(cBitStreamReader& stream) {
    if (!ReadFloats(stream, m_saveFloats) || !ReadStrings(stream, m_saveStrings)) return false;
    const gcGameSettings* settings = GetSettings();
    return ReadTables(stream, settings ? settings->GetSaveTables() : NoTables());
}

uint32_t gcProfile::ComputeChecksum() const {
    // The writer changes no byte past the ones it touches, and the scratch starts zeroed: only
    // what the last checksum wrote needs zeroing again.
    static int s_nDirty = 0;
    // The checksum covers the whole buffer and not just the bytes written, so the unused tail must
    // be zero for equal options to give equal sums. A different buffer size also gives a different
    // sum.
    const int size = ProfileBufferSize();
    std::memset(s_aChecksumScratch, 0, static_cast<size_t>(s_nDirty));
    cBitStreamWriter stream(s_aChecksumScratch, size);
    WriteOptions(stream);
    stream.Flush();
    const int written = stream.GetNumBytes();
    // Limited to the buffer, since this is the length of the next memset. After a write of 300
    // bytes, the next call zeroes 300 and not the full size.
    s_nDirty = written < size ? written : size;
    return cCrc32(s_aChecksumScratch, size, 0xFFFFFFFF);
}

// -- Reset ----------------------------------------------------------------------------------------

void gcProfile::ApplyDefaultAudio() {
    for (int group : VOLUME_GROUPS) eAudio::SetGroupFaderVolume(group, 0, 1.0f, cTime(0));
    eMoviePlatform::SetVolume(1.0f);
}

// Refills the arrays from the option or save sets; without settings they stay as they are.
void gcProfile::ResetFloats(FloatArrays& arrays, bool save) {
    const gcGameSettings* settings = GetSettings();
    if (!settings) return;
    SizeToSets(arrays, save ? settings->GetSaveFloatSets() : settings->GetOptionFloatSets(),
               [](float& to, float from) { to = from; });
}

// As ResetFloats, but each value is a reference to a string. A missing string or text gives an
// empty entry.
void gcProfile::ResetStrings(StringArrays& arrays, bool save) {
    const gcGameSettings* settings = GetSettings();
    if (!settings) return;
    SizeToSets(arrays, save ? settings->GetSaveStringSets() : settings->GetOptionStringSets(),
               [](Text& to, const gcStringRef& from) {
                   const gcString* string = from.GetItem();
                   const char16_t* text = string ? string->GetText() : nullptr;
                   cStrCopyNA(to.sz, text ? text : u"", TEXT_SIZE);
               });
}

// Restores audio, rumble, play time and values, and tells the settings last, so that their handler
// sees the finished state. The parameter 0 stands for this full reset, 1 for the one of
// ResetSaveGameVariables.
void gcProfile::Reset(bool notify) {
    ApplyDefaultAudio();
    const int controller = GetController();
    if (controller >= 0) eInputJoystick::EnableRumble(controller, true);
    SetPlayerOneTime(0);
    ResetValues();
    gcGameSettings* settings = GetSettings();
    if (notify && settings) settings->OnProfileReset(this, 0.0f);
}

void gcProfile::ResetValues() {
    ResetFloats(m_optionFloats, false);
    ResetFloats(m_saveFloats, true);
    ResetStrings(m_optionStrings, false);
    ResetStrings(m_saveStrings, true);
    // Drops the old checksum; the next successful Save or Load stores a new one.
    m_nOptionsChecksum = 0;
}

// Options, volumes, rumble and the options checksum are left alone, so a new game can start with
// the current settings.
void gcProfile::ResetSaveGameVariables(bool notify) {
    SetPlayerOneTime(0);
    ResetFloats(m_saveFloats, true);
    ResetStrings(m_saveStrings, true);
    gcGameSettings* settings = GetSettings();
    if (notify && settings) settings->OnProfileReset(this, 1.0f);
}

// -- Save and load --------------------------------------------------------------------------------

void gcProfile::WaitSince(uint64_t start, float seconds) {
    while (cCore::TicksToSeconds(cCore::GetTicks() - start) < seconds) cThread::Yield();
}

// The buffer must have room for HEADER_BYTES. The header is built in a local and copied as bytes,
// which places no alignment demand on the buffer.
void gcProfile::FillHeader(uint8_t* buffer) const {
    gcProfileHeader header;
    cStrCopyN(header.m_szName, GetName(), gcProfileHeader::NAME_SIZE);
    header.m_nTime = GetPlayerOneTime();
    if (gcGameSettings* settings = GetSettings())
        for (int i = 0; i < gcProfileHeader::MAX_VALUES; ++i)
            header.m_afValues[i] = GetFloatValue(settings->GetHeaderValueRef(i));
    std::memcpy(buffer, &header, sizeof(header));
}

// Writes the item and then the save file, and returns the memory card status. The exits wait until
// the platform's minimum save time has passed since the start.
int32_t gcProfile::Save(bool doSpaceCheck, bool overwrite, bool reset) {
    const uint64_t start = cCore::GetTicks();
    const float least = eMemCardPlatform::GetMinSaveTime();
    gcGameSettings* settings = GetSettings();
    // The pending name is taken before the reset, so the settings' reset handler and all later
    // steps work under the new name.
    if (reset) {
        SetName(m_szPendingName);
        Reset(true);
    }
    // Leaves before the buffer is filled or an item is written. A requested reset has already
    // happened by then.
    if (settings && doSpaceCheck && settings->GetSpaceNeededForProfile(GetName()) > 0) {
        WaitSince(start, least);
        return eMemCardPlatform::GetStatus();
    }
    const int size = ProfileBufferSize();
    // Clears what an earlier save or load left, so the bytes behind the options are zero in the
    // stored item.
    std::memset(s_aItemScratch, 0, size);
    FillHeader(s_aItemScratch);
    cBitStreamWriter stream(s_aItemScratch, size);
    // Source and target are the same bytes. The call moves the writer past the header, so that the
    // options start at HEADER_BYTES.
    stream.WriteBytes(HEADER_BYTES, s_aItemScratch);
    WriteOptions(stream);
    stream.Flush();
    if (settings)
        settings->SaveProfileItem(*this, GetName(), s_aItemScratch, size, overwrite);
    else
        eMemCardPlatform::SetStatus(eMemCardPlatform::STATUS_CREATE_FAILED);
    // The save file is written after the item has succeeded. Checksum, modified mark and duration
    // change just when both are done, so a failed save leaves the profile marked as it was.
    if (eMemCardPlatform::GetStatus() == eMemCardPlatform::STATUS_OK &&
        (!settings || settings->WriteSaveFile(*this, reset))) {
        m_nOptionsChecksum = ComputeChecksum();
        m_bMarkedModified = false;
        // Measured before the wait below, so it is the time of the work itself and not the padded
        // one.
        m_fLastDuration = static_cast<float>(cCore::TicksToSeconds(cCore::GetTicks() - start));
        cLogInfo("gcProfile: [%s] saved in = %5.2g", GetName(), m_fLastDuration);
    }
    WaitSince(start, least);
    return eMemCardPlatform::GetStatus();
}

// With k of 0 or more the profile first takes the name of that stored profile; a negative k loads
// under the name it already has. False means nothing was loaded.
bool gcProfile::Load(int k) {
    const uint64_t start = cCore::GetTicks();
    const float least = eMemCardPlatform::GetMinLoadTime();
    gcGameSettings* settings = GetSettings();
    if (k >= 0) {
        const gcProfileHeader* stored = settings ? settings->GetStoredProfile(k) : nullptr;
        if (!stored) {
            gcGameSettings::Report("gcProfile::Load: Selects invalid profile [%i]", k);
            WaitSince(start, least);
            return false;
        }
        char name[gcProfileHeader::NAME_SIZE];
        cStrCopyN(name, stored->m_szName, sizeof(name));
        SetName(name);
    }
    const int size = ProfileBufferSize();
    eMemCardLoadRequest request;
    request.m_szFolder = GetName();
    request.m_szName = GetName();
    request.m_nHeader = cCore::GetBuildId();
    request.m_pData = s_aItemScratch;
    request.m_nSize = size;
    eMemCardPlatform::Load(request);
    const int32_t status = eMemCardPlatform::GetStatus();
    // Tested before the Reset, so a failed load keeps the current values. The name has already
    // changed if k selected one.
    if (status != eMemCardPlatform::STATUS_OK) {
        const char* what = status == eMemCardPlatform::STATUS_NOT_FOUND ? "not found"
                           : status == eMemCardPlatform::STATUS_DAMAGED ? "corrupt"
                                                                        : "failed to load";
        cLogWarning("gcProfile: [%s] %s.", GetName(), what);
        WaitSince(start, least);
        return false;
    }
    // ReadFloats and ReadStrings leave alone what the stream lacks, so the arrays must be sized
    // and hold defaults first. The reset also zeroes play time, so the stored time is set after
    // it.
    Reset(true);
    gcProfileHeader header;
    std::memcpy(&header, s_aItemScratch, sizeof(header));
    SetPlayerOneTime(header.m_nTime);
    cBitStreamReader stream(s_aItemScratch, size);
    // The header was already copied above; reading it again moves the stream to the first option
    // bit.
    stream.ReadBytes(HEADER_BYTES, &header);
    // Short option data is not a failed load: what was read is kept, the rest stays as the reset
    // or the failed read left it, and the result is still true.
    if (!ReadOptions(stream)) cLogWarning("gcProfile: [%s] options cut short.", GetName());
    if (settings) settings->OnProfileLoaded(this);
    // Taken after OnProfileLoaded, so that option changes made by that handler are part of the
    // stored checksum.
    m_nOptionsChecksum = ComputeChecksum();
    m_bMarkedModified = false;
    m_fLastDuration = static_cast<float>(cCore::TicksToSeconds(cCore::GetTicks() - start));
    cLogInfo("gcProfile: [%s] loaded in = %5.2g ", GetName(), m_fLastDuration);
    WaitSince(start, least);
    return true;
}
