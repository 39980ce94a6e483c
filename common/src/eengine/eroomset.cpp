#include "eengine/eroomset.h"

// TODO(world): the environment named by the set's record.
cHandle eRoomSet::GetRoomEnvironment() const { return cHandle(); }
