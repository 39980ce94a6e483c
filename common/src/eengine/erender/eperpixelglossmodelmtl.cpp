#include "eengine/erender/eperpixelglossmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/etexture.h"

cCLASS(ePerPixelSpecularModelMtl, "Per Pixel Specular", 487,
       cRecord<ePerPixelSpecularModelMtl, eMaterialXboxSettings, ePerPixelSpecularModelMtl::VERSION,
               ePerPixelSpecularModelMtl::VERSION, cField<&ePerPixelSpecularModelMtl::m_hTextureA>,
               cField<&ePerPixelSpecularModelMtl::m_hTextureB>>);
cCLASS_FOREACH(ePerPixelSpecularModelMtl);

// Only the console's platform (id 2) or its object format (version 2) takes the specular programs;
// this program is 5 on both, so the material keeps its own.
void ePerPixelSpecularModelMtl::Configure(eModelMtl*) {}

bool ePerPixelSpecularModelMtl::IsConfigured() const {
    return m_hTextureA.Get() != nullptr && m_hTextureB.Get() != nullptr;
}
