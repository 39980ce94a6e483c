/*
 * Reads and writes typed values under one registry path, fixed when the object is built. Writes go
 * through SetValue, which creates the key if needed; reads go through QueryValue, which reopens it
 * and learns type and size before data is fetched. Integers, floats and flags all travel as 4-byte
 * REG_DWORD values. Keys built without a parent share one process-wide company and product text.
 */
#include "ccore/cregistrykey.h"

#include <cstring>

#include "ccore/ccoreconfig.h"

namespace {

// The process-wide "company\product" text; made on first use, so keys made during static start-up
// see the defaults too.
cFixedString& CompanyProduct() {
    static cFixedString s_text = [] {
        cFixedString text;
        text.Format("%s\\%s", cConfigBase::DEFAULT_COMPANY, cConfigBase::DEFAULT_PRODUCT);
        return text;
    }();
    return s_text;
}

bool IsEmpty(const char* text) { return !text || !*text; }

}  // namespace

// With a config, an empty company or product falls back to its own default; without one, the
// shared text stays as it was. For names A and B and sub-key C the path becomes Software\A\B\C. A
// failed open is ignored here, since each read or write opens the key again.
cRegistryKey::cRegistryKey(const char* subKey) {
    m_path.Format("Software");
    if (const cConfigBase* config = cConfigBase::Get()) {
        const char* company = config->GetCompany();
        const char* product = config->GetProduct();
        CompanyProduct().Format("%s\\%s", IsEmpty(company) ? cConfigBase::DEFAULT_COMPANY : company,
                                IsEmpty(product) ? cConfigBase::DEFAULT_PRODUCT : product);
    }
    if (!CompanyProduct().IsEmpty()) m_path.AppendFormat("\\%s", CompanyProduct().c_str());
    if (!IsEmpty(subKey)) m_path.AppendFormat("\\%s", subKey);
    OpenKey();
}

// The parent handle is borrowed: it is not closed here and must stay open while this object is
// used, because each OpenKey starts from it again.
cRegistryKey::cRegistryKey(const char* subKey, HKEY parent) : m_hRoot(parent) {
    if (!IsEmpty(subKey)) m_path.Format("%s", subKey);
    OpenKey();
}

cRegistryKey::~cRegistryKey() { Close(); }

// The pointer leads into the shared text, which a later construction may format anew.
const char* cRegistryKey::GetCompanyProduct() { return CompanyProduct().c_str(); }

void cRegistryKey::Close() {
    if (m_hKey) RegCloseKey(m_hKey);
    // Cleared so that a second Close, from a reopen or the destructor, does not close the handle
    // twice.
    m_hKey = nullptr;
}

bool cRegistryKey::OpenKey() {
    Close();
    return RegOpenKeyExA(m_hRoot, m_path.c_str(), 0, KEY_ALL_ACCESS, &m_hKey) == ERROR_SUCCESS;
}

bool cRegistryKey::CreateKey() {
    Close();
    DWORD disposition = 0;
    return RegCreateKeyExA(m_hRoot, m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &m_hKey, &disposition) == ERROR_SUCCESS;
}

bool cRegistryKey::SetValue(const char* name, DWORD type, const void* data, DWORD size) {
    if (!CreateKey() || IsEmpty(name)) return false;
    return RegSetValueExA(m_hKey, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool cRegistryKey::WriteInt(const char* name, int32_t value) {
    return WriteInt(name, static_cast<uint32_t>(value));
}

bool cRegistryKey::WriteInt(const char* name, uint32_t value) { return SetValue(name, REG_DWORD, &value, 4); }

bool cRegistryKey::WriteFloat(const char* name, float value) {
    uint32_t bits = 0;
    // Keeps the exact bit pattern: 1.0f is stored as 0x3F800000, and ReadFloat copies it back the
    // same way.
    std::memcpy(&bits, &value, 4);
    return WriteInt(name, bits);
}

bool cRegistryKey::WriteBool(const char* name, bool value) { return WriteInt(name, value ? 1u : 0u); }

bool cRegistryKey::WriteString(const char* name, const char* text) {
    if (!text) return false;
    // The size counts the terminator: "abc" is stored as 4 bytes.
    return SetValue(name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

bool cRegistryKey::WriteBinary(const char* name, const void* data, int length) {
    if (length < 0 || (!data && length > 0)) return false;
    return SetValue(name, REG_BINARY, data, static_cast<DWORD>(length));
}

bool cRegistryKey::QueryValue(const char* name, DWORD* type, DWORD* size) {
    if (!OpenKey() || IsEmpty(name)) return false;
    // A null data pointer asks for type and size only; the key stays open for the caller's own
    // read.
    return RegQueryValueExA(m_hKey, name, nullptr, type, nullptr, size) == ERROR_SUCCESS;
}

// The type and size are checked before anything reaches the caller's memory.
bool cRegistryKey::ReadDword(const char* name, uint32_t* value) {
    DWORD type = 0, size = 0;
    if (!QueryValue(name, &type, &size) || type != REG_DWORD || size != 4) return false;
    uint32_t stored = 0;
    size = 4;
    // Another process may change the value between the two queries, so type and size are tested
    // again, and the caller's value is written only after both pass.
    if (RegQueryValueExA(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != 4)
        return false;
    *value = stored;
    return true;
}

bool cRegistryKey::ReadInt(const char* name, int32_t* value) {
    uint32_t bits = 0;
    if (!value || !ReadDword(name, &bits)) return false;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool cRegistryKey::ReadInt(const char* name, uint32_t* value) { return value && ReadDword(name, value); }

bool cRegistryKey::ReadFloat(const char* name, float* value) {
    uint32_t bits = 0;
    if (!value || !ReadDword(name, &bits)) return false;
    std::memcpy(value, &bits, 4);
    return true;
}

bool cRegistryKey::ReadBool(const char* name, bool* value) {
    uint32_t bits = 0;
    if (!value || !ReadDword(name, &bits)) return false;
    *value = bits != 0;
    return true;
}

bool cRegistryKey::ReadString(const char* name, char* buffer, int length) {
    DWORD type = 0, size = 0;
    if (!buffer || length <= 0 || !QueryValue(name, &type, &size) || type != REG_SZ) return false;
    if (size > static_cast<DWORD>(length)) return false;
    DWORD capacity = static_cast<DWORD>(length);
    if (RegQueryValueExA(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &capacity) !=
        ERROR_SUCCESS)
        return false;
    // The stored bytes need not end in a terminator; the buffer always gets one.
    bool terminated = std::memchr(buffer, 0, capacity) != nullptr;
    // With 4 stored bytes and no terminator, a 5-byte buffer gets its zero at index 4 and the read
    // succeeds; a 4-byte buffer loses its last character to the zero and the read returns false.
    if (!terminated)
        buffer[capacity < static_cast<DWORD>(length) ? capacity : static_cast<DWORD>(length) - 1] = 0;
    return type == REG_SZ && (terminated || capacity < static_cast<DWORD>(length));
}

bool cRegistryKey::ReadBinary(const char* name, void* data, int length) {
    DWORD type = 0, size = 0;
    if (!data || length < 0 || !QueryValue(name, &type, &size) || type != REG_BINARY) return false;
    // Only an exact size match is accepted, so a block of another layout size is refused before
    // any byte is copied.
    if (size != static_cast<DWORD>(length)) return false;
    return RegQueryValueExA(m_hKey, name, nullptr, &type, static_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
           type == REG_BINARY && size == static_cast<DWORD>(length);
}

#if defined(KG_DEBUG)
bool cRegistryKey::DeleteValue(const char* name) {
    return OpenKey() && RegDeleteValueA(m_hKey, name) == ERROR_SUCCESS;
}

bool cRegistryKey::DeleteKey(const char* subKey) {
    if (IsEmpty(subKey) || !OpenKey()) return false;
    cRegistryKey child(subKey, m_hKey);
    bool all = true;
    // Index 0 is asked for each time because deleting a sub-key moves the rest down. A failed
    // delete must end the loop, or the same name would come up forever.
    for (;;) {
        char name[256];
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(child.m_hKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        if (!child.DeleteKey(name)) {
            all = false;
            break;
        }
    }
    child.Close();
    return RegDeleteKeyA(m_hKey, subKey) == ERROR_SUCCESS && all;
}
#endif
