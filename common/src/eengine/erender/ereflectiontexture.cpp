/*
 * Registers a virtual texture with a plane and a clear colour; version 1 records are accepted but
 * lack the colour.
 */
#include "eengine/erender/ereflectiontexture.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eReflectionTexture, "Reflection Texture", 288,
       cRecord<eReflectionTexture, eVirtualTexture, eReflectionTexture::VERSION, 1,
               cField<&eReflectionTexture::m_planeNormal>, cField<&eReflectionTexture::m_fPlaneD>,
               cField<&eReflectionTexture::m_clearColor, 2>>);
