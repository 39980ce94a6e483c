#include "eengine/eshadowvolumetexture.h"

#include "eengine/evideo_pc.h"

void eShadowVolumeTexture::Bind(int stage, eCamera*, eWorld*) { eVideoPlatform::BindStencilTexture(stage); }
