#include "eengine/edynamiclight.h"

// TODO(redraw): the redraw of the geometry in the light's box with its materials.
void eDynamicLight::Draw(const eDrawInfo&) {}
