#pragma once
// Threads of the core. The primary thread is the one that runs static initialisation and then the
// program's entry; the pump, file operations and the world check that they run on it.

#include <cstdint>

// TODO(threads): the worker-thread object (start, exit and finish events, Run, WaitForFinish,
// Yield) is completed by the threads and task pool work.
class cThread {
public:
    // True on the primary thread: the first thread that asked, which is the one running static
    // initialisation.
    static bool InPrimary();
    // The calling thread's system id.
    static uint32_t GetCurrentThreadId();
};
