#include "gcgamecore/gcdesiredsounddata.h"

cCLASS_STARTUP(gcDesiredSoundData);
