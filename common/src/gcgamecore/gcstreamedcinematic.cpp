#include "gcgamecore/gcstreamedcinematic.h"

gcStreamedCinematic* gcStreamedCinematic::Get(int) { return nullptr; }
void gcStreamedCinematic::Delete(int slot) { delete Get(slot); }
