// The start-up sub-list of the script values.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script values): the further type records, in the order of their files.
constexpr cStartupFunc gcVALUE_ROUTINES[] = {
    cSTARTUP_CLASS(gcEventString),          cSTARTUP_CLASS(gcFormatString),
    cSTARTUP_CLASS(gcGameStrings),          cSTARTUP_CLASS(gcLanguageStrings),
    cSTARTUP_CLASS(gcNetworkConfigStrings), cSTARTUP_CLASS(gcPlayerStrings),
    cSTARTUP_CLASS(gcProfileString),        cSTARTUP_CLASS(gcStatsTrackingStrings),
    cSTARTUP_CLASS(gcStringTableValue),     cSTARTUP_CLASS(gcTableString),
    cSTARTUP_CLASS(gcUIControlString),      cSTARTUP_CLASS(gcUserStrings),
    cSTARTUP_CLASS(gcValBinaryOp),          cSTARTUP_CLASS(gcValCinematicInfo),
    cSTARTUP_CLASS(gcValConstant),          cSTARTUP_CLASS(gcValControllerState),
    cSTARTUP_CLASS(gcValEnumerationEntry),  cSTARTUP_CLASS(gcValEventVar),
    cSTARTUP_CLASS(gcValExternalVariable),  cSTARTUP_CLASS(gcValGameSetting),
    cSTARTUP_CLASS(gcValMapLoading),        cSTARTUP_CLASS(gcValNumber),
    cSTARTUP_CLASS(gcValRandomNumber),      cSTARTUP_CLASS(gcValSaveGame),
    cSTARTUP_CLASS(gcValStateTimer),        cSTARTUP_CLASS(gcValStatsTracking),
    cSTARTUP_CLASS(gcValStringCompare),     cSTARTUP_CLASS(gcValStringIndex),
    cSTARTUP_CLASS(gcValTableEntry),        cSTARTUP_CLASS(gcValTableInfo),
    cSTARTUP_CLASS(gcValTrinaryOp),         cSTARTUP_CLASS(gcValUnaryOp),
    cSTARTUP_CLASS(gcValVariable),
};
// constinit makes the compiler reject this line unless the list can be built at compile time, so
// VALUES is complete before any dynamic initialiser in the program runs, whatever order the files
// are linked in. The helper is handed the array itself and no count is written by hand, so a
// further script value joins with one more cSTARTUP_CLASS entry above. Those entries have to stay
// constant expressions, since the array is constexpr and the list is built from it.
constinit const cStartupList gcStartup::VALUES = cMakeStartupList("script values", gcVALUE_ROUTINES);
