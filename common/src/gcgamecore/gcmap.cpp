#include "gcgamecore/gcmap.h"

gcMap* gcMap::Get() { return nullptr; }
void gcMap::DeleteCurrent() { delete Get(); }
