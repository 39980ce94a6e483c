#include "gcgamecore/gcdesireduidialog.h"

cCLASS_STARTUP(gcDesiredUIDialog);
