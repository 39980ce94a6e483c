#include "win32/winmodule.h"

#include <unistd.h>

#include <cstring>

#include "win32/winerror.h"

namespace {
// Any distinct non-null value serves: nothing is loaded from the module.
HMODULE const OWN_MODULE = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));
}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName) {
        PlatUnsupported("GetModuleHandleA", "modules other than the program's own");
        return nullptr;
    }
    return OWN_MODULE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module && module != OWN_MODULE) {
        PlatUnsupported("GetModuleFileNameA", "modules other than the program's own");
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    DWORD length = static_cast<DWORD>(n);
    DWORD copied = length < size ? length : size - 1;
    std::memcpy(fileName, path, copied);
    fileName[copied] = 0;
    if (copied < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return length;
}
