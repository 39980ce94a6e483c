/*
 * Returns the calling thread's kernel id, fetched once per thread.
 */
#include "win32/winthread.h"

#include <sys/syscall.h>
#include <unistd.h>

DWORD GetCurrentThreadId() {
    thread_local DWORD t_nId = static_cast<DWORD>(syscall(SYS_gettid));
    return t_nId;
}
