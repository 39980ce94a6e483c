/*
 * Answers questions about save slots and stored profiles as floats. Execute finds the reader for
 * m_nQuery, gathers the settings, both indices and the name into a Query, and passes that on, so
 * all readers share one signature and take just the parts they need. Without game settings, or for
 * a code that is not in the table, the answer is 0. In builds with descriptions, the Uses
 * functions tell Describe which operands a query reads.
 */
#include "gcgamecore/gcvalue/gcvalsavegame.h"

#include "ccore/ctime.h"
#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcprofileheader.h"
#include "gcgamecore/gcgame/gcsavegameheader.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcValSaveGame);

namespace {
namespace gcSaveGameQueries {

// The inputs of one query, built by Execute for a single call. It holds references and a borrowed
// name pointer, so it must not be kept after the reader returns. The value itself comes along so
// that a reader can tell an unset index from a set one.
struct Query {
    const gcGameSettings& settings;
    const gcValSaveGame& value;
    int i;
    int j;
    const gcStringValue* name;
};

float Truth(bool b) { return b ? 1.0f : 0.0f; }
// Stored times are tick counts, which cTime turns into seconds.
float Seconds(int32_t ticks) { return cTime(ticks).GetSeconds(); }
// Storage sizes are answered in the storage's blocks, rounded up.
float Blocks(int32_t bytes) {
    // With blocks of 512 bytes, 1025 bytes give 2 full blocks plus 1 for the remainder, so 3.
    const int32_t block = eMemCardPlatform::GetBlockSize();
    // A block size of 0 would divide by zero, so without a positive one the byte count itself is
    // answered. Negative sizes become 0.
    if (block <= 0 || bytes <= 0) return float(bytes > 0 ? bytes : 0);
    return float(bytes / block + (bytes % block != 0 ? 1 : 0));
}
// The save record of the index value, looked up only when the value is set.
const gcSaveGameHeader* SlotOf(const Query& q) {
    return q.value.m_pIndex.Get() ? q.settings.GetSlot(q.i) : nullptr;
}
// Goes from name to position and from position to header. Callers test the header for null.
const gcProfileHeader* Named(const Query& q) {
    return q.settings.GetStoredProfile(q.settings.FindStoredProfile(q.name));
}
// Both the header and the range of j are checked before the array is read, since j comes straight
// from a script operand. Anything outside answers 0.
float HeaderValue(const gcProfileHeader* header, int j) {
    return header && j >= 0 && j < gcProfileHeader::MAX_VALUES ? header->m_afValues[j] : 0.0f;
}

// Takes the index without asking whether its operand is set, unlike SlotOf. A slot counts as used
// only when its record holds a valid map GUID.
float SlotUsed(const Query& q) {
    const gcSaveGameHeader* slot = q.settings.GetSlot(q.i);
    return Truth(slot && slot->m_mapGUID.IsValid());
}
float UsedSlots(const Query& q) { return float(q.settings.CountUsedSlots()); }
float SlotMap(const Query& q) {
    const gcSaveGameHeader* slot = SlotOf(q);
    const gcGame* game = gcGame::Get();
    // No slot or no running game answers -1, while the other slot readers fall back to 0.
    if (!slot) return -1.0f;
    return game ? float(game->GetMapIndex(slot->m_mapGUID)) : -1.0f;
}
float SlotTime(const Query& q) {
    const gcSaveGameHeader* slot = SlotOf(q);
    return slot ? Seconds(slot->m_nPlayTime) : 0.0f;
}
float StorageSize(const Query& q) { return Blocks(q.settings.GetProfileStorageSize()); }
float ProfileExists(const Query& q) { return Truth(q.settings.HasStoredProfile(q.name)); }
float NewestProfile(const Query& q) { return float(q.settings.GetNewestStoredProfile()); }
float ProfileInUse(const Query& q) {
    const gcProfileHeader* header = q.settings.GetStoredProfile(q.i);
    return header ? float(header->m_nDamaged) : 0.0f;
}
float SpaceNeeded(const Query& q) { return Blocks(q.settings.GetSpaceNeeded(q.name)); }
float SlotDamaged(const Query& q) {
    const gcSaveGameHeader* slot = SlotOf(q);
    // A missing slot answers 0, the same as an undamaged one.
    return Truth(slot && slot->m_nDamaged);
}
float Profiles(const Query& q) { return float(q.settings.GetNumStoredProfiles()); }
float ProfileCapacity(const Query&) { return float(gcGameSettings::MAX_STORED_PROFILES); }
float NewestSlot(const Query& q) { return float(q.settings.GetNewestSlot()); }
float NamedInUse(const Query& q) {
    const gcProfileHeader* header = Named(q);
    return header ? float(header->m_nDamaged) : 0.0f;
}
// The first index picks the profile and the second picks the value inside its header.
float ProfileValue(const Query& q) { return HeaderValue(q.settings.GetStoredProfile(q.i), q.j); }
float NamedValue(const Query& q) { return HeaderValue(Named(q), q.j); }
float NamedPosition(const Query& q) { return float(q.settings.FindStoredProfile(q.name)); }
float SaveFlag(const Query&) { return Truth(gcGameSettings::GetSaveGameFlag()); }
float ProfileTime(const Query& q) {
    // As in SlotOf, the lookup is made only when the index operand is set, so an unset one gives a
    // time of 0 and not that of some profile.
    const gcProfileHeader* header = q.value.m_pIndex.Get() ? q.settings.GetStoredProfile(q.i) : nullptr;
    return header ? Seconds(header->m_nTime) : 0.0f;
}
float NamedTime(const Query& q) { return Seconds(q.settings.GetStoredProfilePlayTime(q.name)); }

using Code = gcValueCode<float (*)(const Query&)>;
// Each entry here has a reader, and Execute relies on that: it calls m_pRead without a null test.
// A code listed without a reader would need that test added.
constexpr Code ENTRIES[] = {
    {gcValSaveGame::QUERY_SLOT_USED, &SlotUsed},
    {gcValSaveGame::QUERY_USED_SLOTS, &UsedSlots},
    {gcValSaveGame::QUERY_SLOT_MAP, &SlotMap},
    {gcValSaveGame::QUERY_SLOT_TIME, &SlotTime},
    {gcValSaveGame::QUERY_STORAGE_SIZE, &StorageSize},
    {gcValSaveGame::QUERY_PROFILE_EXISTS, &ProfileExists},
    {gcValSaveGame::QUERY_NEWEST_PROFILE, &NewestProfile},
    {gcValSaveGame::QUERY_PROFILE_IN_USE, &ProfileInUse},
    {gcValSaveGame::QUERY_SPACE_NEEDED, &SpaceNeeded},
    {gcValSaveGame::QUERY_SLOT_DAMAGED, &SlotDamaged},
    {gcValSaveGame::QUERY_PROFILES, &Profiles},
    {gcValSaveGame::QUERY_PROFILE_CAPACITY, &ProfileCapacity},
    {gcValSaveGame::QUERY_NEWEST_SLOT, &NewestSlot},
    {gcValSaveGame::QUERY_NAMED_IN_USE, &NamedInUse},
    {gcValSaveGame::QUERY_PROFILE_VALUE, &ProfileValue},
    {gcValSaveGame::QUERY_NAMED_VALUE, &NamedValue},
    {gcValSaveGame::QUERY_NAMED_POSITION, &NamedPosition},
    {gcValSaveGame::QUERY_SAVE_FLAG, &SaveFlag},
    {gcValSaveGame::QUERY_PROFILE_TIME, &ProfileTime},
    {gcValSaveGame::QUERY_NAMED_TIME, &NamedTime},
};
constexpr gcValueCodeTable CODES(ENTRIES);

#if !defined(KG_FINAL)
// Must stay in step with the readers: a query whose reader uses the first index belongs here, or
// Describe leaves that operand out of the text.
bool UsesIndex(uint32_t q) {
    return q == gcValSaveGame::QUERY_SLOT_USED || q == gcValSaveGame::QUERY_SLOT_MAP ||
           q == gcValSaveGame::QUERY_SLOT_TIME || q == gcValSaveGame::QUERY_PROFILE_IN_USE ||
           q == gcValSaveGame::QUERY_SLOT_DAMAGED || q == gcValSaveGame::QUERY_PROFILE_VALUE ||
           q == gcValSaveGame::QUERY_PROFILE_TIME;
}
// These are the two queries whose readers go through HeaderValue.
bool UsesSecondIndex(uint32_t q) {
    return q == gcValSaveGame::QUERY_PROFILE_VALUE || q == gcValSaveGame::QUERY_NAMED_VALUE;
}
// The queries whose readers use the name, directly or through Named. Keep it matched to them as
// with UsesIndex.
bool UsesName(uint32_t q) {
    return q == gcValSaveGame::QUERY_PROFILE_EXISTS || q == gcValSaveGame::QUERY_SPACE_NEEDED ||
           q == gcValSaveGame::QUERY_NAMED_IN_USE || q == gcValSaveGame::QUERY_NAMED_VALUE ||
           q == gcValSaveGame::QUERY_NAMED_POSITION || q == gcValSaveGame::QUERY_NAMED_TIME;
}
#endif

}  // namespace gcSaveGameQueries
}  // namespace

float gcValSaveGame::Execute() {
    const gcSaveGameQueries::Code* entry = gcSaveGameQueries::CODES.Find(m_nQuery);
    const gcGameSettings* settings = gcGame::GetSettings();
    if (!entry || !settings) return 0.0f;
    // Both indices are evaluated for every query, even one that ignores them. The name is passed
    // as a pointer and may be null.
    const gcSaveGameQueries::Query query{*settings, *this, gcValue::ToIndex(m_pIndex.GetFloat()),
                                         gcValue::ToIndex(m_pSecondIndex.GetFloat()), m_pName.Get()};
    return entry->m_pRead(query);
}

#if !defined(KG_FINAL)
void gcValSaveGame::Describe(cTextWriter& text) const {
    text.Append("SaveGame( ");
    // Operands are written in a fixed order, each followed by a comma, so a named value query
    // shows its second index before the name.
    if (gcSaveGameQueries::UsesIndex(m_nQuery)) {
        m_pIndex.Describe(text);
        text.Append(", ");
    }
    if (gcSaveGameQueries::UsesSecondIndex(m_nQuery)) {
        m_pSecondIndex.Describe(text);
        text.Append(", ");
    }
    if (gcSaveGameQueries::UsesName(m_nQuery)) {
        gcDescribeString(text, m_pName.Get());
        text.Append(", ");
    }
    text.Append("??? )");
}
#endif
