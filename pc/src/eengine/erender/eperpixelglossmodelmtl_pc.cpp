// The per-pixel specular settings' PC part: their two textures through the stage cache.
#include "eengine/erender/eperpixelglossmodelmtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"

void ePerPixelSpecularModelMtl::BindTextures(eCamera* camera, eWorld* world) {
    eVideoPlatform::SetTexture(m_hTextureA.Get(), 2, camera, world);
    eVideoPlatform::SetTexture(m_hTextureB.Get(), 3, camera, world);
}
