/*
 * Reports to its callers that no game job is running.
 */
#include "gcgamecore/gcbackgroundloader.h"

bool gcBackgroundLoader::IsGameJobRunning() { return false; }
