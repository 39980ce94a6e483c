// The start-up sub-list of the user interface.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuibutton.h"
#include "gcgamecore/gcui/gcuicheckbox.h"
#include "gcgamecore/gcui/gcuieditbox.h"
#include "gcgamecore/gcui/gcuigeom.h"
#include "gcgamecore/gcui/gcuigeomtemplate.h"
#include "gcgamecore/gcui/gcuimarqueecontrol.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"

// The game's cameras and loops reach the interface through the layer that Install puts in place.
constexpr cStartupFunc gcUI_ROUTINES[] = {
    &gcUI::Install,
    cSTARTUP_CLASS(gcUIDialog),
    cSTARTUP_CLASS(gcUIDialogGroup),
    cSTARTUP_CLASS(gcUIWidget),
    cSTARTUP_CLASS(gcUIWidgetGroup),
    cSTARTUP_CLASS(gcUIControl),
    cSTARTUP_CLASS(gcUITextControl),
    cSTARTUP_CLASS(gcUIButton),
    cSTARTUP_CLASS(gcUICheckBox),
    cSTARTUP_CLASS(gcUIEditBox),
    cSTARTUP_CLASS(gcUIMarqueeControl),
    cSTARTUP_CLASS(gcDesiredUIDialog),
    cSTARTUP_CLASS(gcDesiredUIWidget),
    cSTARTUP_CLASS(gcUIWidgetList),
    cSTARTUP_CLASS(gcUIGeom),
    cSTARTUP_CLASS(gcUIGeomTemplate),
};
constinit const cStartupList gcStartup::INTERFACE = cMakeStartupList("user interface", gcUI_ROUTINES);
