#include "eengine/eprojector.h"

// TODO(redraw): the redraw of the geometry in the projector's box with its materials.
void eProjector::Draw(const eDrawInfo&) {}
