// The start-up sub-list of the game data: strings and string tables, named sets,
// table templates and state machines.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// The type records, in the order of their files.
constexpr cStartupFunc gcGAME_DATA_ROUTINES[] = {
    cSTARTUP_CLASS(gcString),
    cSTARTUP_CLASS(gcStringTable),
    cSTARTUP_CLASS(gcStringTableGroup),
    cSTARTUP_CLASS(gcNamedSet),
    cSTARTUP_CLASS(gcBoolSet),
    cSTARTUP_CLASS(gcFloatSet),
    cSTARTUP_CLASS(gcStringSet),
    cSTARTUP_CLASS(gcTableColumn),
    cSTARTUP_CLASS(gcTableColumnByte),
    cSTARTUP_CLASS(gcTableColumnFloat),
    cSTARTUP_CLASS(gcTableColumnGUID),
    cSTARTUP_CLASS(gcTableColumnShort),
    cSTARTUP_CLASS(gcTableColumnStringBuffer),
    cSTARTUP_CLASS(gcTableColumnStringTable),
    cSTARTUP_CLASS(gcTableTemplate),
    cSTARTUP_CLASS(gcTableTemplateGroup),
    cSTARTUP_CLASS(gcState),
    cSTARTUP_CLASS(gcStateDefaultHandler),
    cSTARTUP_CLASS(gcStateFunction),
    cSTARTUP_CLASS(gcStateHandler),
    cSTARTUP_CLASS(gcStateHandlerBase),
    cSTARTUP_CLASS(gcStateMachine),
    cSTARTUP_CLASS(gcStateMachineGroup),
};
constinit const cStartupList gcStartup::GAME_DATA = cMakeStartupList("game data", gcGAME_DATA_ROUTINES);
