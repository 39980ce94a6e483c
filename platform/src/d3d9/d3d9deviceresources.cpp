// The device's resource creation, targets and copies, declarations, shaders, streams and draws.

#include <xmmintrin.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "d3d9buffer.h"
#include "d3d9declaration.h"
#include "d3d9device.h"
#include "d3d9devicecall.h"
#include "d3d9settings.h"
#include "d3d9shader.h"
#include "d3d9texture.h"

namespace {

// Formats like printf into a string, used here for the text a new object carries. The attribute
// sits on a separate declaration because GCC does not take it on the definition; with it the
// compiler checks each call's arguments against the format.
std::string Describe(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Describe(const char* format, ...) {
    // A longer text is not an error: vsnprintf cuts it to 159 characters and the closing zero.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Accepts the three pools the create methods build on, so D3DPOOL_SCRATCH is refused. Which pool
// goes with which usage is left to each caller.
bool PoolOk(D3DPOOL pool) {
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

// Vertices a draw of that many primitives reads, or 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    // Ten triangles read 30 vertices as a list but 12 as a strip or fan, where each triangle after
    // the first adds one. The sums are 32-bit and can wrap for a huge count, so the draws also
    // hold the primitive count to MaxPrimitiveCount before they use the result.
    switch (type) {
        case D3DPT_POINTLIST:
            return primitives;
        case D3DPT_LINELIST:
            return primitives * 2;
        case D3DPT_LINESTRIP:
            return primitives + 1;
        case D3DPT_TRIANGLELIST:
            return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return primitives + 2;
        default:
            return 0;
    }
}

// Bytes of one declaration element. The table is indexed by the D3DDECLTYPE value, so its order
// must follow that enum from FLOAT1 to SHORT4; a type past its end counts as 0 bytes.
UINT ElementSize(BYTE type) {
    static const UINT s_sizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < 8 ? s_sizes[type] : 0;
}

// Bytes of one vertex in this format. Each texture coordinate set counts as two floats: position,
// normal and one set give 12 + 12 + 8 = 32.
UINT FvfSize(DWORD fvf) {
    UINT size = 0;
    if (fvf & D3DFVF_XYZ) size += 12;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    return size + 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

// Register by register: a few 16-byte moves, where a memcpy of a variable size starts a string copy.
void CopyRegisters(float* to, const float* from, UINT count) {
    // The unaligned load and store matter, since the caller's float array need not start on a
    // 16-byte boundary. One step moves one register of four floats.
    for (UINT i = 0; i < count; ++i) _mm_storeu_ps(to + 4 * i, _mm_loadu_ps(from + 4 * i));
}

template <class T, class I>
HRESULT CreateShader(PlatD3D9Core& core, ePlatD3D9Method method, ePlatD3D9ShaderKind kind,
                     const DWORD* function, I** shader) {
    std::lock_guard<std::mutex> guard(core.mutex);
    if (HRESULT hr = core.log.Enter(method)) return hr;
    const char* name = PlatD3D9MethodName(method);
    if (core.log.TextOn()) core.log.Line("%s()", name);
    if (!shader) return PlatD3D9Log(name, "no shader pointer"), D3DERR_INVALIDCALL;
    *shader = nullptr;
    // The object is made only from a program the parser accepted, so a refusal leaves the caller's
    // pointer null and its logged reason is the parser's own. The token limit is passed because a
    // bare DWORD pointer carries no length.
    PlatD3D9Program program;
    std::string reason;
    if (!PlatD3D9ParseShader(function, PLAT_D3D9_MAX_SHADER_TOKENS, kind, &program, &reason))
        return PlatD3D9Log(name, "%s", reason.c_str()), D3DERR_INVALIDCALL;
    *shader = new T(Describe("%s(%zu tokens)", name, program.tokens.size()), std::move(program));
    return D3D_OK;
}

// An object of this core's, or one that is not a resource.
bool OfCore(const PlatD3D9Object* object, const PlatD3D9Core* core) {
    // The cast tells at run time whether the object belongs to a core at all. One that does not
    // has nothing to compare and passes.
    const PlatD3D9Resource* resource = dynamic_cast<const PlatD3D9Resource*>(object);
    return !resource || &resource->Core() == core;
}

}  // namespace

// The slot takes a reference to the object (null unbinds) and gives its old one back.
template <class T>
HRESULT PlatD3D9Device::Bind(ePlatD3D9Method method, T** slot, T* object) {
    // Must stay declared before the lock guard. Locals are destroyed in reverse order, so the
    // mutex is unlocked before the releaser goes, and a last release it causes does not run under
    // a std::mutex that the same thread cannot lock twice. The other setters that replace a
    // binding keep the same order.
    PlatD3D9Releaser releaser;
    std::lock_guard<std::mutex> guard(m_core->mutex);
    // The method arrives as a run-time value, so the steps of D3D9_ENTER, which pastes a literal
    // name, are written out here.
    if (HRESULT hr = m_core->log.Enter(method)) return hr;
    const char* name = PlatD3D9MethodName(method);
    D3D9_LINE("%s(%p)", name, static_cast<void*>(object));
    if (object && !OfCore(object, m_core.get()))
        return PlatD3D9Log(name, "an object of another device"), D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is given up. Binding the object that is
    // already in the slot then raises its count first and cannot destroy it in between.
    if (object) object->AddRefObject();
    releaser.Add(*slot);
    *slot = object;
    // Marked even when the same object is bound again; nothing here compares old and new.
    m_state.nDirty |= PlatD3D9State::DIRTY_GEOMETRY;
    return D3D_OK;
}

// The create methods in this file share one order: check the out pointer, clear it, check the
// arguments, build the object, mirror it in the backend, hand it out. A refusal after the clearing
// therefore leaves the caller with null, while an injected failure returns before the pointer is
// touched.
HRESULT PlatD3D9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                           IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
    // The macro declares the lock guard in this scope, so the lock is held until the method
    // returns and covers the backend call too.
    D3D9_ENTER(CreateVertexBuffer);
    D3D9_LINE("CreateVertexBuffer(%u, 0x%X, 0x%X, %u)", length, usage, fvf, pool);
    if (!buffer) D3D9_REFUSE(CreateVertexBuffer, "no buffer pointer");
    *buffer = nullptr;
    if (shared) D3D9_REFUSE(CreateVertexBuffer, "not supported: shared handles");
    // At most 256 MiB, and with an FVF given at least one whole vertex must fit: position and
    // diffuse colour need 12 + 4 = 16 bytes. An FVF of 0 skips that minimum.
    if (length == 0 || length > 0x10000000u || (fvf && length < FvfSize(fvf)))
        D3D9_REFUSE(CreateVertexBuffer, "length %u", length);
    if (usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC))
        D3D9_REFUSE(CreateVertexBuffer, "usage 0x%X", usage);
    // Direct3D 9 does not allow dynamic resources in the managed pool, so that pair is refused
    // although each value is accepted alone.
    if (!PoolOk(pool) || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        D3D9_REFUSE(CreateVertexBuffer, "pool %u with usage 0x%X", pool, usage);
    if (!PlatD3D9CheckFvf(fvf)) D3D9_REFUSE(CreateVertexBuffer, "not supported: FVF 0x%X", fvf);
    auto* created = new PlatD3D9VertexBuffer(
        m_core, Describe("CreateVertexBuffer(%u, 0x%X, 0x%X, %u)", length, usage, fvf, pool),
        D3DRTYPE_VERTEXBUFFER, length, usage, D3DFMT_VERTEXDATA, fvf, pool);
    // The backend learns of the buffer before the caller gets the pointer, so no later call can
    // name a buffer it has not been told about.
    m_core->backend->CreateMirror(created);
    *buffer = created;
    return D3D_OK;
}

// Follows CreateVertexBuffer, with an index format in place of the FVF; the 0 passed to the new
// buffer stands where the vertex one passes its FVF.
HRESULT PlatD3D9Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
    D3D9_ENTER(CreateIndexBuffer);
    D3D9_LINE("CreateIndexBuffer(%u, 0x%X, %u, %u)", length, usage, format, pool);
    if (!buffer) D3D9_REFUSE(CreateIndexBuffer, "no buffer pointer");
    *buffer = nullptr;
    if (shared) D3D9_REFUSE(CreateIndexBuffer, "not supported: shared handles");
    // DrawIndexedPrimitive takes two bytes per index for whatever is not INDEX32, so another
    // format let in here would make it count the indices wrongly.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        D3D9_REFUSE(CreateIndexBuffer, "format %u", format);
    if (length == 0 || length > 0x10000000u) D3D9_REFUSE(CreateIndexBuffer, "length %u", length);
    if (usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC)) D3D9_REFUSE(CreateIndexBuffer, "usage 0x%X", usage);
    if (!PoolOk(pool) || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        D3D9_REFUSE(CreateIndexBuffer, "pool %u with usage 0x%X", pool, usage);
    auto* created = new PlatD3D9IndexBuffer(
        m_core, Describe("CreateIndexBuffer(%u, 0x%X, %u, %u)", length, usage, format, pool),
        D3DRTYPE_INDEXBUFFER, length, usage, format, 0, pool);
    m_core->backend->CreateMirror(created);
    *buffer = created;
    return D3D_OK;
}

// Makes the texture and its level surfaces, then mirrors both in the backend. The size limits come
// from the device caps, unlike the fixed 16384 of the plain and depth surfaces.
HRESULT PlatD3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
    D3D9_ENTER(CreateTexture);
    D3D9_LINE("CreateTexture(%u, %u, %u, 0x%X, %u, %u)", width, height, levels, usage, format, pool);
    if (!texture) D3D9_REFUSE(CreateTexture, "no texture pointer");
    *texture = nullptr;
    if (shared) D3D9_REFUSE(CreateTexture, "not supported: shared handles");
    if (width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight)
        D3D9_REFUSE(CreateTexture, "size %u x %u", width, height);
    // A count of 0 passes, which in Direct3D 9 asks for the full chain. For 256 x 64 that chain
    // has 9 levels, from 256 down to 1 on the longer side, so 10 would be refused.
    if (levels > PlatD3D9FullChain(width, height)) D3D9_REFUSE(CreateTexture, "%u levels", levels);
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) D3D9_REFUSE(CreateTexture, "usage 0x%X", usage);
    // Dynamic textures may live in the default or system memory pool, render targets in the
    // default pool alone.
    if (!PoolOk(pool) || ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) && pool == D3DPOOL_MANAGED) ||
        ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT))
        D3D9_REFUSE(CreateTexture, "pool %u with usage 0x%X", pool, usage);
    // The format must be supported for this usage and also have a byte size, so one that reports 0
    // bytes is refused even if the first test accepts it.
    if (!PlatD3D9FormatSupported(format, usage & D3DUSAGE_RENDERTARGET) || !PlatD3D9FormatBytes(format))
        D3D9_REFUSE(CreateTexture, "not supported: format %u with usage 0x%X", format, usage);
    auto* created = new PlatD3D9Texture(
        m_core,
        Describe("CreateTexture(%u, %u, %u, 0x%X, %u, %u)", width, height, levels, usage, format, pool),
        width, height, levels, usage, format, pool);
    m_core->backend->CreateMirror(created);
    // Asks the texture for its level count instead of using the argument, which may be 0. The
    // texture itself is mirrored first, then its levels from the largest down.
    for (DWORD i = 0; i < created->GetLevelCount(); ++i) m_core->backend->CreateMirror(created->Level(i));
    *texture = created;
    return D3D_OK;
}

// Makes a depth surface in the default pool, the kind SetDepthStencilSurface binds. The discard
// flag is accepted and has no effect.
HRESULT PlatD3D9Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                  D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                                  BOOL discard, IDirect3DSurface9** surface, HANDLE* shared) {
    (void)discard;
    D3D9_ENTER(CreateDepthStencilSurface);
    D3D9_LINE("CreateDepthStencilSurface(%u, %u, %u)", width, height, format);
    if (!surface) D3D9_REFUSE(CreateDepthStencilSurface, "no surface pointer");
    *surface = nullptr;
    // Only single-sampled surfaces are made, so a quality level other than 0 is refused together
    // with the sample types.
    if (shared || multiSample != D3DMULTISAMPLE_NONE || quality)
        D3D9_REFUSE(CreateDepthStencilSurface, "not supported: shared handles or multisampling");
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        D3D9_REFUSE(CreateDepthStencilSurface, "size %u x %u", width, height);
    if (!PlatD3D9FormatSupported(format, D3DUSAGE_DEPTHSTENCIL))
        D3D9_REFUSE(CreateDepthStencilSurface, "not supported: format %u", format);
    auto* created =
        new PlatD3D9Surface(m_core, Describe("CreateDepthStencilSurface(%u, %u, %u)", width, height, format),
                            width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    m_core->backend->CreateMirror(created);
    *surface = created;
    return D3D_OK;
}

// Binds the one colour target, index 0. Null is refused, so a successful call never leaves the
// device without a target; GetRenderTarget relies on that and uses the pointer untested.
HRESULT PlatD3D9Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    PlatD3D9Releaser releaser;
    D3D9_ENTER(SetRenderTarget);
    D3D9_LINE("SetRenderTarget(%u, %p)", index, static_cast<void*>(surface));
    PlatD3D9Surface* s = PlatD3D9SurfaceOf(surface);
    if (index != 0) D3D9_REFUSE(SetRenderTarget, "render target %u out of range", index);
    if (!s || !s->IsRenderTarget() || &s->Core() != m_core.get())
        D3D9_REFUSE(SetRenderTarget, "not a render target of this device");
    // AddRef here is matched by Holder() on the way out, and the two must stay a pair. The depth
    // surface is counted differently, with AddRefObject and the surface itself given to the
    // releaser.
    s->AddRef();
    releaser.Add(m_state.pRenderTarget->Holder());
    m_state.pRenderTarget = s;
    // A new target resets the viewport and the scissor rectangle to its size.
    m_state.viewport = D3DVIEWPORT9{0, 0, s->Width(), s->Height(), 0.0f, 1.0f};
    // A 512 x 256 target gives the rectangle 0, 0, 512, 256. Values set earlier are lost, so a
    // caller wanting a smaller viewport or scissor must set it after the target, which is also why
    // all three dirty bits are raised below.
    m_state.scissor = RECT{0, 0, static_cast<LONG>(s->Width()), static_cast<LONG>(s->Height())};
    m_state.nDirty |=
        PlatD3D9State::DIRTY_TARGETS | PlatD3D9State::DIRTY_VIEWPORT | PlatD3D9State::DIRTY_SCISSOR;
    return D3D_OK;
}

// The caller receives its own reference and must release it. Like the other getters in this file
// it is counted but writes no text line.
HRESULT PlatD3D9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    D3D9_ENTER(GetRenderTarget);
    if (index != 0 || !surface) D3D9_REFUSE(GetRenderTarget, "render target %u out of range", index);
    m_state.pRenderTarget->AddRef();
    *surface = m_state.pRenderTarget;
    return D3D_OK;
}

// Null is valid here and unbinds the depth surface, whereas SetRenderTarget refuses it. The
// viewport and the scissor rectangle stay as they are.
HRESULT PlatD3D9Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    PlatD3D9Releaser releaser;
    D3D9_ENTER(SetDepthStencilSurface);
    D3D9_LINE("SetDepthStencilSurface(%p)", static_cast<void*>(surface));
    PlatD3D9Surface* s = PlatD3D9SurfaceOf(surface);
    if (s && (!s->IsDepth() || &s->Core() != m_core.get()))
        D3D9_REFUSE(SetDepthStencilSurface, "not a depth surface of this device");
    if (s) s->AddRefObject();
    releaser.Add(m_state.pDepthStencil);
    m_state.pDepthStencil = s;
    m_state.nDirty |= PlatD3D9State::DIRTY_TARGETS;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    D3D9_ENTER(GetDepthStencilSurface);
    if (!surface) D3D9_REFUSE(GetDepthStencilSurface, "no surface pointer");
    *surface = m_state.pDepthStencil;
    // Having no depth surface is reported as D3DERR_NOTFOUND with the caller's pointer already
    // null. The shader and buffer getters answer D3D_OK with null in the same situation.
    if (!*surface) return PlatD3D9Log("GetDepthStencilSurface", "no depth surface is set"), D3DERR_NOTFOUND;
    m_state.pDepthStencil->AddRefObject();
    return D3D_OK;
}

// Copies between two surfaces of this device in the backend, scaling when the rectangles differ in
// size. All argument checks happen here, and the backend's own result is returned.
HRESULT PlatD3D9Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                    IDirect3DSurface9* dest, const RECT* destRect,
                                    D3DTEXTUREFILTERTYPE filter) {
    D3D9_ENTER(StretchRect);
    D3D9_LINE("StretchRect(%p, %p, %u)", static_cast<void*>(source), static_cast<void*>(dest), filter);
    PlatD3D9Surface* s = PlatD3D9SurfaceOf(source);
    PlatD3D9Surface* d = PlatD3D9SurfaceOf(dest);
    if (!s || !d || s == d || &s->Core() != m_core.get() || &d->Core() != m_core.get())
        D3D9_REFUSE(StretchRect, "two different surfaces of this device are needed");
    if (s->Pool() != D3DPOOL_DEFAULT || d->Pool() != D3DPOOL_DEFAULT || !d->IsRenderTarget())
        D3D9_REFUSE(StretchRect, "the destination must be a render target and both in the default pool");
    // Both formats are 32 bits with the colour channels in the same places, so the four pairings
    // of them are accepted and no other conversion is.
    bool colour = (s->Format() == D3DFMT_A8R8G8B8 || s->Format() == D3DFMT_X8R8G8B8) &&
                  (d->Format() == D3DFMT_A8R8G8B8 || d->Format() == D3DFMT_X8R8G8B8);
    if (!colour) D3D9_REFUSE(StretchRect, "not supported: formats %u to %u", s->Format(), d->Format());
    // The enum runs none, point, linear, so this one comparison shuts out the anisotropic and
    // higher filters.
    if (filter > D3DTEXF_LINEAR) D3D9_REFUSE(StretchRect, "filter %u", filter);
    RECT from, to;
    if (!s->CheckRect(sourceRect, &from) || !d->CheckRect(destRect, &to))
        D3D9_REFUSE(StretchRect, "a rectangle leaves its surface");
    // Comes after the last check, so a refused call does not flush. The draws keep the same order.
    Flush();
    return m_core->backend->Stretch(s, from, d, to, filter);
}

// Makes a surface with usage 0, neither render target nor depth, in the default or system memory
// pool.
HRESULT PlatD3D9Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                    IDirect3DSurface9** surface, HANDLE* shared) {
    D3D9_ENTER(CreateOffscreenPlainSurface);
    D3D9_LINE("CreateOffscreenPlainSurface(%u, %u, %u, %u)", width, height, format, pool);
    if (!surface) D3D9_REFUSE(CreateOffscreenPlainSurface, "no surface pointer");
    *surface = nullptr;
    if (shared) D3D9_REFUSE(CreateOffscreenPlainSurface, "not supported: shared handles");
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        D3D9_REFUSE(CreateOffscreenPlainSurface, "size %u x %u", width, height);
    // PoolOk would let the managed pool through, but Direct3D 9 has no managed plain surfaces, so
    // it is ruled out first.
    if (pool == D3DPOOL_MANAGED || !PoolOk(pool)) D3D9_REFUSE(CreateOffscreenPlainSurface, "pool %u", pool);
    if (PlatD3D9IsBlockFormat(format) || !PlatD3D9FormatBytes(format) || !PlatD3D9FormatSupported(format, 0))
        D3D9_REFUSE(CreateOffscreenPlainSurface, "not supported: format %u", format);
    auto* created = new PlatD3D9Surface(
        m_core, Describe("CreateOffscreenPlainSurface(%u, %u, %u, %u)", width, height, format, pool), width,
        height, format, 0, pool);
    m_core->backend->CreateMirror(created);
    *surface = created;
    return D3D_OK;
}

// The new object is built from the checked list, not from the caller's array.
HRESULT PlatD3D9Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                IDirect3DVertexDeclaration9** declaration) {
    D3D9_ENTER(CreateVertexDeclaration);
    D3D9_LINE("CreateVertexDeclaration()");
    if (!elements || !declaration) D3D9_REFUSE(CreateVertexDeclaration, "no elements or declaration pointer");
    *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    std::string reason;
    // The extra 1 leaves room for the end marker after the 64 elements a declaration may have. The
    // stream limit matters later, because CheckVertices uses each element's stream number as an
    // index into its arrays.
    if (!PlatD3D9CheckDeclaration(elements, MAXD3DDECLLENGTH + 1, m_caps.MaxStreams, &list, &reason))
        D3D9_REFUSE(CreateVertexDeclaration, "%s", reason.c_str());
    *declaration =
        new PlatD3D9Declaration(Describe("CreateVertexDeclaration(%zu elements)", list.size()), list);
    return D3D_OK;
}

// A declaration and an FVF exclude each other: binding one clears the other, here and in SetFVF.
// Unbinding with null leaves the FVF as it was.
HRESULT PlatD3D9Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    PlatD3D9Releaser releaser;
    D3D9_ENTER(SetVertexDeclaration);
    D3D9_LINE("SetVertexDeclaration(%p)", static_cast<void*>(declaration));
    PlatD3D9Declaration* d = PlatD3D9DeclarationOf(declaration);
    if (d) d->AddRefObject();
    releaser.Add(m_state.pDeclaration);
    m_state.pDeclaration = d;
    if (d) m_state.fvf = 0;  // a declaration replaces the format
    m_state.nDirty |= PlatD3D9State::DIRTY_GEOMETRY;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    D3D9_ENTER(GetVertexDeclaration);
    if (!declaration) D3D9_REFUSE(GetVertexDeclaration, "no declaration pointer");
    if (m_state.pDeclaration) m_state.pDeclaration->AddRefObject();
    *declaration = m_state.pDeclaration;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetFVF(DWORD fvf) {
    PlatD3D9Releaser releaser;
    D3D9_ENTER(SetFVF);
    D3D9_LINE("SetFVF(0x%X)", fvf);
    if (!PlatD3D9CheckFvf(fvf)) D3D9_REFUSE(SetFVF, "not supported: FVF 0x%X", fvf);
    // A format replaces the declaration; 0 leaves it (the shader path sets one).
    if (fvf) releaser.Add(m_state.pDeclaration), m_state.pDeclaration = nullptr;
    // Stored even when it is 0. If no declaration is bound either, the next draw is refused by
    // CheckVertices.
    m_state.fvf = fvf;
    m_state.nDirty |= PlatD3D9State::DIRTY_GEOMETRY;
    return D3D_OK;
}

// Gives 0 once a declaration has been bound, because SetVertexDeclaration clears the stored
// format.
HRESULT PlatD3D9Device::GetFVF(DWORD* fvf) {
    D3D9_ENTER(GetFVF);
    if (!fvf) D3D9_REFUSE(GetFVF, "no pointer");
    *fvf = m_state.fvf;
    return D3D_OK;
}

// The class built and the shader kind given to the parser must agree; the interface type is
// deduced from the out pointer.
HRESULT PlatD3D9Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
    return CreateShader<PlatD3D9VertexShader>(*m_core, D3D9M_CreateVertexShader, D3D9SHADER_VERTEX, function,
                                              shader);
}

HRESULT PlatD3D9Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
    return CreateShader<PlatD3D9PixelShader>(*m_core, D3D9M_CreatePixelShader, D3D9SHADER_PIXEL, function,
                                             shader);
}

// Bind's type is named explicitly because the slot holds the base class while the argument is the
// derived one, and deduction would find two types. The cast trusts that the shader came from
// CreateVertexShader.
HRESULT PlatD3D9Device::SetVertexShader(IDirect3DVertexShader9* shader) {
    return Bind<PlatD3D9Shader>(D3D9M_SetVertexShader, &m_state.pVertexShader,
                                static_cast<PlatD3D9VertexShader*>(shader));
}

// Succeeds with null when no shader is bound. The slot stores the base class, so the pointer is
// cast back to the vertex shader class before it becomes the interface.
HRESULT PlatD3D9Device::GetVertexShader(IDirect3DVertexShader9** shader) {
    D3D9_ENTER(GetVertexShader);
    if (!shader) D3D9_REFUSE(GetVertexShader, "no shader pointer");
    if (m_state.pVertexShader) m_state.pVertexShader->AddRefObject();
    *shader = static_cast<PlatD3D9VertexShader*>(m_state.pVertexShader);
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetPixelShader(IDirect3DPixelShader9* shader) {
    return Bind<PlatD3D9Shader>(D3D9M_SetPixelShader, &m_state.pPixelShader,
                                static_cast<PlatD3D9PixelShader*>(shader));
}

HRESULT PlatD3D9Device::GetPixelShader(IDirect3DPixelShader9** shader) {
    D3D9_ENTER(GetPixelShader);
    if (!shader) D3D9_REFUSE(GetPixelShader, "no shader pointer");
    if (m_state.pPixelShader) m_state.pPixelShader->AddRefObject();
    *shader = static_cast<PlatD3D9PixelShader*>(m_state.pPixelShader);
    return D3D_OK;
}

// The four constant methods differ only in the register file and the direction: a setter passes
// its data as in, a getter as out, and the other stays null. A null data pointer thus leaves both
// null, which Constants refuses.
HRESULT PlatD3D9Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    return Constants(D3D9M_SetVertexShaderConstantF, false, start, data, nullptr, count);
}

HRESULT PlatD3D9Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    return Constants(D3D9M_GetVertexShaderConstantF, false, start, nullptr, data, count);
}

HRESULT PlatD3D9Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    return Constants(D3D9M_SetPixelShaderConstantF, true, start, data, nullptr, count);
}

HRESULT PlatD3D9Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    return Constants(D3D9M_GetPixelShaderConstantF, true, start, nullptr, data, count);
}

// Registers [start, start + count) of one file, stored from `in` or copied to `out`.
HRESULT PlatD3D9Device::Constants(ePlatD3D9Method method, bool pixel, UINT start, const float* in, float* out,
                                  UINT count) {
    std::lock_guard<std::mutex> guard(m_core->mutex);
    if (HRESULT hr = m_core->log.Enter(method)) return hr;
    const char* name = PlatD3D9MethodName(method);
    // Only the setters write a text line. D3D9_LINE is itself an if, so an else added after this
    // line would attach to the inner one.
    if (in) D3D9_LINE("%s(%u, %u)", name, start, count);
    // A pointer to rows of four floats, so file[start] is the address of a whole register and not
    // of a single float.
    float(*file)[4] = pixel ? m_state.psConstants : m_state.vsConstants;
    UINT limit = pixel ? PLAT_D3D9_PS_CONSTANTS : PLAT_D3D9_VS_CONSTANTS;
    // start is compared first, so limit - start cannot wrap below zero. If the limit were 256,
    // start 250 would take a count of 6 but refuse 7. Adding start and count instead could
    // overflow and let a huge count through.
    if ((!in && !out) || start > limit || count > limit - start)
        return PlatD3D9Log(name, "registers %u+%u out of range", start, count), D3DERR_INVALIDCALL;
    if (out) {
        // A register is 16 bytes, so reading three copies 48. The getter returns here and leaves
        // the dirty bits alone.
        std::memcpy(out, file[start], count * 4 * sizeof(float));
        return D3D_OK;
    }
    CopyRegisters(file[start], in, count);
    // One bit covers the whole file; which registers changed is not recorded.
    m_state.nDirty |= pixel ? PlatD3D9State::DIRTY_PS_CONSTANTS : PlatD3D9State::DIRTY_VS_CONSTANTS;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                        UINT stride) {
    PlatD3D9Releaser releaser;
    D3D9_ENTER(SetStreamSource);
    D3D9_LINE("SetStreamSource(%u, %p, %u, %u)", stream, static_cast<void*>(buffer), offset, stride);
    // Two limits apply: what the caps promise and the size of the stream array in the state. The
    // second keeps the indexing below in bounds whatever the caps say.
    if (stream >= m_caps.MaxStreams || stream >= PLAT_D3D9_STREAMS)
        D3D9_REFUSE(SetStreamSource, "stream %u out of range", stream);
    PlatD3D9Buffer* b = PlatD3D9BufferOf(buffer);
    // Offset and stride are judged only when a buffer is given. The offset must be a multiple of 4
    // and may equal the length; whether vertices really fit is decided at draw time by
    // CheckVertices.
    if (b &&
        (&b->Core() != m_core.get() || offset > b->Length() || offset % 4 || stride > m_caps.MaxStreamStride))
        D3D9_REFUSE(SetStreamSource, "offset %u or stride %u", offset, stride);
    if (b) b->AddRefObject();
    releaser.Add(m_state.streams[stream].pBuffer);
    // Unbinding stores zeros for offset and stride whatever the caller passed, so GetStreamSource
    // does not report leftovers.
    m_state.streams[stream] = PlatD3D9Stream{b, b ? offset : 0, b ? stride : 0};
    m_state.nDirty |= PlatD3D9State::DIRTY_GEOMETRY;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                        UINT* stride) {
    D3D9_ENTER(GetStreamSource);
    // All three out pointers are required, and a missing one is refused with the same message as a
    // bad stream number.
    if (stream >= PLAT_D3D9_STREAMS || !buffer || !offset || !stride)
        D3D9_REFUSE(GetStreamSource, "stream %u out of range", stream);
    const PlatD3D9Stream& s = m_state.streams[stream];
    if (s.pBuffer) s.pBuffer->AddRefObject();
    *buffer = s.pBuffer ? static_cast<PlatD3D9VertexBuffer*>(s.pBuffer) : nullptr;
    *offset = s.nOffset;
    *stride = s.nStride;
    return D3D_OK;
}

// Both arguments have the buffer base class, so Bind deduces its type. The check that the buffer
// belongs to this device is made there.
HRESULT PlatD3D9Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
    return Bind(D3D9M_SetIndices, &m_state.pIndices, PlatD3D9BufferOf(buffer));
}

HRESULT PlatD3D9Device::GetIndices(IDirect3DIndexBuffer9** buffer) {
    D3D9_ENTER(GetIndices);
    if (!buffer) D3D9_REFUSE(GetIndices, "no buffer pointer");
    // Adds the reference the caller must release, but only when a buffer is bound; otherwise the
    // caller gets null and D3D_OK.
    if (m_state.pIndices) m_state.pIndices->AddRefObject();
    *buffer = m_state.pIndices ? static_cast<PlatD3D9IndexBuffer*>(m_state.pIndices) : nullptr;
    return D3D_OK;
}

// Every stream the draw reads holds vertices [first, first + count): a backend never reads past a buffer.
HRESULT PlatD3D9Device::CheckVertices(const char* method, UINT first, UINT count) {
    // Both draws pass through here, so this one test keeps drawing between BeginScene and
    // EndScene.
    if (!m_bInScene) return PlatD3D9Log(method, "outside a scene"), D3DERR_INVALIDCALL;
    bool streams[PLAT_D3D9_STREAMS] = {};
    UINT ends[PLAT_D3D9_STREAMS] = {};
    // For each stream used, ends holds the furthest byte that an element reaches within one
    // vertex, which may be less than the stride. A FLOAT3 at offset 0 and a D3DCOLOR at offset 12
    // give max(12, 16) = 16.
    if (m_state.pDeclaration) {
        for (const D3DVERTEXELEMENT9& e : m_state.pDeclaration->Elements()) {
            streams[e.Stream] = true;
            ends[e.Stream] = std::max<UINT>(ends[e.Stream], e.Offset + ElementSize(e.Type));
        }
    } else if (m_state.fvf) {
        // An FVF describes a single interleaved vertex, so only stream 0 is read.
        streams[0] = true;
        ends[0] = FvfSize(m_state.fvf);
    } else {
        return PlatD3D9Log(method, "no vertex declaration or FVF"), D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < PLAT_D3D9_STREAMS; ++i) {
        if (!streams[i]) continue;
        const PlatD3D9Stream& s = m_state.streams[i];
        if (!s.pBuffer) return PlatD3D9Log(method, "stream %u is not set", i), D3DERR_INVALIDCALL;
        // Widened to 64 bits before adding, so a large first vertex plus the count cannot wrap
        // round to a small number that would pass.
        uint64_t last = static_cast<uint64_t>(first) + count;
        // The last vertex needs only the bytes its elements reach, not a full stride. With offset
        // 0, stride 24, 16 bytes reached, first 10 and count 4, the end is 13 * 24 + 16 = 328, so
        // a 328-byte buffer is enough.
        uint64_t end = last == 0 ? 0 : s.nOffset + (last - 1) * s.nStride + ends[i];
        if (end > s.pBuffer->Length())
            return PlatD3D9Log(method, "vertices %u+%u run past stream %u", first, count, i),
                   D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Checks in order the type and count, then the scene and streams, and only then flushes and draws.
// A refusal at any step leaves the backend uncalled.
HRESULT PlatD3D9Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    D3D9_ENTER(DrawPrimitive);
    D3D9_LINE("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount);
    UINT vertices = VertexCount(type, primitiveCount);
    if (!vertices || primitiveCount > m_caps.MaxPrimitiveCount)
        D3D9_REFUSE(DrawPrimitive, "type %u with %u primitives", type, primitiveCount);
    if (HRESULT hr = CheckVertices("DrawPrimitive", startVertex, vertices)) return hr;
    Flush();
    // Without indices the start field holds the first vertex, base and minimum are 0, and the
    // vertex count appears twice because it is also the number of elements read.
    return m_core->backend->Draw(
        m_state, PlatD3D9Draw{type, false, 0, startVertex, 0, vertices, primitiveCount, vertices});
}

HRESULT PlatD3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                             UINT vertexCount, UINT startIndex, UINT primitiveCount) {
    D3D9_ENTER(DrawIndexedPrimitive);
    D3D9_LINE("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertex, minIndex, vertexCount,
              startIndex, primitiveCount);
    // Here the result counts indices, not vertices; the vertices come from the separate
    // vertexCount argument.
    UINT indices = VertexCount(type, primitiveCount);
    if (!indices || primitiveCount > m_caps.MaxPrimitiveCount || vertexCount == 0)
        D3D9_REFUSE(DrawIndexedPrimitive, "type %u with %u primitives over %u vertices", type, primitiveCount,
                    vertexCount);
    if (!m_state.pIndices) D3D9_REFUSE(DrawIndexedPrimitive, "no index buffer");
    UINT indexSize = m_state.pIndices->Format() == D3DFMT_INDEX32 ? 4 : 2;
    // The division rounds down, so a trailing partial index does not count. A 100-byte buffer of
    // 16-bit indices holds 50; starting at 45, two listed triangles need 51 and are refused. The
    // sum is 64-bit so that it cannot wrap.
    if (static_cast<uint64_t>(startIndex) + indices > m_state.pIndices->Length() / indexSize)
        D3D9_REFUSE(DrawIndexedPrimitive, "indices %u+%u run past the index buffer", startIndex, indices);
    // The base may be negative as long as the lowest vertex used is not: base -10 with minimum
    // index 12 starts at vertex 2. The sum must also fit a UINT, because it is narrowed for
    // CheckVertices just below.
    int64_t first = static_cast<int64_t>(baseVertex) + minIndex;
    if (first < 0 || first > 0xFFFFFFFFll) D3D9_REFUSE(DrawIndexedPrimitive, "base vertex %d", baseVertex);
    if (HRESULT hr = CheckVertices("DrawIndexedPrimitive", static_cast<UINT>(first), vertexCount)) return hr;
    Flush();
    // The base vertex and minimum index go on unmerged; their sum served only the range check. The
    // start field carries the first index here.
    return m_core->backend->Draw(m_state, PlatD3D9Draw{type, true, baseVertex, startIndex, minIndex,
                                                       vertexCount, primitiveCount, indices});
}
