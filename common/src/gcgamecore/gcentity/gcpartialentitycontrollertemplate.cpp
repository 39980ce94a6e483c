#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"
