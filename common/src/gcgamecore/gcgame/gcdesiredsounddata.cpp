/*
 * Places the class startup macro for gcDesiredSoundData, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredsounddata.h"

cCLASS_STARTUP(gcDesiredSoundData);
