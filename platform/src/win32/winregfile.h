#pragma once
// The registry's tree and its text file (not part of the interface; the fuzz target uses it).
//
//   KelgrinRegistry 1
//   [Software\Company\Product\Video]
//   "Width"=dword:00000400
//   "Title"=sz:"Krellbane"
//   "Pad 0"=hex(3):01ff
//
// A section names a key by its path from the root ("[]" is the root itself); the values under it
// follow. Text in names and strings keeps printable ASCII as it is and writes '%', '"', control
// characters and bytes above 126 as %HH. "sz" holds text stored with one terminator; every other
// value is "hex(type)" with its bytes.

#include <cstddef>
#include <string>
#include <vector>

#include "win32/wintypes.h"

struct PlatRegValue {
    std::string name;
    DWORD type = 0;
    std::string data;  // the stored bytes

    bool operator==(const PlatRegValue&) const = default;
};

struct PlatRegKey {
    std::string name;
    std::vector<PlatRegKey> children;  // in case-insensitive name order
    std::vector<PlatRegValue> values;  // in the order they were first set

    bool operator==(const PlatRegKey&) const = default;

    // The child of that name, matched case-insensitively; null when none.
    PlatRegKey* FindChild(const std::string& childName);
    // The child of that name, made in name order when missing.
    PlatRegKey& AddChild(const std::string& childName, bool* created = nullptr);
    // Index of the child of that name, or -1.
    int FindChildIndex(const std::string& childName) const;
    // The value of that name, matched case-insensitively; null when none.
    PlatRegValue* FindValue(const std::string& valueName);
    // Sets (or replaces) the value; a replaced value keeps the name's first spelling.
    void SetValue(const std::string& valueName, DWORD type, const std::string& data);
};

// Deepest key path the store accepts, in components below the root.
constexpr size_t PLAT_REG_MAX_DEPTH = 512;
// Largest registry file the store reads.
constexpr size_t PLAT_REG_MAX_FILE = 16u << 20;

// The whole tree as file text.
std::string PlatRegSerialize(const PlatRegKey& root);
// Parses file text into root (emptied first). Every line that cannot be read is skipped and
// described in errors as "line N: reason"; a missing or unknown header rejects the whole text.
// Returns the number of problems found (0 for a clean file).
size_t PlatRegParse(const std::string& text, PlatRegKey* root, std::vector<std::string>* errors);
// True when the two names are equal with ASCII letters folded.
bool PlatRegNamesEqual(const std::string& a, const std::string& b);
