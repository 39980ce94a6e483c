/*
 * Registers a shadow volume texture class whose record adds no fields to eVirtualTexture.
 */
#include "eengine/erender/eshadowvolumetexture.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eShadowVolumeTexture, "ShadowVolume Texture", 532,
       cRecord<eShadowVolumeTexture, eVirtualTexture, eShadowVolumeTexture::VERSION,
               eShadowVolumeTexture::VERSION>);
