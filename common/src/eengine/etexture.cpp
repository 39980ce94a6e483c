#include "eengine/etexture.h"

// TODO(rendering): texture maps and render targets bind their device textures through
// eVideoPlatform::SetDeviceTexture; until then a texture binds nothing.
void eTexture::Bind(int, eCamera*, eWorld*) {}
