/*
 * Tells callers which module the program is and where its file lies. Only the program's own module
 * is known, under one fixed handle that is never dereferenced. A path set through the hook is kept
 * in a shared string; each lookup copies it under the mutex, so it may be set in one thread while
 * another asks.
 */
#include "win32/winmodule.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win32/winerror.h"

namespace {
// Any distinct non-null value serves: nothing is loaded from the module.
HMODULE const OWN_MODULE = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));

std::mutex s_pathMutex;
std::string s_modulePath;

// The hook's path, then KG_MODULE_PATH in a test run only (elsewhere the environment must not move
// the data root), then the program's own file.
ssize_t ModulePath(char* out, size_t size) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_pathMutex);
        path = s_modulePath;
    }
    const char* variable = std::getenv("KG_MODULE_PATH");
    if (path.empty() && variable && *variable && std::getenv("KG_TEST_RUN")) path = variable;
    // readlink adds no terminator and cuts a long path silently; the returned count is what lets
    // the caller end the string.
    if (path.empty()) return readlink("/proc/self/exe", out, size - 1);
    if (path.size() > size - 1) path.resize(size - 1);
    std::memcpy(out, path.data(), path.size());
    return static_cast<ssize_t>(path.size());
}
}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName) {
        PlatUnsupported("GetModuleHandleA", "modules other than the program's own");
        return nullptr;
    }
    return OWN_MODULE;
}

void PlatSetModuleFileName(LPCSTR path) {
    std::lock_guard<std::mutex> lock(s_pathMutex);
    s_modulePath = path ? path : "";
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
    const ssize_t n = ModulePath(path, sizeof(path));
    if (n < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    DWORD length = static_cast<DWORD>(n);
    // A path of 10 characters in a buffer of 10 is cut to 9 plus the terminator, and 10 is
    // returned with ERROR_INSUFFICIENT_BUFFER. A complete copy returns less than size.
    DWORD copied = length < size ? length : size - 1;
    std::memcpy(fileName, path, copied);
    fileName[copied] = 0;
    if (copied < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return length;
}
