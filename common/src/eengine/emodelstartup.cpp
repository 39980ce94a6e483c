// The start-up sub-list of models, animation and effects.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(models and effects): the type records and globals, in the order of their files.
constinit const cStartupList eStartup::MODELS = {"models and effects"};
