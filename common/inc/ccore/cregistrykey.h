#pragma once
// Small user settings in the registry, under HKEY_CURRENT_USER "Software\<company>\<product>" and
// an optional sub key. A key object lives for one scope on the stack; every operation opens (or,
// for writes, creates) the key anew, so an object may be made before its key exists. Every failure
// is a false result without a message, and a failed read leaves the destination as it was: callers
// read into variables that already hold their defaults.
//
// Company and product come from the "Core Config" record, each replaced by its default when empty;
// the text last built from a record is kept for the rest of the run, and before any record exists
// it is the defaults, "Brackwater LLC\Krellbane".

#include <cstdint>

#include "ccore/cfixedstring.h"
#include "win32/winreg.h"

class cRegistryKey {
public:
    // The key "Software\<company>\<product>" and the sub key when one is given; opened at once
    // when it exists.
    explicit cRegistryKey(const char* subKey = nullptr);
    // The sub key of an open key (the parent stays open and owned by its holder).
    cRegistryKey(const char* subKey, HKEY parent);
    // Closes the key.
    ~cRegistryKey();
    cRegistryKey(const cRegistryKey&) = delete;
    cRegistryKey& operator=(const cRegistryKey&) = delete;

    // Closes the key if it is open.
    void Close();
    // Reopens the existing key; false when it does not exist.
    bool OpenKey();
    // Reopens the key, creating it and its missing parents; false when that fails.
    bool CreateKey();

    // Each write creates the key and stores the value under the name; false for an empty name (the
    // key is created all the same) or when the value cannot be stored.
    // A 32-bit integer as a REG_DWORD.
    bool WriteInt(const char* name, int32_t value);
    bool WriteInt(const char* name, uint32_t value);
    // The float's 4 raw bytes as a REG_DWORD.
    bool WriteFloat(const char* name, float value);
    // 0 or 1 as a REG_DWORD.
    bool WriteBool(const char* name, bool value);
    // The text and its terminator as a REG_SZ; false for null text.
    bool WriteString(const char* name, const char* text);
    // length bytes as a REG_BINARY; false for a negative length or null data with a length.
    bool WriteBinary(const char* name, const void* data, int length);

    // Each read is true only when the value exists with the expected type and size; otherwise the
    // destination is untouched.
    // A REG_DWORD of 4 bytes.
    bool ReadInt(const char* name, int32_t* value);
    bool ReadInt(const char* name, uint32_t* value);
    // A REG_DWORD's 4 bytes as a float.
    bool ReadFloat(const char* name, float* value);
    // A REG_DWORD; any non-zero value is true.
    bool ReadBool(const char* name, bool* value);
    // A REG_SZ whose text and terminator fit length characters; the buffer is always terminated,
    // also for a value stored without a terminator (a stored text that only fits without its
    // terminator gives false, with the buffer holding its first length - 1 characters).
    bool ReadString(const char* name, char* buffer, int length);
    // A REG_BINARY of exactly length bytes.
    bool ReadBinary(const char* name, void* data, int length);

#if defined(KG_DEBUG)
    // Removes the value from the key; false when there is none.
    bool DeleteValue(const char* name);
    // Removes the sub key of this key with everything under it, deepest keys first; true when it is
    // gone. An empty sub key is refused.
    bool DeleteKey(const char* subKey);
#endif

    // The key's path under its root.
    const char* GetPath() const { return m_path.c_str(); }
    // The open key, null while closed.
    HKEY GetHandle() const { return m_hKey; }

    // The company and product text, "company\product", that paths are built with.
    static const char* GetCompanyProduct();

private:
    bool SetValue(const char* name, DWORD type, const void* data, DWORD size);
    // The stored type and size of a value; false when the key or value is missing.
    bool QueryValue(const char* name, DWORD* type, DWORD* size);
    bool ReadDword(const char* name, uint32_t* value);

    cFixedString m_path;
    HKEY m_hKey = nullptr;
    HKEY m_hRoot = HKEY_CURRENT_USER;
};
