// The start-up sub-list of the script values.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script values): the further type records, in the order of their files.
constexpr cStartupFunc gcVALUE_ROUTINES[] = {
    cSTARTUP_CLASS(gcValBinaryOp),        cSTARTUP_CLASS(gcValConstant),
    cSTARTUP_CLASS(gcValControllerState), cSTARTUP_CLASS(gcValEnumerationEntry),
    cSTARTUP_CLASS(gcValEventVar),        cSTARTUP_CLASS(gcValExternalVariable),
    cSTARTUP_CLASS(gcValNumber),          cSTARTUP_CLASS(gcValRandomNumber),
    cSTARTUP_CLASS(gcValStateTimer),      cSTARTUP_CLASS(gcValTrinaryOp),
    cSTARTUP_CLASS(gcValUnaryOp),         cSTARTUP_CLASS(gcValVariable),
};
constinit const cStartupList gcStartup::VALUES = cMakeStartupList("script values", gcVALUE_ROUTINES);
