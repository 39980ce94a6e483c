/*
 * Stands in for a render target wherever a texture is expected. Bind finds the target behind the
 * handle, has it filled when it needs an update, and then binds it in place of this texture.
 */
#include "eengine/erender/evirtualtexture.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "eengine/erender/erendertarget.h"

cCLASS(eVirtualTexture, "Virtual Texture", 309,
       cRecord<eVirtualTexture, eTexture, eVirtualTexture::VERSION, eVirtualTexture::VERSION,
               cField<&eVirtualTexture::m_hRenderTarget>>);
cCLASS_FOREACH(eVirtualTexture);

eVirtualTexture::eVirtualTexture(cBase* owner) : eTexture(owner) { m_nTextureFlags |= TEXTUREFLAG_VIRTUAL; }

// An empty handle quietly gives null; a texture of another type asserts and then gives null too.
eRenderTarget* eVirtualTexture::GetRenderTarget() const {
    eTexture* texture = m_hRenderTarget.Get();
    if (!texture) return nullptr;
    cASSERTEXPR(texture->IsA(eRenderTarget::Type()), "hRenderTarget->IsA( eRenderTarget::Type( ) )", nullptr);
    return texture->IsA(eRenderTarget::Type()) ? static_cast<eRenderTarget*>(texture) : nullptr;
}

void eVirtualTexture::Bind(int stage, eCamera* camera, eWorld* world) {
    eRenderTarget* target = GetRenderTarget();
    // A selected target is the one being drawn to, so it isn't bound as a source.
    if (!target || target->IsSelected()) return;
    if (target->NeedsUpdate(GetHandle()) && !Fill(*target, camera, world)) return;
    target->Bind(stage, camera, world);
}

void eVirtualTexture::TakeTargetSize() {
    // Without a target the previous size stays.
    if (eRenderTarget* target = DynamicCast<eRenderTarget>(m_hRenderTarget.Get())) {
        m_nWidth = target->m_nWidth;
        m_nHeight = target->m_nHeight;
    }
}
