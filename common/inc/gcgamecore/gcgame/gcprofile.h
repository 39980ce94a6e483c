#pragma once
// One player's persistent options and the save-game variables of that player's game: audio group
// volumes, the movie volume, the rumble switch of the player's pad, the values of the float and
// string sets and the rows of the tables that the game settings list, and a small header shown in
// profile lists. Profile i belongs to player i. A profile is saved as one storage item of its own
// name in a folder of its own name; its save games live beside it.
//
// Type "gcProfile", "Profile", id 502, parent cNamed, made by id. Its record is a version-1 block
// with the cNamed part only: options and variables travel in storage items and save buffers.
//
// Option data on a bit stream, in short forms: fader 0 of the audio groups 0, 2, 3 and 1; the
// movie volume; the rumble bit; the float arrays (count, then per array its length and values);
// the string arrays (count, then per array its length and per string a 16-bit length and 8 bits
// per character); the tables (count, then per table a presence bit and its rows). Save-game
// variables are the same three parts over the save-game sets.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cnamed.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"

class cBitStreamReader;
class cBitStreamWriter;
class gcGameSettings;

class gcProfile : public cNamed {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int DISPLAY_NAME_SIZE = 128;
    static constexpr int TEXT_SIZE = 256;
    // The pending name with its terminator.
    static constexpr int PENDING_NAME_SIZE = 9;
    // The audio groups whose fader 0 the options hold, in stored order.
    static constexpr int NUM_VOLUMES = 4;
    static constexpr int VOLUME_GROUPS[NUM_VOLUMES] = {0, 2, 3, 1};

    // One string value.
    struct Text {
        char sz[TEXT_SIZE] = {};
    };
    using FloatArrays = cArray<cArray<float>>;
    using StringArrays = cArray<cArray<Text>>;

    static cType* Type();

    explicit gcProfile(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field.
    void CopyFrom(const cBase* source) override;

    // The settings that own the profile; null for a profile of none.
    gcGameSettings* GetSettings() const;
    // The position among the settings' profiles; -1 when not there.
    int GetIndex() const;

    // Writes the profile item, renaming to the pending name and resetting first with reset; with
    // doSpaceCheck stops (status 8) when the profile does not fit. The status.
    int32_t Save(bool doSpaceCheck, bool overwrite, bool reset);
    // Reads the profile item of the current name (-1) or of stored profile k; the options stay as
    // they were when that fails. True when loaded.
    bool Load(int k = -1);
    // Default options and variables; with notify the settings hear of it ("OnProfileReset" 0).
    void Reset(bool notify);
    // The option and save-game values back to the settings' defaults, touching no device.
    void ResetValues();
    // Default save-game variables; with notify "OnProfileReset" 1.
    void ResetSaveGameVariables(bool notify);
    // The checksum of the current options differs from the one last saved or loaded.
    bool IsModified() const { return m_bMarkedModified || ComputeChecksum() != m_nOptionsChecksum; }
    // Counts the profile as changed until the next save or load; the stored checksum stays, so a
    // profile that was saved is still not new.
    void MarkModified() { m_bMarkedModified = true; }
    uint32_t GetOptionsChecksum() const { return m_nOptionsChecksum; }
    // CRC-32 of the option data in a zeroed buffer of the profile buffer size.
    uint32_t ComputeChecksum() const;
    // Seconds that the last completed save or load took; 0.0 before either.
    float GetLastSaveLoadTime() const { return m_fLastDuration; }
    // The time counter of player 1 (the player record of index 0) in ticks; 0 without one.
    static int32_t GetPlayerOneTime();
    // The controller of this profile's player; -1 for none.
    int GetController() const;

    // One value of the option or save-game arrays: 0.0 (an empty text) for a set the settings do
    // not list or an index outside the array; setting such a value changes nothing.
    float GetFloatValue(const gcEnumerationEntryRef& ref) const;
    void SetFloatValue(const gcEnumerationEntryRef& ref, float value);
    void GetStringValue(const gcEnumerationEntryRef& ref, char16_t* out, int size) const;
    void SetStringValue(const gcEnumerationEntryRef& ref, const char16_t* text);

    bool WriteOptions(cBitStreamWriter& stream) const;
    // Reads and applies the option data at once; false for data that does not fit the stream.
    bool ReadOptions(cBitStreamReader& stream);
    bool WriteSaveGameVariables(cBitStreamWriter& stream) const;
    bool ReadSaveGameVariables(cBitStreamReader& stream);

    const char16_t* GetDisplayName(int i) const { return i == 0 ? m_szDisplayName1 : m_szDisplayName2; }
    void SetDisplayNames(const char16_t* name);
    // Display name i (0 or 1) alone, at most DISPLAY_NAME_SIZE - 1 characters.
    void SetDisplayName(int i, const char16_t* name);
    const char* GetPendingName() const { return m_szPendingName; }
    // Cut to 8 characters.
    void SetPendingName(const char* name);

private:
    struct Record;

    // The array and value a reference selects; false when none.
    bool Find(const gcEnumerationEntryRef& ref, bool strings, int& array, int& index, bool& save) const;
    void ResetFloats(FloatArrays& arrays, bool save);
    void ResetStrings(StringArrays& arrays, bool save);
    void ApplyDefaultAudio();
    void FillHeader(uint8_t* buffer) const;
    // Waits, yielding, until seconds have passed since start.
    static void WaitSince(uint64_t start, float seconds);

    char16_t m_szDisplayName1[DISPLAY_NAME_SIZE] = {};
    char16_t m_szDisplayName2[DISPLAY_NAME_SIZE] = {};
    FloatArrays m_optionFloats;
    StringArrays m_optionStrings;
    FloatArrays m_saveFloats;
    StringArrays m_saveStrings;
    char m_szPendingName[PENDING_NAME_SIZE] = {};
    uint32_t m_nOptionsChecksum = 0;
    float m_fLastDuration = 0.0f;
    bool m_bMarkedModified = false;
};
