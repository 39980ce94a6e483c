// The start-up sub-list of physics and collision.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(physics): the type records and globals, in the order of their files.
constinit const cStartupList eStartup::PHYSICS = {"physics"};
