#include "ccore/cthread.h"

#include "win32/winthread.h"

bool cThread::InPrimary() {
    static const uint32_t s_nPrimary = ::GetCurrentThreadId();
    return ::GetCurrentThreadId() == s_nPrimary;
}

uint32_t cThread::GetCurrentThreadId() { return ::GetCurrentThreadId(); }

namespace {
// Asked once during static initialisation, so the thread that starts the process is the primary one.
const bool s_bPrimaryCaptured = cThread::InPrimary();
}  // namespace
