/*
 * Closes handles by unregistering the object behind them; the pseudo handles -1 and -2 skip that
 * step, and closing them succeeds without effect.
 */
#include "win32/winhandle.h"

#include "win32/winerror.h"
#include "winobject.h"

namespace {
bool IsPseudoHandle(HANDLE handle) {
    intptr_t value = reinterpret_cast<intptr_t>(handle);
    return value == -1 || value == -2;  // the current process and the current thread
}
}  // namespace

BOOL CloseHandle(HANDLE handle) {
    if (IsPseudoHandle(handle)) return TRUE;
    if (!PlatUnregisterObject(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
