#include "eengine/erendertarget.h"

#include "ccore/cassert.h"

// TODO(render targets): the device's render target, depth surface and viewport are saved and the
// target's surfaces bound and cleared.
void eRenderTarget::Select(cHandle, bool, bool, uint32_t, const eViewport*) {
    cASSERT(!m_bSelected);
    m_bSelected = true;
    s_pSelected = this;
}

// TODO(render targets): the saved render target, depth surface and viewport come back.
void eRenderTarget::Deselect() {
    if (!m_bSelected) return;
    m_bSelected = false;
    if (s_pSelected == this) s_pSelected = nullptr;
}

// TODO(render targets): render targets are textures in the handle table.
eRenderTarget* eRenderTarget::FromHandle(cHandle) { return nullptr; }
