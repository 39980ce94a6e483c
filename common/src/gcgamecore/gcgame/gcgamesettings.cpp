/*
 * Holds the settings record in memory: option and save sets, profiles, save slots, save buffers
 * and the pending save requests. Loading runs from Read through ReadMembers and SetCounts to
 * Initialize, which gives the buffers their configured size and prepares the profiles.
 * SaveGameCapture and SaveGameRestore check their arguments and then leave a request bit and a
 * buffer number; neither moves game state itself. The valid flags run parallel to the buffers and
 * are zeroed whenever SetCounts or ResizeBuffers sizes them.
 */
#include "gcgamecore/gcgame/gcgamesettings.h"

#include <cstdarg>
#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/ccoreconfig.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gctabletemplate.h"

cCLASS_TYPE(gcGameSettings, "Game Settings", 435, cBase);

namespace {

// Record counts above these come only from a damaged record: one profile per player, and no
// game keeps more slots or buffers than these.
constexpr int32_t MAX_PROFILES = gcPlayer::MAX_PLAYERS;
constexpr int32_t MAX_SLOTS = 64;
constexpr int32_t MAX_BUFFERS = 8;
// The save buffers' size without a configuration: its two default save sizes.
constexpr int DEFAULT_BUFFER_SIZE = 0x1C000;

// The record stores counts as signed integers, so negative ones are refused as well.
bool CountFits(int32_t count, int32_t most) { return count >= 0 && count <= most; }

// The sum of the two configured sizes, or 114688 bytes without a configuration. It is not capped
// here; ResizeBuffers does that.
int ConfiguredBufferSize() {
    const gcConfig* config = gcConfig::Get();
    if (!config) return DEFAULT_BUFFER_SIZE;
    return static_cast<int>(config->m_nGameSaveSize + config->m_nRegionStateSize);
}

}  // namespace

void gcGameSettings::Report(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    cStrFormatNV(text, sizeof(text), format, args);
    va_end(args);
    cREPORT(text);
}

gcGameSettings::gcGameSettings(cBase* owner)
    : cBase(owner),
      m_optionFloatSets(this),
      m_optionStringSets(this),
      m_saveFloatSets(this),
      m_saveStringSets(this),
      m_profiles(this) {}

gcGameSettings::~gcGameSettings() {
    // Unlinks whatever is still subscribed, so that nothing stays linked into the rings of a
    // destroyed object. The head is read again after each removal.
    for (int ring = 0; ring < NUM_RINGS; ++ring)
        while (m_apSubscribers[ring]) RemoveSubscriber(ring, m_apSubscribers[ring]);
}

// -- Record ---------------------------------------------------------------------------------------

#if !defined(KG_FINAL)
void gcGameSettings::WriteSets(cWriteBlock& block, bool profile) const {
    // ReadMembers takes the sets in this same order: floats, strings, tables, with the option sets
    // before the save sets.
    if (profile)
        block << m_optionFloatSets << m_optionStringSets << m_optionTables;
    else
        block << m_saveFloatSets << m_saveStringSets << m_saveTables;
}

// Writes the newest layout only; the handling of older versions lives in ReadMembers, whose field
// order must match this one.
void gcGameSettings::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    // Of the profiles, slots and buffers only the counts are stored. Their contents are made anew
    // when the record is read.
    block.WriteInt(m_profiles.GetSize());
    block.WriteInt(m_saveSlots.GetSize());
    block.WriteInt(m_buffers.GetSize());
    WriteSets(block, true);
    WriteSets(block, false);
    // The number of values goes ahead of them, so a reader knows how many entries to take.
    block.WriteInt(gcProfileHeader::MAX_VALUES);
    for (const gcEnumerationEntryRef& ref : m_aHeaderValues) block << ref;
    block << m_title << m_secondString;
    block.End();
}
#endif

// Follows Write's order and skips what an older version lacks: save sets before 5, titles before
// 6, tables before 7 and the buffer count before 8. A version 5 record thus gets one buffer, fills
// both pairs of sets and leaves the tables and titles as they were.
bool gcGameSettings::ReadMembers(cReadBlock& block, cMemPool* pool) {
    const uint32_t version = block.GetVersion();
    const int32_t profiles = block.ReadInt();
    const int32_t slots = block.ReadInt();
    const int32_t buffers = version >= 8 ? block.ReadInt() : 1;
    // Tested before SetCounts, so a damaged count never sizes an array.
    if (!CountFits(profiles, MAX_PROFILES) || !CountFits(slots, MAX_SLOTS) ||
        !CountFits(buffers, MAX_BUFFERS)) {
        block.FailBlock();
        return false;
    }
    SetCounts(profiles, slots, buffers);
    block >> m_optionFloatSets >> m_optionStringSets;
    if (version >= 7) block >> m_optionTables;
    if (version >= 5) block >> m_saveFloatSets >> m_saveStringSets;
    if (version >= 7) block >> m_saveTables;
    const int32_t nHeaderValues = block.ReadInt();
    cASSERT(nHeaderValues <= gcProfileHeader::MAX_VALUES);
    // The count bounds the loop over m_aHeaderValues, so it is tested here as well as asserted. A
    // smaller count is fine and leaves the remaining entries unchanged.
    if (!CountFits(nHeaderValues, gcProfileHeader::MAX_VALUES)) {
        block.FailBlock();
        return false;
    }
    for (int i = 0; i < nHeaderValues; ++i) block >> m_aHeaderValues[i];
    if (version >= 6) block >> m_title >> m_secondString;
    (void)pool;
    return !block.HasFailed();
}

// Initialize runs only after a successful read, and without its base call because cBase::Read has
// already handled the base. A false result can leave members partly read, since SetCounts may have
// run before the failure.
bool gcGameSettings::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cBase::Read(file, pool);
    if (ok) ok = ReadMembers(block, pool);
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

void gcGameSettings::SetCounts(int profiles, int slots, int buffers) {
    m_profiles.SetSize(profiles);
    // Slots and flags are emptied before they grow, so every element starts from the default
    // rather than keeping its old value. The buffers get only their number here; their bytes are
    // sized in ResizeBuffers.
    m_saveSlots.SetSize(0, gcSaveGameHeader());
    m_saveSlots.SetSize(slots, gcSaveGameHeader());
    m_buffers.SetSize(buffers, cArray<uint8_t>());
    m_validFlags.SetSize(0, 0);
    m_validFlags.SetSize(buffers, 0);
}

// A source of another type, or this object itself, changes nothing.
void gcGameSettings::CopyFrom(const cBase* source) {
    const auto* other = DynamicCast<gcGameSettings>(source);
    if (!other || other == this) return;
    m_optionFloatSets = other->m_optionFloatSets;
    m_optionStringSets = other->m_optionStringSets;
    m_optionTables = other->m_optionTables;
    m_saveFloatSets = other->m_saveFloatSets;
    m_saveStringSets = other->m_saveStringSets;
    m_saveTables = other->m_saveTables;
    // Pending requests come along with the buffers, flags and buffer number they refer to.
    m_nRequests = other->m_nRequests;
    m_nCurrentProfile = other->m_nCurrentProfile;
    m_nNumStoredProfiles = other->m_nNumStoredProfiles;
    m_nNewestStoredProfile = other->m_nNewestStoredProfile;
    m_storedProfiles = other->m_storedProfiles;
    for (int i = 0; i < gcProfileHeader::MAX_VALUES; ++i) m_aHeaderValues[i] = other->m_aHeaderValues[i];
    m_profiles = other->m_profiles;
    m_saveSlots = other->m_saveSlots;
    m_nNewestSlot = other->m_nNewestSlot;
    m_validFlags = other->m_validFlags;
    m_buffers = other->m_buffers;
    m_nRequestedBuffer = other->m_nRequestedBuffer;
    m_title = other->m_title;
    m_secondString = other->m_secondString;
    // The rings stay this object's own: a copy never joins another's subscribers.
}

// The result is the base's alone; the visits below do not change it. Sets are visited as children,
// tables and the owners of the two strings as references.
bool gcGameSettings::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                             uint32_t options) {
    const bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < m_optionFloatSets.GetSize(); ++i) visit.Child(m_optionFloatSets[i]);
    for (int i = 0; i < m_optionStringSets.GetSize(); ++i) visit.Child(m_optionStringSets[i]);
    for (int i = 0; i < m_optionTables.GetSize(); ++i) visit.Reference(m_optionTables[i]);
    for (int i = 0; i < m_saveFloatSets.GetSize(); ++i) visit.Child(m_saveFloatSets[i]);
    for (int i = 0; i < m_saveStringSets.GetSize(); ++i) visit.Child(m_saveStringSets[i]);
    for (int i = 0; i < m_saveTables.GetSize(); ++i) visit.Reference(m_saveTables[i]);
    visit.Reference(m_title.GetOwnerHandle());
    visit.Reference(m_secondString.GetOwnerHandle());
    return result;
}

// -- Initialize -----------------------------------------------------------------------------------

void gcGameSettings::ResizeBuffers(int count, int size) {
    // The cap also keeps a buffer no larger than the scratch array into which storage items are
    // loaded.
    if (size > MAX_SAVE_BUFFER_SIZE) size = MAX_SAVE_BUFFER_SIZE;
    m_buffers.SetSize(count, cArray<uint8_t>());
    for (int i = 0; i < count; ++i) {
        // Emptied first, so that all bytes become zero even when the size stays the same.
        m_buffers[i].SetSize(0, 0);
        m_buffers[i].SetSize(size, 0);
    }
    // The old contents are gone, so no buffer may still count as holding a stored game.
    m_validFlags.SetSize(0, 0);
    m_validFlags.SetSize(count, 0);
}

void gcGameSettings::InitializeSets(cMemPool* pool) {
    // Entries can be null and are then passed over.
    for (cBaseArray<gcFloatSet>* sets : {&m_optionFloatSets, &m_saveFloatSets})
        for (int i = 0; i < sets->GetSize(); ++i)
            if ((*sets)[i]) (*sets)[i]->Initialize(pool, false);
    for (cBaseArray<gcStringSet>* sets : {&m_optionStringSets, &m_saveStringSets})
        for (int i = 0; i < sets->GetSize(); ++i)
            if ((*sets)[i]) (*sets)[i]->Initialize(pool, false);
}

// Creates only the missing profiles but resets and renames every one present, so a second
// Initialize also discards the values of existing profiles.
void gcGameSettings::CreateProfiles(cMemPool* pool) {
    for (int i = 0; i < m_profiles.GetSize(); ++i) {
        if (!m_profiles[i]) m_profiles.SetAt(i, static_cast<gcProfile*>(cNewObject<gcProfile>(pool, this)));
        gcProfile* profile = m_profiles[i];
        if (!profile) continue;
        // The game may be read on the loader thread: the audio and the pads are the main
        // thread's, and take their defaults when a profile is reset or loaded there.
        profile->ResetValues();
        // Numbering starts at 1, so index 0 becomes "Profile1". The prefix and ten digits take 17
        // characters and the terminator, which fits.
        char name[24];
        std::snprintf(name, sizeof(name), "Profile%i", i + 1);
        profile->SetName(name);
        char16_t wide[24];
        cStrCopyNWA(wide, name, 24);
        profile->SetDisplayNames(wide);
    }
}

// Needs the buffer count that SetCounts left, and the profile count too. Without a pool argument,
// new objects go into the pool this object belongs to.
void gcGameSettings::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
    if (!pool) pool = cMemPool::GetPool(this);
    ResizeBuffers(m_buffers.GetSize(), ConfiguredBufferSize());
    cASSERTEXPR(GetSaveBufferSize() <= MAX_SAVE_BUFFER_SIZE, "GetSaveBufferSize( ) <= MAX_SAVE_BUFFER_SIZE",
                nullptr);
    [[maybe_unused]] const gcConfig* config = gcConfig::Get();
    cASSERTEXPR(!config || config->m_nProfileBufferSize <= gcConfig::MAX_OPTIONS_BUFFER_SIZE,
                "gcConfig::Get( )->m_nProfileBufferSize <= gcConfig::MAX_OPTIONS_BUFFER_SIZE", nullptr);
    // Given its full length once. The listings then overwrite entries, and m_nNumStoredProfiles,
    // not the array's size, tells how many are in use.
    m_storedProfiles.SetSize(MAX_STORED_PROFILES, gcProfileHeader());
    InitializeSets(pool);
    CreateProfiles(pool);
}

// -- Profiles -------------------------------------------------------------------------------------

gcProfile* gcGameSettings::GetProfile(int i) const {
    // Null for an index out of range, and also for an entry whose profile could not be created.
    return i >= 0 && i < m_profiles.GetSize() ? m_profiles[i] : nullptr;
}

int gcGameSettings::FindProfile(const gcProfile* profile) const {
    for (int i = 0; i < m_profiles.GetSize(); ++i)
        if (m_profiles[i] == profile) return i;
    return -1;
}

void gcGameSettings::GetItemTitle(char16_t* out, int size) const {
    // A title without text falls back to the default product name. Both copies are limited to
    // MAX_TITLE + 1 units, so a larger buffer does not get a longer title.
    if (!out || size <= 0) return;
    const gcString* title = m_title.GetItem();
    const char16_t* text = title ? title->GetText() : nullptr;
    if (text) {
        cStrCopyNW(out, text, size < MAX_TITLE + 1 ? size : MAX_TITLE + 1);
        return;
    }
    cStrCopyNWA(out, cConfigBase::DEFAULT_PRODUCT, size < MAX_TITLE + 1 ? size : MAX_TITLE + 1);
}

void gcGameSettings::ClearStoredStates() {
    if (gcMap* map = gcMap::Get()) map->ResetRegionStates();
}

// The region states are dropped only when the current profile is the one reset, while the event is
// raised for any profile and passes x on unchanged.
void gcGameSettings::OnProfileReset(const gcProfile* profile, float x) {
    if (profile && profile == GetCurrentProfile()) ClearStoredStates();
    if (gcGame* game = gcGame::Get()) game->RaiseEvent(gcGame::EVENT_PROFILERESET, x);
}

// Loading the current profile drops the region states as a reset does, but raises no event here.
void gcGameSettings::OnProfileLoaded(const gcProfile* profile) {
    if (profile && profile == GetCurrentProfile()) ClearStoredStates();
}

// -- Save buffers and requests --------------------------------------------------------------------

uint8_t* gcGameSettings::GetBuffer(int i) {
    return i >= 0 && i < m_buffers.GetSize() ? m_buffers[i].GetData() : nullptr;
}

// Files a request and returns. Without a game or a map it is ignored silently; a bad index or a
// missing profile is reported. There is one m_nRequestedBuffer for both kinds of request, so the
// last accepted call decides the buffer.
void gcGameSettings::SaveGameCapture(int i) {
    if (!gcGame::Get() || !gcMap::Get()) return;
    if (i < 0 || i >= m_buffers.GetSize()) {
        Report("SaveGameCapture: Invalid save buffer index [%i].", i);
        return;
    }
    if (!GetCurrentProfile()) {
        cREPORT("SaveGameCapture: No current profile set.");
        return;
    }
    m_nRequests |= REQUEST_SAVE;
    m_nRequestedBuffer = i;
}

void gcGameSettings::SaveGameRestore(int i) {
    if (i < 0 || i >= m_buffers.GetSize()) {
        Report("SaveGameRestore: Invalid save buffer index [%i].", i);
        return;
    }
    // A buffer can be restored only once its flag is set, as SaveGameLoadFile does after a
    // successful load.
    if (!IsBufferValid(i)) {
        cREPORT("SaveGameRestore: Could not restore save game, game state has not been stored.");
        return;
    }
    if (!GetCurrentProfile()) {
        cREPORT("SaveGameRestore: No current profile set.");
        return;
    }
    // Comes after all checks, so a refused restore leaves the dialogs open.
    gcViewport::CloseAllDialogs();
    m_nRequests |= REQUEST_RESTORE;
    m_nRequestedBuffer = i;
}

// A negative group clears every region state; a group with a set of 0 or more clears that one set;
// a group with a negative set does nothing.
void gcGameSettings::SaveGameClear(int group, int set) {
    gcMap* map = gcMap::Get();
    if (!map) return;
    if (group < 0) {
        // Read before the reset, which would leave nothing to measure. It decides only whether the
        // clearing is logged.
        const bool held = map->GetRegionStateUsed() > 0;
        map->ResetRegionStates();
        if (held) cLogInfo("SaveGameClear: All map/region states cleared.");
    } else if (set >= 0) {
        cLogInfo("SaveGameClear: Clearing region set [%i / %i]", group, set);
        map->ClearRegionSetState(group, set);
    }
}
