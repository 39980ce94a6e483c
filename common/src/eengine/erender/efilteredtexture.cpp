/*
 * Registers a virtual texture that runs its list of filters in order to fill a render target, and
 * that takes its texture coordinates from the render target behind it when there is one.
 */
#include "eengine/erender/efilteredtexture.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/erendertarget.h"

cCLASS(eFilteredTexture, "Filtered Texture", 316,
       cRecord<eFilteredTexture, eVirtualTexture, eFilteredTexture::VERSION, eFilteredTexture::VERSION,
               cField<&eFilteredTexture::m_filters>, cOnRead<&eFilteredTexture::TakeTargetSize>>);
cCLASS_FOREACH(eFilteredTexture);

void eFilteredTexture::GetTexCoordRect(float rect[4]) const {
    if (eRenderTarget* target = DynamicCast<eRenderTarget>(m_hRenderTarget.Get()))
        return target->GetTexCoordRect(rect);
    eTexture::GetTexCoordRect(rect);
}

bool eFilteredTexture::Fill(eRenderTarget& target, eCamera* camera, eWorld* world) {
    const int count = m_filters.GetSize();
    for (int i = 0; i < count; ++i) {
        eTextureFilter* filter = m_filters[i];
        // Empty slots are skipped. With three slots, 0 and 1 get an empty handle and slot 2 gets
        // the target's.
        if (filter) filter->Apply(i == count - 1 ? target.GetHandle() : cHandle(), camera, world);
    }
    target.MarkUpdated(GetHandle());
    return true;
}
