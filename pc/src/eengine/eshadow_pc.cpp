#include "eengine/eshadow.h"

// TODO(redraw): the redraw of the geometry in the shadow's box with its materials.
void eShadow::Draw(const eDrawInfo&) {}
