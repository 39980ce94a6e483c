#pragma once
// Static initialisation as explicit lists. Each module keeps one ordered list of start-up routines
// (no arguments; null entries are skipped), and the program runs the lists in module order (core,
// engine, game core, network) on the starting thread before WinMain.
//
// The lists alone give the order: C++ orders no initialisation across source files, so no module
// keeps a file-level object that needs code to build it. Each routine builds its object at first
// use (a second run finds it built), so the lists fix the order of construction and exit destroys
// the objects in the reverse of it. Objects first used after start-up are destroyed before them.
// The lists also name every routine, so no object file that holds one is left out of the program.

class cType;

using cStartupFunc = void (*)();

struct cStartupList {
    const char* m_sModule;            // "core", "engine", "game core" or "network"
    const cStartupFunc* m_pRoutines;  // null when there are none
    int m_nCount;
};

// The routine that registers a class's type record (its accessor caches it): cStartupType<&X::Type>.
template <cType* (*ACCESSOR)()>
void cStartupType() {
    ACCESSOR();
}

namespace cStartup {

// Calls every non-null routine of the list, first to last.
void Run(const cStartupList& list);
// Runs the lists in order.
void Run(const cStartupList* lists, int count);
// The core's list, in the order of the core's source files.
const cStartupList& GetCoreList();

}  // namespace cStartup
