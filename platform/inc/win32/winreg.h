#pragma once
// The current user's registry: keys holding sub keys and typed values, kept in one text file that
// is written whole to a temporary file and renamed over the old one after every change. The file is
// $KG_REGISTRY_FILE when set, else $XDG_CONFIG_HOME/kelgrin/registry.txt (default ~/.config).
// Key and value names are matched case-insensitively and keep the case they were created with.
// A damaged file is reported line by line; what it still holds is kept, and before it is first
// replaced it is saved beside itself with ".bad" appended, so nothing of it is lost.

#include "win32/winerror.h"
#include "win32/winfile.h"
#include "win32/winhandle.h"
#include "win32/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// The root of every path; never closed by RegCloseKey.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))

#define KEY_ALL_ACCESS 0x000F003Fu
#define REG_OPTION_NON_VOLATILE 0x00000000u

#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define ERROR_MORE_DATA 234u
#define ERROR_NO_MORE_ITEMS 259u
#define ERROR_KEY_DELETED 1018u

// Longest key name (one path component) and value name, in characters; longest value, in bytes.
#define PLAT_REG_MAX_KEY_NAME 255u
#define PLAT_REG_MAX_VALUE_NAME 16383u
#define PLAT_REG_MAX_VALUE_SIZE 0x100000u

// Every call returns ERROR_SUCCESS or an error code:
// ERROR_INVALID_HANDLE for a key that is not open, ERROR_KEY_DELETED for an open key that was
// deleted, ERROR_INVALID_PARAMETER for an empty or too long path component, ERROR_ACCESS_DENIED
// when the file cannot be written (the change is then not made), ERROR_NOT_SUPPORTED (logged) for
// any argument the stand-in does not implement.

// Opens the existing key path (components joined by '\'; null or "" opens key itself).
// Options 0 and KEY_ALL_ACCESS only. ERROR_FILE_NOT_FOUND when some component is missing.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens the key path, creating it and its missing parents. Reserved 0, no class, options
// REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, no security. The disposition (may be null) tells
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, DWORD* disposition);
// Stores size bytes of data under the value name (null or "" is the key's default value),
// replacing any earlier value. Types REG_SZ, REG_DWORD and REG_BINARY; the bytes are kept exactly
// as given (a REG_SZ is not checked for its terminator).
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads a value: the type (may be null) and, with size given, the stored size. With data, size is
// the buffer's capacity: a larger value gives ERROR_MORE_DATA with the size needed and leaves the
// buffer untouched. The bytes come back as stored; text is not terminated for the caller.
// ERROR_FILE_NOT_FOUND when there is no such value. Reserved must be null.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Removes a value; ERROR_FILE_NOT_FOUND when there is none.
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Removes the sub key path with its values; ERROR_ACCESS_DENIED while it has sub keys of its own,
// ERROR_FILE_NOT_FOUND when it does not exist, ERROR_INVALID_PARAMETER for an empty path.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// The name of sub key number index, in case-insensitive name order. nameLength is the buffer's
// capacity in characters and comes back as the name's length without its terminator;
// ERROR_MORE_DATA when the name and terminator do not fit, ERROR_NO_MORE_ITEMS past the last.
// Reserved, class, class length and last-write time must be null.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD* reserved, LPSTR keyClass,
                   DWORD* classLength, FILETIME* lastWrite);
// Closes an open key; closing HKEY_CURRENT_USER succeeds and changes nothing.
LONG RegCloseKey(HKEY key);
