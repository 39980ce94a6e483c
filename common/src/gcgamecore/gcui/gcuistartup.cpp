// The start-up sub-list of the user interface.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(user interface): the further type records and globals, in the order of their files.
constexpr cStartupFunc gcUI_ROUTINES[] = {
    cSTARTUP_CLASS(gcUIDialog),  cSTARTUP_CLASS(gcUIDialogGroup), cSTARTUP_CLASS(gcUIWidget),
    cSTARTUP_CLASS(gcUIControl), cSTARTUP_CLASS(gcUITextControl),
    cSTARTUP_CLASS(gcDesiredUIDialog), cSTARTUP_CLASS(gcDesiredUIWidget),
};
constinit const cStartupList gcStartup::INTERFACE = cMakeStartupList("user interface", gcUI_ROUTINES);
