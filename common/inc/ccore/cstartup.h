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

//
// A module's list is a short list of sub-lists, one per subsystem, each kept next to that
// subsystem's code; a sub-list runs after the routines of the list that holds it, in the order
// given. A subsystem's sub-list names its classes with cSTARTUP_CLASS (the routine that cCLASS
// defines, ccore/cclass.h) and needs none of their headers:
//
//     constexpr cStartupFunc eRENDERING_ROUTINES[] = {cSTARTUP_CLASS(eTexture), cSTARTUP_CLASS(eMaterial)};
//     constinit const cStartupList eStartup::RENDERING = cMakeStartupList("rendering", eRENDERING_ROUTINES);
//
// The routine array is defined at global namespace scope, not in an unnamed namespace: there
// cSTARTUP_CLASS would name a routine of that namespace, which nothing defines.

class cType;

using cStartupFunc = void (*)();

struct cStartupList {
    const char* m_sModule;                      // "core", "engine", ... or the subsystem's name
    const cStartupFunc* m_pRoutines = nullptr;  // null when there are none
    int m_nCount = 0;
    const cStartupList* const* m_pSubLists = nullptr;  // run after the routines; null when none
    int m_nSubLists = 0;
};

// The list of the routines, or of the sub-lists, of a fixed array.
template <int N>
constexpr cStartupList cMakeStartupList(const char* name, const cStartupFunc (&routines)[N]) {
    return {name, routines, N, nullptr, 0};
}
template <int N>
constexpr cStartupList cMakeStartupList(const char* name, const cStartupList* const (&subLists)[N]) {
    return {name, nullptr, 0, subLists, N};
}

// The start-up routine that cCLASS defined beside Class's type record, by name alone.
#define cSTARTUP_CLASS(Class)         \
    +[] {                             \
        void cStartupClass_##Class(); \
        cStartupClass_##Class();      \
    }

// The routine that registers a class's type record (its accessor caches it): cStartupType<&X::Type>.
template <cType* (*ACCESSOR)()>
void cStartupType() {
    ACCESSOR();
}

namespace cStartup {

// Calls every non-null routine of the list, first to last, then runs its sub-lists in order.
void Run(const cStartupList& list);
// Runs the lists in order.
void Run(const cStartupList* lists, int count);
// The core's list, in the order of the core's source files.
const cStartupList& GetCoreList();

}  // namespace cStartup
