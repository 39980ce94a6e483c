/*
 * Gathers the start-up lists of four modules into one table and passes it to cStartup::Run, with
 * the core list first and the network list last.
 */
#include "programstartup.h"

#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "nwnetwork/nwnetwork.h"
#include "win32/winentry.h"

namespace {

const cStartupList* Modules(int& count) {
    // Being local, the table is filled on the first call, whatever global constructors have run.
    static const cStartupList s_modules[] = {
        cStartup::GetCoreList(),
        eStartup::GetEngineList(),
        gcStartup::GetGameCoreList(),
        nwNetwork::GetNetworkList(),
    };
    count = static_cast<int>(sizeof(s_modules) / sizeof(s_modules[0]));
    return s_modules;
}

}  // namespace

const cStartupList* GetProgramStartup(int& count) { return Modules(count); }

void PlatProgramStartup() {
    int count = 0;
    const cStartupList* modules = GetProgramStartup(count);
    cStartup::Run(modules, count);
}
