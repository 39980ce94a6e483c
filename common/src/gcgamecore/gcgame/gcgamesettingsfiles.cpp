// The settings' file operations: save-game items of the current profile, the listings that fill
// the slot and stored-profile lists, deletion, the empty items beside a profile, the lock item,
// the space queries and the subscriber rings.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "eengine/esave/ememcardloadrequest.h"
#include "eengine/esave/ememcardplatform.h"
#include "eengine/esave/ememcardsaverequest.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

namespace {

constexpr const char* LOCK_NAME = "Lock";
constexpr char16_t LOCK_TEXT[] = u"Lock";
// A storage status that listings count as a damaged item.
constexpr int32_t STATUS_UNREADABLE = 12;
// The status that ends a slot listing.
constexpr int32_t STATUS_STOP_LISTING = 3;

// Storage items are read into this before they are taken: a refused item changes nothing.
uint8_t s_aItemScratch[gcGameSettings::MAX_SAVE_BUFFER_SIZE];

struct cItemName {
    char sz[64];
    // Slots count from 0 in the code and from 1 in item names, so slot 0 is stored under number 1.
    cItemName(const char* profile, int slot) {
        std::snprintf(sz, sizeof(sz), gcGameSettings::SLOT_FORMAT, profile, slot + 1);
    }
};

// 4096 bytes without a configuration, and at most MAX_OPTIONS_BUFFER_SIZE with one.
int32_t ProfileBufferSize() {
    const gcConfig* config = gcConfig::Get();
    int32_t size = config ? static_cast<int32_t>(config->m_nProfileBufferSize) : 4096;
    return size < static_cast<int32_t>(gcConfig::MAX_OPTIONS_BUFFER_SIZE) ? size
                                                                          : gcConfig::MAX_OPTIONS_BUFFER_SIZE;
}

// A string value's text as a profile name: narrow, at most the header's 10 characters.
void ValueName(const gcStringValue* value, char* out, int size) {
    gcGameSettings::GetTitle(value, out,
                             size < gcProfileHeader::NAME_SIZE ? size : gcProfileHeader::NAME_SIZE);
}

// The bytes land in the shared scratch array, so a caller must copy them out before the next load.
// The size may not exceed MAX_SAVE_BUFFER_SIZE. The exact outcome stays in the platform's status,
// which the listings read after this call.
bool LoadItem(const char* folder, const char* name, int32_t size) {
    eMemCardLoadRequest request;
    request.m_szFolder = folder;
    request.m_szName = name;
    // The same build id that SaveProfileItem puts into the items it writes.
    request.m_nHeader = cCore::GetBuildId();
    request.m_pData = s_aItemScratch;
    request.m_nSize = size;
    eMemCardPlatform::Load(request);
    return eMemCardPlatform::GetStatus() == eMemCardPlatform::STATUS_OK;
}

}  // namespace

// -- Queries --------------------------------------------------------------------------------------

const gcProfileHeader* gcGameSettings::GetStoredProfile(int i) const {
    // Both limits apply: the array keeps its full length, and entries past m_nNumStoredProfiles
    // are not part of the list.
    return i >= 0 && i < m_nNumStoredProfiles && i < m_storedProfiles.GetSize() ? &m_storedProfiles[i]
                                                                                : nullptr;
}

int gcGameSettings::FindStoredProfile(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < m_nNumStoredProfiles && i < m_storedProfiles.GetSize(); ++i)
        if (cStrCompare(m_storedProfiles[i].m_szName, name, true) == 0) return i;
    return -1;
}

int gcGameSettings::FindStoredProfile(const gcStringValue* name) const {
    if (!name) return -1;
    char text[gcProfileHeader::NAME_SIZE];
    // The name is shortened as stored names are before it is compared, so a longer text can still
    // match by its beginning.
    ValueName(name, text, sizeof(text));
    return FindStoredProfile(text);
}

// An unknown name gives false: the search returns -1, for which GetStoredProfile answers null. The
// two lookups below rely on the same chain.
bool gcGameSettings::IsStoredProfileDamaged(const gcStringValue* name) const {
    const gcProfileHeader* header = GetStoredProfile(FindStoredProfile(name));
    return header && header->m_nDamaged != 0;
}

// An unknown name and an index out of range both give 0, which a caller cannot tell from a stored
// zero.
float gcGameSettings::GetStoredProfileValue(const gcStringValue* name, int i) const {
    const gcProfileHeader* header = GetStoredProfile(FindStoredProfile(name));
    return header && i >= 0 && i < gcProfileHeader::MAX_VALUES ? header->m_afValues[i] : 0.0f;
}

int32_t gcGameSettings::GetStoredProfilePlayTime(const gcStringValue* name) const {
    const gcProfileHeader* header = GetStoredProfile(FindStoredProfile(name));
    return header ? header->m_nTime : 0;
}

const gcSaveGameHeader* gcGameSettings::GetSlot(int i) const {
    return i >= 0 && i < m_saveSlots.GetSize() ? &m_saveSlots[i] : nullptr;
}

// A slot counts as used when it is damaged or when its map is one the game knows. Without a game,
// only damaged slots count.
int gcGameSettings::CountUsedSlots() const {
    const gcGame* game = gcGame::Get();
    int used = 0;
    for (int i = 0; i < m_saveSlots.GetSize(); ++i)
        if (m_saveSlots[i].m_nDamaged || (game && game->GetMapIndex(m_saveSlots[i].m_mapGUID) >= 0)) ++used;
    return used;
}

// The room for one whole profile: its own buffer plus a save buffer for each slot.
int32_t gcGameSettings::GetProfileStorageSize() const {
    return eMemCardPlatform::SaveSize(ProfileBufferSize(), m_saveSlots.GetSize(), GetSaveBufferSize());
}

// SaveGameSaveFile takes a result above zero as a lack of space and gives up; zero means there is
// enough.
int32_t gcGameSettings::GetSpaceNeededForProfile(const char* name) const {
    return eMemCardPlatform::GetSpaceNeeded(name, SLOT_FORMAT, ProfileBufferSize(), m_saveSlots.GetSize(),
                                            GetSaveBufferSize());
}

// One intact stored profile that needs no more space settles the answer as 0, whatever name is
// asked for. Otherwise the answer is the need of the named profile, or the size of a whole one
// when no name is given.
int32_t gcGameSettings::GetSpaceNeeded(const gcStringValue* name) const {
    for (int i = 0; i < m_nNumStoredProfiles; ++i) {
        const gcProfileHeader* header = GetStoredProfile(i);
        if (header && !header->m_nDamaged && GetSpaceNeededForProfile(header->m_szName) == 0) return 0;
    }
    if (!name) return GetProfileStorageSize();
    char text[gcProfileHeader::NAME_SIZE];
    ValueName(name, text, sizeof(text));
    return GetSpaceNeededForProfile(text);
}

void gcGameSettings::GetTitle(const gcStringValue* value, char* out, int size) {
    if (!out || size <= 0) return;
    // Set before the value is tested, so a null value yields an empty string rather than leftover
    // bytes.
    out[0] = '\0';
    if (!value) return;
    char16_t wide[4096];
    wide[0] = u'\0';
    value->GetText(wide, 4096);
    cStrCopyNA(out, wide, size);
}

// -- Save-game items ------------------------------------------------------------------------------

bool gcGameSettings::CheckSaveFile(int slot, int buffer) const {
    // All checks are made before SaveGameSaveFile touches the storage or the buffer, so a refused
    // call changes neither.
    if (buffer < 0 || buffer >= m_buffers.GetSize()) {
        Report("SaveGameSaveFile: Invalid save buffer index [%i].", buffer);
        return false;
    }
    if (!IsBufferValid(buffer)) {
        cREPORT("SaveGameSaveFile: Could not save game, no checkpoint has been made.");
        return false;
    }
    if (slot < 0 || slot >= m_saveSlots.GetSize()) {
        Report("SaveGameSaveFile: Cannot save save game [%i] maxSaveGames [%i]", slot, m_saveSlots.GetSize());
        return false;
    }
    // The caller dereferences the current profile without a test of its own and depends on this
    // one.
    if (!GetCurrentProfile()) {
        cREPORT("SaveGameSaveFile: No current profile set.");
        return false;
    }
    return true;
}

// A save buffer begins with a gcSaveGameHeader. It is copied out, changed and copied back with
// memcpy, which avoids treating raw bytes as a header object. The buffer must hold at least a
// header's size. Only the play time changes: it becomes the value at the time of saving, not at
// the capture.
int32_t gcGameSettings::RefreshSlotHeader(int buffer) {
    gcSaveGameHeader header;
    std::memcpy(&header, m_buffers[buffer].GetData(), sizeof(header));
    header.m_nPlayTime = gcProfile::GetPlayerOneTime();
    std::memcpy(m_buffers[buffer].GetData(), &header, sizeof(header));
    return header.m_nPlayTime;
}

// The result has several sources: -1 for a failed check, a positive number when space is lacking,
// a storage status when the item could not be written, and otherwise the result of saving the
// profile.
int32_t gcGameSettings::SaveGameSaveFile(int slot, int buffer, bool overwrite) {
    if (!CheckSaveFile(slot, buffer)) return -1;
    gcProfile& profile = *GetCurrentProfile();
    const int32_t need = GetSpaceNeededForProfile(profile.GetName());
    if (need > 0) return need;
    const cItemName item(profile.GetName(), slot);
    // Without permission to overwrite, an existing item ends the call before anything is written,
    // and the status is set so that later readers of it see the reason.
    if (!overwrite && eMemCardPlatform::Exists(profile.GetName(), item.sz))
        return eMemCardPlatform::SetStatus(eMemCardPlatform::STATUS_EXISTS);
    // Left until the refusals are past, so a call that stops above does not alter the buffer.
    const int32_t time = RefreshSlotHeader(buffer);
    SaveProfileItem(profile, item.sz, m_buffers[buffer].GetData(), m_buffers[buffer].GetSize(), overwrite);
    if (eMemCardPlatform::GetStatus() != eMemCardPlatform::STATUS_OK) return eMemCardPlatform::GetStatus();
    // The slot in memory is updated only after the item was stored, which keeps it in step without
    // a new listing. The GUID is that of the current map, or a default one without a map.
    gcSaveGameHeader& header = m_saveSlots[slot];
    header.m_nDamaged = 0;
    header.m_nPlayTime = time;
    const gcMap* map = gcMap::Get();
    header.m_mapGUID = map ? map->GetGUID() : cGUID();
    // The profile's own item comes last, once the slot's item is known to be stored.
    return profile.Save(false, true, false);
}

// Fills a buffer from storage and marks it valid, which is what SaveGameRestore asks for. The
// running game is not changed here.
void gcGameSettings::SaveGameLoadFile(int slot, int buffer) {
    if (slot < 0 || slot >= m_saveSlots.GetSize()) {
        Report("SaveGameLoadFile: Cannot load save game [%i]", slot);
        return;
    }
    if (buffer < 0 || buffer >= m_buffers.GetSize()) {
        Report("SaveGameLoadFile: Invalid save buffer index [%i].", buffer);
        return;
    }
    const gcProfile* profile = GetCurrentProfile();
    if (!profile) {
        cREPORT("SaveGameLoadFile: No current profile set.");
        return;
    }
    const cItemName item(profile->GetName(), slot);
    if (!LoadItem(profile->GetName(), item.sz, GetSaveBufferSize())) {
        cLogWarning("Save game [%s:%i] not loaded: storage status [%i].", profile->GetName(), slot,
                    eMemCardPlatform::GetStatus());
        return;
    }
    // Copies the buffer's full length; ResizeBuffers keeps that within the scratch array's size.
    std::memcpy(m_buffers[buffer].GetData(), s_aItemScratch, m_buffers[buffer].GetSize());
    m_validFlags[buffer] = 1;
    cLogInfo("Save game [%s:%i] loaded into buffer [%i].", profile->GetName(), slot, buffer);
}

void gcGameSettings::SaveGameDeleteFile(int slot, bool force) {
    if (slot < 0 || slot >= m_saveSlots.GetSize()) {
        Report("Cannot delete save game [%i]", slot);
        return;
    }
    const gcProfile* profile = GetCurrentProfile();
    if (!profile) {
        cREPORT("SaveGameDeleteFile: No current profile set");
        return;
    }
    const cItemName item(profile->GetName(), slot);
    eMemCardPlatform::Delete(profile->GetName(), item.sz, force);
    // Listing again refreshes the slot headers and the newest slot. After a failed deletion the
    // old list stands.
    if (eMemCardPlatform::GetStatus() == eMemCardPlatform::STATUS_OK) SaveGameListGames();
}

// -- Listings -------------------------------------------------------------------------------------

void gcGameSettings::ListSlot(int slot, bool profileExists, uint64_t& newest) {
    // SaveGameListGames has already made sure that there is a current profile.
    const gcProfile& profile = *GetCurrentProfile();
    const cItemName item(profile.GetName(), slot);
    uint64_t time = 0;
    // The newest slot is judged by item time before the load, so a damaged item can be the newest.
    // The test for a negative slot lets the first item in even at time 0, and equal times keep the
    // lower slot: times 0, 50 and 50 give slot 1.
    if (eMemCardPlatform::Exists(profile.GetName(), item.sz, &time) && (m_nNewestSlot < 0 || time > newest)) {
        newest = time;
        m_nNewestSlot = slot;
    }
    // The returned bool is ignored because the switch needs the exact status.
    LoadItem(profile.GetName(), item.sz, GetSaveBufferSize());
    switch (eMemCardPlatform::GetStatus()) {
        case eMemCardPlatform::STATUS_OK:
            // Only the header at the start of the item is kept; the rest stays in the scratch
            // array until the next load.
            std::memcpy(&m_saveSlots[slot], s_aItemScratch, sizeof(gcSaveGameHeader));
            break;
        case eMemCardPlatform::STATUS_NOT_FOUND:
            // WriteSaveFile gives every slot of a profile an item, so one missing beside an
            // existing profile counts as damage. Without a stored profile the slot simply stays
            // empty.
            if (profileExists) m_saveSlots[slot].m_nDamaged = 1;
            break;
        case eMemCardPlatform::STATUS_DAMAGED:
        case STATUS_UNREADABLE:
            m_saveSlots[slot].m_nDamaged = 1;
            break;
        default:
            break;
    }
}

void gcGameSettings::SaveGameListGames() {
    m_nNewestSlot = -1;
    // Cleared before any check, so a listing that stops early shows empty slots rather than those
    // of an earlier listing.
    for (int i = 0; i < m_saveSlots.GetSize(); ++i) m_saveSlots[i] = gcSaveGameHeader();
    eMemCardPlatform::CheckDevice();
    if (eMemCardPlatform::GetStatus() != eMemCardPlatform::STATUS_OK) return;
    const gcProfile* profile = GetCurrentProfile();
    if (!profile) {
        cREPORT("SaveGameListGames: No current profile set");
        return;
    }
    const bool profileExists = eMemCardPlatform::Exists(profile->GetName(), profile->GetName());
    uint64_t newest = 0;
    for (int slot = 0; slot < m_saveSlots.GetSize(); ++slot) {
        ListSlot(slot, profileExists, newest);
        // The status is the one ListSlot's load left behind. Slots not reached keep their default
        // headers.
        if (eMemCardPlatform::GetStatus() == STATUS_STOP_LISTING) break;
    }
    // Checks the device again, so that the listing does not end with the last slot's status, such
    // as not found.
    eMemCardPlatform::CheckDevice();
}

// Puts one storage folder into the list at index. The caller's index and newest time move on only
// when the profile is accepted, so a refused folder leaves no gap.
bool gcGameSettings::AcceptStoredProfile(const char* name, uint64_t time, int& index, uint64_t& newest) {
    // The name comes from the folder, never from the item's bytes: a longer one cannot be held.
    if (cStrLength(name) >= gcProfileHeader::NAME_SIZE || !eMemCardPlatform::IsPlainName(name)) return false;
    // A profile's own item bears the same name as its folder.
    LoadItem(name, name, ProfileBufferSize());
    const int32_t status = eMemCardPlatform::GetStatus();
    // Damaged items pass and stay in the list; other failures drop the folder.
    if (status != eMemCardPlatform::STATUS_OK && status != eMemCardPlatform::STATUS_DAMAGED &&
        status != STATUS_UNREADABLE)
        return false;
    if (index >= m_storedProfiles.GetSize()) return false;
    if (m_nNewestStoredProfile < 0 || time > newest) {
        newest = time;
        m_nNewestStoredProfile = index;
    }
    gcProfileHeader& header = m_storedProfiles[index];
    // Reset first, because a damaged item's bytes are not copied: its play time and values then
    // stay at their defaults.
    header = gcProfileHeader();
    const bool damaged = status != eMemCardPlatform::STATUS_OK;
    if (!damaged) std::memcpy(&header, s_aItemScratch, sizeof(header));
    header.m_nDamaged = status == eMemCardPlatform::STATUS_DAMAGED ? 1 : 0;
    // Clears the name bytes that came with the item, so nothing of them remains behind a shorter
    // folder name.
    std::memset(header.m_szName, 0, sizeof(header.m_szName));
    cStrCopyN(header.m_szName, name, gcProfileHeader::NAME_SIZE);
    // Subscribers hear of an item only when the list grows; entries overwritten by a new listing
    // send no notice. With two profiles known and three found, the first two are replaced silently
    // and the third raises the count to 3 and is announced as item 3.
    if (index == m_nNumStoredProfiles) {
        ++m_nNumStoredProfiles;
        cListSubscriber::NotifyItemAdded(Ring(RING_PROFILES), static_cast<float>(index + 1));
    }
    ++index;
    return true;
}

// Removes the entries past count, last one first, so the positions in the notices stay right:
// going from five to three announces 5, then 4. A count of zero sends a single cleared notice
// instead, even if the list was already empty.
void gcGameSettings::TrimStoredProfiles(int count) {
    if (count == 0) {
        m_nNumStoredProfiles = 0;
        cListSubscriber::NotifyListCleared(Ring(RING_PROFILES));
        return;
    }
    while (m_nNumStoredProfiles > count) {
        cListSubscriber::NotifyItemRemoved(Ring(RING_PROFILES), static_cast<float>(m_nNumStoredProfiles));
        --m_nNumStoredProfiles;
    }
}

void gcGameSettings::ListStoredProfiles() {
    // Without a usable device the list is emptied and the subscribers are told, so that no old
    // profiles remain on show.
    if (!eMemCardPlatform::CheckDevice() || eMemCardPlatform::GetStatus() != eMemCardPlatform::STATUS_OK) {
        m_nNumStoredProfiles = 0;
        m_nNewestStoredProfile = -1;
        cListSubscriber::NotifyListCleared(Ring(RING_PROFILES));
        return;
    }
    m_nNewestStoredProfile = -1;
    // Starts at 0 while m_nNumStoredProfiles keeps its old value; comparing the two is how
    // AcceptStoredProfile tells a new entry from a replaced one.
    int index = 0;
    uint64_t newest = 0;
    cFixedString name;
    uint64_t time = 0;
    while (eMemCardPlatform::ListSaves("", &name, &time))
        AcceptStoredProfile(name.c_str(), time, index, newest);
    // The index now equals the number of accepted profiles, so whatever an earlier, longer listing
    // left behind it goes.
    TrimStoredProfiles(index);
}

// -- Profiles and empty items ---------------------------------------------------------------------

void gcGameSettings::DeleteProfile(int index, bool force) {
    const gcProfileHeader* header = GetStoredProfile(index);
    if (!header) {
        Report("Cannot delete saved profile [%i]", index);
        return;
    }
    char name[gcProfileHeader::NAME_SIZE];
    // A copy of the name serves the deletion and the log, independent of the list entry it came
    // from.
    cStrCopyN(name, header->m_szName, sizeof(name));
    eMemCardPlatform::Delete(name, name, force);
    // Success is only logged. The list keeps its entry until ListStoredProfiles runs again.
    if (eMemCardPlatform::GetStatus() == eMemCardPlatform::STATUS_OK)
        cLogInfo("gcProfile: [%s] deleted.", name);
}

// Stores a profile's items, each in the folder named after the profile. The request holds pointers
// to the local title, the names and the caller's data, so all of them must stay alive through the
// Save call.
int32_t gcGameSettings::SaveProfileItem(const gcProfile& profile, const char* item, const void* data,
                                        int size, bool overwrite) const {
    char16_t title[MAX_TITLE + 1];
    GetItemTitle(title, MAX_TITLE + 1);
    eMemCardSaveRequest request;
    request.m_szFolder = profile.GetName();
    request.m_szName = item;
    request.m_szTitle = title;
    request.m_szDisplayName1 = profile.GetDisplayName(0);
    request.m_szDisplayName2 = profile.GetDisplayName(1);
    request.m_nHeader = cCore::GetBuildId();
    request.m_pData = data;
    request.m_nSize = size;
    request.m_bOverwrite = overwrite;
    request.m_bFlag = true;
    eMemCardPlatform::Save(request);
    return eMemCardPlatform::GetStatus();
}

// Makes sure that each slot of the profile has an item, writing zeros where one is missing. With
// reset set, every slot is overwritten with zeros, saved games included. The first failed write
// ends the loop and leaves its status for the caller; with no buffers there is nothing to do.
bool gcGameSettings::WriteSaveFile(const gcProfile& profile, bool reset) {
    if (m_buffers.GetSize() == 0) return true;
    // The empty items' zeros are made only when one is written.
    bool zeroed = false;
    for (int slot = m_saveSlots.GetSize() - 1; slot >= 0; --slot) {
        const cItemName item(profile.GetName(), slot);
        if (!reset && eMemCardPlatform::Exists(profile.GetName(), item.sz)) continue;
        // Once is enough, because nothing in this loop loads into the scratch array.
        if (!zeroed) std::memset(s_aItemScratch, 0, GetSaveBufferSize());
        zeroed = true;
        if (SaveProfileItem(profile, item.sz, s_aItemScratch, GetSaveBufferSize(), true) != 0) return false;
    }
    // The checks for existing items may have left another status, which would make this success
    // look like a failure.
    eMemCardPlatform::SetStatus(eMemCardPlatform::STATUS_OK);
    return true;
}

int32_t gcGameSettings::FormatStorage() {
    eMemCardPlatform::Format();
    return eMemCardPlatform::GetStatus();
}

// Writes a small item of four zero bytes whose folder and item share one name. Its header is a
// fixed 1 rather than the build id, so the lock does not change with the build.
void gcGameSettings::WriteLock() {
    const uint32_t data = 0;
    eMemCardSaveRequest request;
    request.m_szFolder = LOCK_NAME;
    request.m_szName = LOCK_NAME;
    request.m_szTitle = LOCK_TEXT;
    request.m_szDisplayName1 = LOCK_TEXT;
    request.m_szDisplayName2 = LOCK_TEXT;
    request.m_nHeader = 1;
    request.m_pData = &data;
    request.m_nSize = sizeof(data);
    request.m_bOverwrite = true;
    request.m_bFlag = false;
    eMemCardPlatform::Save(request);
}

// Drops the answer of Exists, so the call matters only for what it does within eMemCardPlatform.
void gcGameSettings::CheckLock() { eMemCardPlatform::Exists(LOCK_NAME, LOCK_NAME); }

// -- Subscribers ----------------------------------------------------------------------------------

void gcGameSettings::AddSubscriber(int ring, cListSubscriber* subscriber) {
    if (!subscriber) return;
    cASSERT(subscriber->pNext == NULL && subscriber->pPrev == NULL);
    // A subscriber that already has a neighbour is in a ring; linking it again would break that
    // ring, so it is refused here as well as asserted.
    if (subscriber->pNext || subscriber->pPrev) return;
    cListSubscriber::LinkToRing(Ring(ring), subscriber);
    // Brings a new subscriber up to date with one call per item, counted from 1: three stored
    // profiles give 1, 2 and 3. For the slot ring the count is the number of slots, empty ones
    // included.
    const int count = ring == RING_SLOTS ? m_saveSlots.GetSize() : m_nNumStoredProfiles;
    for (int i = 0; i < count; ++i) subscriber->OnItemAdded(static_cast<float>(i + 1));
}

// The ring must be the one the subscriber was added to.
void gcGameSettings::RemoveSubscriber(int ring, cListSubscriber* subscriber) {
    cListSubscriber::UnlinkFromRing(Ring(ring), subscriber);
}
