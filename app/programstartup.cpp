#include "programstartup.h"

#include "ccore/cstartup.h"
#include "eengine/estartup.h"
#include "gcgamecore/gcstartup.h"
#include "win32/winentry.h"

namespace {

// TODO(networking): the network module's own list replaces this one once the module exists.
constexpr cStartupList NETWORK_LIST = {"network", nullptr, 0};

const cStartupList* Modules(int& count) {
    static const cStartupList s_modules[] = {
        cStartup::GetCoreList(),
        eStartup::GetEngineList(),
        gcStartup::GetGameCoreList(),
        NETWORK_LIST,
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
