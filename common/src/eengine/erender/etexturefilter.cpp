/*
 * Registers a texture filter with an input and an output handle, and finds the render target it
 * should draw to.
 */
#include "eengine/erender/etexturefilter.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "eengine/erender/erendertarget.h"

cCLASS(eTextureFilter, "Texture Filter", 315,
       cRecord<eTextureFilter, cBase, eTextureFilter::VERSION, eTextureFilter::VERSION,
               cField<&eTextureFilter::m_hInput>, cField<&eTextureFilter::m_hOutput>>);
cCLASS_FOREACH(eTextureFilter);

eRenderTarget* eTextureFilter::ResolveOutput(cHandle output) const {
    cObject* hOutput = output.Get();
    // An output passed by the caller wins; the filter's own is only the fallback.
    if (!hOutput) hOutput = m_hOutput.Get();
    if (!hOutput) return nullptr;
    cASSERTEXPR(hOutput->IsA(eRenderTarget::Type()), "hOutput->IsA( eRenderTarget::Type( ) )", nullptr);
    // The type is tested again so that the cast is made only on a real render target.
    return hOutput->IsA(eRenderTarget::Type()) ? static_cast<eRenderTarget*>(hOutput) : nullptr;
}
