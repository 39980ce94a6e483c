// The start-up sub-list of rendering: materials, textures, render targets and the Direct3D 9 layer.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(rendering): the type records and globals, in the order of their files.
constinit const cStartupList eStartup::RENDERING = {"rendering"};
