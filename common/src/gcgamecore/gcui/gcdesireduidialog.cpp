/*
 * Declares the start-up entry of the desired UI dialog class.
 */
#include "gcgamecore/gcui/gcdesireduidialog.h"

cCLASS_STARTUP(gcDesiredUIDialog);
