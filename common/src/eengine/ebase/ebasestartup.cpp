// The start-up sub-list of the engine's base: the engine configuration.
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"

// The type records and globals, in the order of their files.
constexpr cStartupFunc eBASE_ROUTINES[] = {
    cSTARTUP_CLASS(eConfigBase),
};
constinit const cStartupList eStartup::BASE = cMakeStartupList("base", eBASE_ROUTINES);
