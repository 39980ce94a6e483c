#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"

cCLASS_STARTUP(gcValControllerState);

float gcValControllerState::Sample(int, int, int) { return 0.0f; }
