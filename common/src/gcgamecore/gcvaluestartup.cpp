// The start-up sub-list of the script values.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(script values): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::VALUES = {"script values"};
