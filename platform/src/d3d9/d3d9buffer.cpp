/*
 * Keeps vertex and index data in host memory and tells the backend which bytes changed. LockBytes
 * checks the request, remembers the range and hands out a pointer; UnlockBytes uses that
 * remembered range for the upload, so the two must alternate. Both run under the core's mutex. A
 * discard swaps in other storage, so work still reading the old bytes is not disturbed.
 */
#include "d3d9buffer.h"

#include <cstring>

namespace {
const DWORD LOCK_FLAGS = D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK | D3DLOCK_NOOVERWRITE | D3DLOCK_DISCARD;
}

PlatD3D9Buffer::PlatD3D9Buffer(PlatD3D9CoreRef core, std::string creator, D3DRESOURCETYPE type, UINT length,
                               DWORD usage, D3DFORMAT format, DWORD fvf, D3DPOOL pool)
    : PlatD3D9Resource(std::move(core), std::move(creator), type, pool, usage),
      m_storage(std::make_shared<std::vector<BYTE>>(length)),
      m_nLength(length),
      m_eFormat(format),
      m_nFvf(fvf) {}

// With storage A, a first discard allocates B and keeps A as the spare. The next one reuses A if
// the backend has let go of it; otherwise it allocates C, and A lives on only through the
// backend's reference.
std::shared_ptr<std::vector<BYTE>> PlatD3D9Buffer::Rename() {
    // Only this buffer holds the spare: no backend or draw still reads it, so its bytes may go.
    if (m_spare && m_spare.use_count() == 1) return std::move(m_spare);
    return std::make_shared<std::vector<BYTE>>(m_nLength);
}

HRESULT PlatD3D9Buffer::LockBytes(UINT offset, UINT size, void** data, DWORD flags) {
    PlatD3D9Core& core = Core();
    std::lock_guard<std::mutex> guard(core.mutex);
    if (data) *data = nullptr;
    if (HRESULT hr = core.log.Enter(D3D9M_Lock)) return hr;
    if (core.log.TextOn()) core.log.Line("Lock(%u, %u, 0x%X)", offset, size, flags);
    if (!data) return PlatD3D9Log("Lock", "no pointer for the data"), D3DERR_INVALIDCALL;
    if (flags & ~LOCK_FLAGS)
        return PlatD3D9Log("Lock", "not supported: flags 0x%X", flags), D3DERR_INVALIDCALL;
    if (m_bLocked) return PlatD3D9Log("Lock", "the buffer is already locked"), D3DERR_INVALIDCALL;
    // Subtracts rather than adds, because offset + size can wrap: with 100 bytes, offset 50 and
    // size 0xFFFFFFF0 would sum to 34 and pass.
    if (offset > m_nLength || size > m_nLength - offset)
        return PlatD3D9Log("Lock", "range %u+%u is past the end of %u bytes", offset, size, m_nLength),
               D3DERR_INVALIDCALL;
    if ((flags & D3DLOCK_DISCARD) && !(Usage() & D3DUSAGE_DYNAMIC))
        return PlatD3D9Log("Lock", "D3DLOCK_DISCARD on a static buffer"), D3DERR_INVALIDCALL;
    if (flags & D3DLOCK_DISCARD) {
        std::shared_ptr<std::vector<BYTE>> old = std::move(m_storage);
        m_storage = Rename();
        // Set after Rename, which looks at the previous spare; set earlier, that spare would be
        // lost before it could be reused.
        m_spare = old;
#if defined(KG_DEBUG)
        std::memset(m_storage->data(), 0xCD, m_nLength);  // stale reads show
#endif
        if (core.backend) core.backend->Retire(this, std::move(old));
    }
    m_nLockOffset = offset;
    // Size 0 at offset 40 of 100 bytes becomes 60. At offset 100 it stays 0, and the unlock then
    // uploads nothing.
    m_nLockSize = size ? size : m_nLength - offset;
    // A read-only lock leaves the contents unchanged, so its unlock skips the upload.
    m_bUpload = !(flags & D3DLOCK_READONLY);
    m_bLocked = true;
    *data = m_storage->data() + offset;
    return D3D_OK;
}

HRESULT PlatD3D9Buffer::UnlockBytes() {
    PlatD3D9Core& core = Core();
    std::lock_guard<std::mutex> guard(core.mutex);
    if (HRESULT hr = core.log.Enter(D3D9M_Unlock)) return hr;
    if (core.log.TextOn()) core.log.Line("Unlock()");
    if (!m_bLocked) return PlatD3D9Log("Unlock", "the buffer is not locked"), D3DERR_INVALIDCALL;
    m_bLocked = false;
    if (m_bUpload && m_nLockSize && core.backend) core.backend->Upload(this, m_nLockOffset, m_nLockSize);
    return D3D_OK;
}

HRESULT PlatD3D9VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), Length(), Fvf()};
    return D3D_OK;
}

// Reports the stored format, which tells the index width; the vertex version reports the fixed
// D3DFMT_VERTEXDATA and describes its layout by the FVF.
HRESULT PlatD3D9IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{Format(), D3DRTYPE_INDEXBUFFER, Usage(), Pool(), Length()};
    return D3D_OK;
}
