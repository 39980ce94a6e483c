// The start-up sub-list of the script runtime's core: events and their context, enumerations,
// variables and constants, functions and message handlers.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// The type records, in the order of their files.
constexpr cStartupFunc gcSCRIPT_RUNTIME_ROUTINES[] = {
    cSTARTUP_CLASS(gcConstant),
    cSTARTUP_CLASS(gcConstantGroup),
    cSTARTUP_CLASS(gcDesiredEnumeration),
    cSTARTUP_CLASS(gcDesiredEnumerationEntry),
    cSTARTUP_CLASS(gcDesiredObject),
    cSTARTUP_CLASS(gcDesiredString),
    cSTARTUP_CLASS(gcDesiredStringTable),
    cSTARTUP_CLASS(gcDesiredTableTemplate),
    cSTARTUP_CLASS(gcEnumeration),
    cSTARTUP_CLASS(gcEnumerationGroup),
    cSTARTUP_CLASS(gcEnumerationEntry),
    cSTARTUP_CLASS(gcEvent),
    cSTARTUP_CLASS(gcExternalVariable),
    cSTARTUP_CLASS(gcExternalVariableGroup),
    cSTARTUP_CLASS(gcFunction),
    cSTARTUP_CLASS(gcFunctionGroup),
    cSTARTUP_CLASS(gcMessageHandler),
    cSTARTUP_CLASS(gcObjectRelationship),
    cSTARTUP_CLASS(gcStringLValue),
    cSTARTUP_CLASS(gcStringValue),
    cSTARTUP_CLASS(gcVariable),
    cSTARTUP_CLASS(gcVariableGroup),
};
constinit const cStartupList gcStartup::SCRIPT_RUNTIME =
    cMakeStartupList("script runtime", gcSCRIPT_RUNTIME_ROUTINES);
