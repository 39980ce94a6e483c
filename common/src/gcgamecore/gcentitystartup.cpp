// The start-up sub-list of entities and controllers.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(entities): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::ENTITIES = {"entities"};
