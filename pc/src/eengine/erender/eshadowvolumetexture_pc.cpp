/*
 * Binding this texture puts the video platform's stencil texture on the stage.
 */
#include "eengine/erender/eshadowvolumetexture.h"

#include "eengine/erender/evideo_pc.h"

void eShadowVolumeTexture::Bind(int stage, eCamera*, eWorld*) { eVideoPlatform::BindStencilTexture(stage); }
