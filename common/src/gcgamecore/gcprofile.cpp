/*
 * Reports on every call that no profile was loaded.
 */
#include "gcgamecore/gcprofile.h"

bool gcProfile::Load() { return false; }
