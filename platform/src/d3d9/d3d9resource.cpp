/*
 * Ties a resource to its device's shared core: construction and destruction keep the default pool
 * count, and the destructor has the backend drop its mirror.
 */
#include "d3d9resource.h"

#include "d3d9device.h"

PlatD3D9Resource::PlatD3D9Resource(PlatD3D9CoreRef core, std::string creator, D3DRESOURCETYPE type,
                                   D3DPOOL pool, DWORD usage, bool listed, bool counted)
    : PlatD3D9Object(std::move(creator), listed),
      m_core(std::move(core)),
      m_eType(type),
      m_ePool(pool),
      m_nUsage(usage),
      m_bCounted(counted && pool == D3DPOOL_DEFAULT) {
    // The caller holds the device's lock.
    if (m_bCounted) ++m_core->nDefaultPool;
}

// Takes the lock itself, unlike the constructor, and the mutex is not recursive: a last release
// must come with the lock not held.
PlatD3D9Resource::~PlatD3D9Resource() {
    std::lock_guard<std::mutex> guard(m_core->mutex);
    if (m_bCounted) --m_core->nDefaultPool;
    if (m_core->backend) m_core->backend->DestroyMirror(this);
}

HRESULT PlatD3D9Resource::DeviceOf(IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_core->mutex);
    *device = m_core->pDevice;
    if (!*device) return D3DERR_INVALIDCALL;
    (*device)->AddRef();
    return D3D_OK;
}
