// The start-up sub-list of the script actions for flow, interface and game control.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script actions): the further type records, in the order of their files.
// One line per class, so that each group of actions adds its own lines.
// clang-format off
constexpr cStartupFunc gcFLOW_ACTION_ROUTINES[] = {
    cSTARTUP_CLASS(gcDoBreak),
    cSTARTUP_CLASS(gcDoChangeState),
    cSTARTUP_CLASS(gcDoEvaluation),
    cSTARTUP_CLASS(gcDoFunction),
    cSTARTUP_CLASS(gcDoLoadMap),
    cSTARTUP_CLASS(gcDoLoadRegionSet),
    cSTARTUP_CLASS(gcDoLog),
    cSTARTUP_CLASS(gcDoPlay2dSound),
    cSTARTUP_CLASS(gcDoReturn),
    cSTARTUP_CLASS(gcDoSetEventEnumParam),
    cSTARTUP_CLASS(gcDoSetEventObject),
    cSTARTUP_CLASS(gcDoSetEventObjectArray),
    cSTARTUP_CLASS(gcDoSetStringValue),
    cSTARTUP_CLASS(gcDoSetValue),
    cSTARTUP_CLASS(gcDoStateFunction),
    cSTARTUP_CLASS(gcDoStateParentHandler),
    cSTARTUP_CLASS(gcDoSwitch),
    cSTARTUP_CLASS(gcDoSwitchCase),
    cSTARTUP_CLASS(gcDoTableQuery),
    cSTARTUP_CLASS(gcDoTimerActivate),
    cSTARTUP_CLASS(gcDoTriggerActivate),
    cSTARTUP_CLASS(gcDoWhile),
    cSTARTUP_CLASS(gcValCaseRange),
    cSTARTUP_CLASS(gcDoInputOp),
    cSTARTUP_CLASS(gcDoMouseOp),
    cSTARTUP_CLASS(gcDoUIEditBoxOp),
    cSTARTUP_CLASS(gcDoUIEffect),
    cSTARTUP_CLASS(gcDoUIFade),
    cSTARTUP_CLASS(gcDoUIListOp),
    cSTARTUP_CLASS(gcDoUISendMessage),
    cSTARTUP_CLASS(gcDoUISetFocus),
    cSTARTUP_CLASS(gcDoUISetFont),
    cSTARTUP_CLASS(gcDoUISetOrigin),
    cSTARTUP_CLASS(gcDoUISetSprite),
    cSTARTUP_CLASS(gcDoUISetState),
    cSTARTUP_CLASS(gcDoUISetText),
    cSTARTUP_CLASS(gcDoUISetTextColor),
    cSTARTUP_CLASS(gcDoUIShowDialog),
    cSTARTUP_CLASS(gcDoUIWidgetForEach),
    cSTARTUP_CLASS(gcDoUserOp),
    cSTARTUP_CLASS(gcDoViewportSetConfig),
};
// clang-format on
constinit const cStartupList gcStartup::FLOW_ACTIONS =
    cMakeStartupList("flow actions", gcFLOW_ACTION_ROUTINES);
