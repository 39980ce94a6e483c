#pragma once
// The game's settings part: what a profile and a save game store, the profiles, the save buffers
// and the two lists that interface screens show (the current profile's save slots and the
// profiles found in storage), with the requests that scripts latch and the map update carries out
// between frames. Type "gcGameSettings", "Game Settings", id 435, parent cBase, made by id.
//
// Its record is a version-8 block (4 to 8 read): the cBase part; the counts of profile slots,
// save slots and save buffers (from 8; older data has one buffer); the profile option float and
// string sets, then tables (from 7); the save-game float and string sets (from 5), then tables
// (from 7); the header-value count (at most gcProfileHeader::MAX_VALUES) and references; the title
// and a second string reference (from 6). Initialize runs after a read.
//
// Set references name a set by its enumeration and a value by that enumeration's entry.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcprofileheader.h"
#include "gcgamecore/gcgame/gcsavegameheader.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "gcgamecore/gcscript/gcstringtable.h"

class cListSubscriber;
class gcGame;
class gcMap;
class gcStringValue;
class gcTableTemplate;

class gcGameSettings : public cBase {
public:
    static constexpr uint32_t VERSION = 8;
    static constexpr uint32_t OLDEST = 4;
    // Request bits: a capture or a restore requested, a restore loading another map, a restore
    // running.
    static constexpr uint32_t REQUEST_SAVE = 0x1;
    static constexpr uint32_t REQUEST_RESTORE = 0x2;
    static constexpr uint32_t REQUEST_RESTORE_MAP = 0x4;
    static constexpr uint32_t REQUEST_RESTORING = 0x8;
    static constexpr int MAX_SAVE_BUFFER_SIZE = 0x48000;
    static constexpr int MAX_STORED_PROFILES = 5;
    // The title of items when the title reference names nothing, and its longest text.
    static constexpr int MAX_TITLE = 64;
    // The two subscriber rings.
    enum eRing : int { RING_SLOTS = 0, RING_PROFILES = 1, NUM_RINGS = 2 };
    // The save-game item name of a slot: the profile's name and the slot from 1.
    static constexpr const char* SLOT_FORMAT = "%s%i.sav";

    using TableRef = cHandleT<gcTableTemplate>;

    static cType* Type();

    explicit gcGameSettings(cBase* owner = nullptr);
    ~gcGameSettings() override;
    gcGameSettings(const gcGameSettings&) = delete;
    gcGameSettings& operator=(const gcGameSettings&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field; profiles are cloned.
    void CopyFrom(const cBase* source) override;
    // The six definition arrays in record order, then the title and the second string reference.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The base's set-up when callBase is set; buffers of the configured save size, zeroed and not
    // valid; five empty stored-profile headers; the sets; a reset profile "Profile%i" per slot.
    void Initialize(cMemPool* pool, bool callBase) override;

    // -- Definitions --
    cBaseArray<gcFloatSet>& GetOptionFloatSets() { return m_optionFloatSets; }
    cBaseArray<gcStringSet>& GetOptionStringSets() { return m_optionStringSets; }
    cArray<TableRef>& GetOptionTables() { return m_optionTables; }
    cBaseArray<gcFloatSet>& GetSaveFloatSets() { return m_saveFloatSets; }
    cBaseArray<gcStringSet>& GetSaveStringSets() { return m_saveStringSets; }
    cArray<TableRef>& GetSaveTables() { return m_saveTables; }
    const cBaseArray<gcFloatSet>& GetOptionFloatSets() const { return m_optionFloatSets; }
    const cBaseArray<gcStringSet>& GetOptionStringSets() const { return m_optionStringSets; }
    const cArray<TableRef>& GetOptionTables() const { return m_optionTables; }
    const cBaseArray<gcFloatSet>& GetSaveFloatSets() const { return m_saveFloatSets; }
    const cBaseArray<gcStringSet>& GetSaveStringSets() const { return m_saveStringSets; }
    const cArray<TableRef>& GetSaveTables() const { return m_saveTables; }
    gcEnumerationEntryRef& GetHeaderValueRef(int i) { return m_aHeaderValues[i & 1]; }
    gcStringRef& GetTitleRef() { return m_title; }
    gcStringRef& GetSecondStringRef() { return m_secondString; }
    // Sizes the record's counts stand for (what Read does with them); Initialize fills them.
    void SetCounts(int profiles, int slots, int buffers);

    // -- Profiles --
    int GetNumProfiles() const { return m_profiles.GetSize(); }
    gcProfile* GetProfile(int i) const;
    // The first position holding the profile; -1 when none does.
    int FindProfile(const gcProfile* profile) const;
    // The profile of the current index; null outside the profiles.
    gcProfile* GetCurrentProfile() const { return GetProfile(m_nCurrentProfile); }
    int GetCurrentProfileIndex() const { return m_nCurrentProfile; }
    void SetCurrentProfile(int i) { m_nCurrentProfile = i; }
    // The title of items into out (at most size - 1 characters): the title string's text, or the
    // product name.
    void GetItemTitle(char16_t* out, int size) const;
    // With P current, the stored map and region states are cleared; then "OnProfileReset" is
    // raised with x.
    void OnProfileReset(const gcProfile* profile, float x);
    // With P current, the stored map and region states are cleared.
    void OnProfileLoaded(const gcProfile* profile);

    // -- Save buffers and requests --
    int GetNumBuffers() const { return m_buffers.GetSize(); }
    // Bytes of buffer 0; 0 without buffers.
    int GetSaveBufferSize() const { return m_buffers.GetSize() > 0 ? m_buffers[0].GetSize() : 0; }
    bool IsBufferValid(int i) const { return i >= 0 && i < m_validFlags.GetSize() && m_validFlags[i] != 0; }
    // The bytes of buffer i; null outside the buffers.
    uint8_t* GetBuffer(int i);
    int GetRequestedBuffer() const { return m_nRequestedBuffer; }
    // Requests a capture into buffer i at the next safe point; refused with a report for a bad
    // index or without a current profile, and ignored without a game or a map.
    void SaveGameCapture(int i);
    // Requests a restore of buffer i; refused with a report for a bad index, a buffer that holds
    // no state or no current profile.
    void SaveGameRestore(int i);
    // The map update's step, once a frame (gcgamesettingsrequests.cpp): the capture when
    // requested, else the restore. A capture waits while a region load has run for at most one
    // loader frame; it writes the header, the profile's save-game variables, the map's dynamic
    // objects, the game's save state and the object batch, and a state larger than the buffer
    // leaves the buffer as it was. A restore of a state captured on another map of the game
    // schedules that map and continues there; on the same map it reads the whole state with
    // script events blocked. A request that cannot run ends with one report.
    void ProcessRequests();
    // The map start's step while a restore loads another map: the restore of the requested
    // buffer is requested on the new map.
    void RestoreAtMapStart();
    uint32_t GetRequests() const { return m_nRequests; }
    void SetRequests(uint32_t requests) { m_nRequests |= requests; }
    // Drops the capture and restore requests.
    void ClearRequests() { m_nRequests &= ~(REQUEST_SAVE | REQUEST_RESTORE); }
    // A restore is running.
    bool IsRestoring() const { return (m_nRequests & REQUEST_RESTORING) != 0; }
    bool IsRestoringGame() const { return IsRestoring(); }
    // A restore loads another map, which restores the rest of the state when it starts.
    bool IsRestoringMap() const { return (m_nRequests & REQUEST_RESTORE_MAP) != 0; }
    // g below 0: the map's whole state store is emptied; g and r at least 0: that region set's
    // states are dropped; otherwise nothing. Nothing without a map.
    void SaveGameClear(int group, int set);

    // -- Lists (gcgamesettingsfiles.cpp) --
    int GetNumStoredProfiles() const { return m_nNumStoredProfiles; }
    // The save-game flag that the save-game operations set; true at program start.
    static bool GetSaveGameFlag() { return s_bSaveGameFlag; }
    static void SetSaveGameFlag(bool on) { s_bSaveGameFlag = on; }
    // The index of the stored profile written last; -1 for none.
    int GetNewestStoredProfile() const { return m_nNewestStoredProfile; }
    // Header i of the stored-profile list; null outside the listed ones.
    const gcProfileHeader* GetStoredProfile(int i) const;
    // The listed profile of that name (ASCII case-insensitive); -1 when none.
    int FindStoredProfile(const char* name) const;
    // The same for a string value's text; -1 without a value.
    int FindStoredProfile(const gcStringValue* name) const;
    bool HasStoredProfile(const gcStringValue* name) const { return FindStoredProfile(name) >= 0; }
    bool IsStoredProfileDamaged(const gcStringValue* name) const;
    // Header value i (0 or 1) of the found profile; 0.0 otherwise.
    float GetStoredProfileValue(const gcStringValue* name, int i) const;
    // Play time of the found profile; 0 otherwise.
    int32_t GetStoredProfilePlayTime(const gcStringValue* name) const;
    int GetNumSlots() const { return m_saveSlots.GetSize(); }
    // Slot header i; null outside the slots.
    const gcSaveGameHeader* GetSlot(int i) const;
    // The slot written last; -1 before a listing or when none exists.
    int GetNewestSlot() const { return m_nNewestSlot; }
    // Slots that are damaged or name a map of the game.
    int CountUsedSlots() const;
    // The storage a whole profile with all its save games takes.
    int32_t GetProfileStorageSize() const;
    // The bytes still missing to store that profile with all its slots; 0 when it fits.
    int32_t GetSpaceNeededForProfile(const char* name) const;
    // 0 when one undamaged stored profile needs no more space; else the whole profile's size, or
    // with a name the space that profile still needs.
    int32_t GetSpaceNeeded(const gcStringValue* name) const;
    // The value's text as narrow text, at most size - 1 characters.
    static void GetTitle(const gcStringValue* value, char* out, int size);
    // List item ids: i + 1 inside the list, else 0.
    int GetSlotId(int i) const { return i >= 0 && i < m_saveSlots.GetSize() ? i + 1 : 0; }
    int GetStoredProfileId(int i) const { return i >= 0 && i < m_nNumStoredProfiles ? i + 1 : 0; }

    // -- File operations (gcgamesettingsfiles.cpp); results are in the storage status --
    // Writes buffer i to slot s of the current profile, then saves the profile; the status, or
    // the bytes missing (status 8).
    int32_t SaveGameSaveFile(int slot, int buffer, bool overwrite);
    // Loads slot s of the current profile into buffer i, which becomes valid.
    void SaveGameLoadFile(int slot, int buffer);
    void SaveGameDeleteFile(int slot, bool force);
    // Refills the save-slot list of the current profile.
    void SaveGameListGames();
    // Refills the stored-profile list from the save root's folders.
    void ListStoredProfiles();
    void DeleteProfile(int index, bool force);
    // The profile's empty save-game items: only missing ones, or all of them with reset.
    bool WriteSaveFile(const gcProfile& profile, bool reset);
    int32_t FormatStorage();
    void WriteLock();
    // Status 0 when the lock item exists, else 10.
    void CheckLock();
    // Saves an item of the profile's folder with the settings' title, the profile's display names
    // and the build id as header word; the status.
    int32_t SaveProfileItem(const gcProfile& profile, const char* item, const void* data, int size,
                            bool overwrite) const;
    // Formats a report (Final: nothing is shown).
    static void Report(const char* format, ...) cLOG_FORMAT(1, 2);
    // Links the subscriber into ring 0 (slots) or 1 (stored profiles) and tells it every current
    // item; a subscriber already linked asserts and is refused.
    void AddSubscriber(int ring, cListSubscriber* subscriber);
    // Unlinks it; one not in the ring is ignored.
    void RemoveSubscriber(int ring, cListSubscriber* subscriber);

private:
#if !defined(KG_FINAL)
    void WriteSets(cWriteBlock& block, bool profile) const;
#endif
    bool ReadMembers(cReadBlock& block, cMemPool* pool);
    void ResizeBuffers(int count, int size);
    void CreateProfiles(cMemPool* pool);
    void InitializeSets(cMemPool* pool);
    void ClearStoredStates();
    // The capture and restore runs (gcgamesettingsrequests.cpp).
    bool CanCaptureNow() const;
    void RunCapture();
    // The state into out (size bytes, written as over zeros whatever they hold): the bytes
    // written, negated on overflow. used gets how many bytes from the start were zeroed or
    // written; the ones after are left as they were.
    static int WriteState(gcMap& map, gcGame& game, const gcProfile& profile, uint8_t* out, int size,
                          int* used = nullptr);
    void RunRestore();
    void ReadState(gcMap& map, gcGame& game, gcProfile& profile, int i);
    void RestoreOtherMap(gcMap& map, gcGame& game, const gcSaveGameHeader& header);
    static void ReloadForState(gcMap& map, const gcSaveGameHeader& header);
    // The file parts.
    bool CheckSaveFile(int slot, int buffer) const;
    void ListSlot(int slot, bool profileExists, uint64_t& newest);
    // False when the listing should stop.
    bool AcceptStoredProfile(const char* name, uint64_t time, int& index, uint64_t& newest);
    void TrimStoredProfiles(int count);
    int32_t RefreshSlotHeader(int buffer);
    cListSubscriber*& Ring(int ring) { return m_apSubscribers[ring == RING_SLOTS ? 0 : 1]; }

    static inline bool s_bSaveGameFlag = true;

    cBaseArray<gcFloatSet> m_optionFloatSets;
    cBaseArray<gcStringSet> m_optionStringSets;
    cArray<TableRef> m_optionTables;
    cBaseArray<gcFloatSet> m_saveFloatSets;
    cBaseArray<gcStringSet> m_saveStringSets;
    cArray<TableRef> m_saveTables;
    uint32_t m_nRequests = 0;
    int32_t m_nCurrentProfile = 0;
    int32_t m_nNumStoredProfiles = 0;
    int32_t m_nNewestStoredProfile = -1;
    cArray<gcProfileHeader> m_storedProfiles;
    gcEnumerationEntryRef m_aHeaderValues[gcProfileHeader::MAX_VALUES];
    cBaseArray<gcProfile> m_profiles;
    cArray<gcSaveGameHeader> m_saveSlots;
    int32_t m_nNewestSlot = -1;
    cArray<uint8_t> m_validFlags;
    cArray<cArray<uint8_t>> m_buffers;
    int32_t m_nRequestedBuffer = -1;
    gcStringRef m_title;
    gcStringRef m_secondString;
    cListSubscriber* m_apSubscribers[NUM_RINGS] = {};
};
