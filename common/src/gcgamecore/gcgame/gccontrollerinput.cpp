#include "gcgamecore/gcgame/gccontrollerinput.h"

float gcControllerInput::Sample(int, int, int) { return 0.0f; }
