/*
 * Carries out the device's clears, copies, draws and presents with OpenGL. Each resource has a
 * mirror that notes host changes without calling GL; the upload waits until a draw or a
 * framebuffer needs the object. A draw goes through framebuffer, raster state, program, uniforms,
 * textures and geometry, with GL objects cached under keys built from the D3D state. Names of
 * destroyed objects wait in lists until a thread with the context collects them. The backend
 * remembers the bound framebuffer and the raster state, so code that changes either behind those
 * records must invalidate them.
 */
#include "d3d9glbackend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../d3d9buffer.h"
#include "../d3d9calllog.h"
#include "../d3d9declaration.h"
#include "../d3d9shader.h"
#include "../d3d9state.h"
#include "../d3d9surface.h"
#include "../d3d9texture.h"
#include "d3d9gldxt.h"

// A level has no GL object of its own, as its texture's mirror holds the name; a surface outside a
// texture becomes a renderbuffer.
enum ePlatD3D9GLMirror { GLMIRROR_BUFFER, GLMIRROR_TEXTURE, GLMIRROR_LEVEL, GLMIRROR_SURFACE };

// The backend's side of one resource, reached through m_pMirror. A name of 0 means that no GL
// object exists yet, and the Ensure methods make it on first use.
struct PlatD3D9GLMirror {
    ePlatD3D9GLMirror eKind;
    GLuint name = 0;
    // Buffers: the byte range to upload, and whether a discard replaced the storage.
    UINT nDirtyLo = UINT_MAX;
    // A low bound at its maximum and a high bound of 0 form the empty range, so the first Upload
    // takes its own bounds unchanged.
    UINT nDirtyHi = 0;
    bool bOrphan = false;
    // Textures: the levels to upload.
    std::vector<bool> dirtyLevels;
};

namespace {

// Gives null for a resource without a mirror, which Upload, Retire and DestroyMirror test for and
// the Ensure methods do not.
PlatD3D9GLMirror* MirrorOf(PlatD3D9Resource* resource) {
    return static_cast<PlatD3D9GLMirror*>(resource->m_pMirror);
}

float Channel(D3DCOLOR c, int shift) { return static_cast<float>((c >> shift) & 0xFFu) / 255.0f; }

// A D3DCOLOR holds alpha in its top byte, then red, green and blue, while GL wants red first:
// 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColourOf(D3DCOLOR c, float out[4]) {
    out[0] = Channel(c, 16), out[1] = Channel(c, 8), out[2] = Channel(c, 0), out[3] = Channel(c, 24);
}

// Some render and sampler states carry a float's bits in a DWORD, so the bits are copied and not
// converted: 0x3F800000 is 1.0.
float FloatState(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST:
            return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        default:
            return GL_TRIANGLE_FAN;
    }
}

// D3DCMP_NEVER..ALWAYS are GL_NEVER..GL_ALWAYS in the same order.
GLenum Compare(DWORD func) { return func >= 1 && func <= 8 ? GL_NEVER + func - 1 : GL_ALWAYS; }

// D3DBLEND values start at 1, hence the index of blend - 1: D3DBLEND_SRCALPHA is 5 and picks
// GL_SRC_ALPHA. Any value without an entry fails and leaves the output alone, so that ApplyRaster
// can refuse the draw.
bool BlendFactor(DWORD blend, GLenum* out) {
    static const GLenum s_factors[] = {GL_ZERO,
                                       GL_ONE,
                                       GL_SRC_COLOR,
                                       GL_ONE_MINUS_SRC_COLOR,
                                       GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA,
                                       GL_DST_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA_SATURATE};
    if (blend < 1 || blend > 11) return false;
    *out = s_factors[blend - 1];
    return true;
}

// The same scheme for D3DBLENDOP, whose values run from 1 (add) to 5 (max).
bool BlendEquation(DWORD op, GLenum* out) {
    static const GLenum s_ops[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    if (op < 1 || op > 5) return false;
    *out = s_ops[op - 1];
    return true;
}

// D3D's saturating ops, 4 and 5, are GL_INCR and GL_DECR, which clamp; its plain increment and
// decrement, 7 and 8, are the wrapping ones. An unknown op keeps the stencil value instead of
// failing the draw.
GLenum StencilOp(DWORD op) {
    static const GLenum s_ops[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op >= 1 && op <= 8 ? s_ops[op - 1] : GL_KEEP;
}

GLenum AddressMode(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

// GL folds D3D's separate minify and mip filters into one value. A filter above linear, such as
// anisotropic, counts as linear. Without a mip filter the result names no mipmaps, so only the
// base level is sampled.
GLenum MinFilter(DWORD min, DWORD mip) {
    bool linear = min == D3DTEXF_LINEAR || min > D3DTEXF_LINEAR;
    if (mip == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// How a declaration type reads as a GL attribute.
struct AttributeFormat {
    // The component count, or GL_BGRA, which GL accepts in this place for colours stored blue
    // first.
    GLint size;
    GLenum type;
    GLboolean normalised;
};

AttributeFormat FormatOf(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
            return {1, GL_FLOAT, GL_FALSE};
        case D3DDECLTYPE_FLOAT2:
            return {2, GL_FLOAT, GL_FALSE};
        case D3DDECLTYPE_FLOAT3:
            return {3, GL_FLOAT, GL_FALSE};
        case D3DDECLTYPE_D3DCOLOR:
            // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA puts the channels in
            // order, and GL requires normalised unsigned bytes with it.
            return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        case D3DDECLTYPE_UBYTE4:
            // Not normalised: a byte of 200 reaches the shader as 200.0.
            return {4, GL_UNSIGNED_BYTE, GL_FALSE};
        case D3DDECLTYPE_SHORT2:
            return {2, GL_SHORT, GL_FALSE};
        case D3DDECLTYPE_SHORT4:
            return {4, GL_SHORT, GL_FALSE};
        default:
            return {4, GL_FLOAT, GL_FALSE};
    }
}

// Indexed by the declaration type, whose values start with FLOAT1 at 0. The count goes into the
// fixed vertex key as a texture coordinate's size; a type outside the table counts as 0.
UINT Components(BYTE type) {
    static const UINT s_components[] = {1, 2, 3, 4, 4, 4, 2, 4};
    return type < 8 ? s_components[type] : 0;
}

// a x b for row-vector matrices.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    // With row vectors, v times the product equals v times a, then times b, so the transform to
    // apply first goes on the left. The sum starts from a zeroed matrix.
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// The inverse of the upper 3 x 3, row by row; the identity when it is singular.
void Inverse3(const D3DMATRIX& m, float out[9]) {
    const float(*a)[4] = m.m;
    // The cofactors of the first row, which give the determinant and also the first column of the
    // inverse.
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
          c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A matrix that flattens space, such as one with a zero scale, has no inverse, and dividing by
    // its determinant would send infinities or NaNs to the shader.
    if (std::fabs(det) < 1e-30f) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(out, identity, sizeof(identity));
        return;
    }
    float inv = 1.0f / det;
    // Each entry is the transposed cofactor over the determinant. For a scale of 2, 1, 1 the
    // determinant is 2 and c00 is 1, so the first entry is 0.5.
    out[0] = c00 * inv;
    out[1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out[2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out[3] = c01 * inv;
    out[4] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out[5] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out[6] = c02 * inv;
    out[7] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out[8] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
}

// A w of 1 moves a point by the matrix's fourth row; a w of 0 leaves the translation out, as a
// direction needs.
void Transform(const D3DVECTOR& v, const D3DMATRIX& m, float w, float out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

// Raw bytes as a map key. Padding counts too, so a key struct has to be zeroed before it is
// filled, or equal keys could differ. Given a pointer, it takes the address and not the object
// behind it.
template <class T>
std::string KeyBytes(const T& key) {
    return std::string(reinterpret_cast<const char*>(&key), sizeof(key));
}

}  // namespace

// Returns null when no context can be made, with the reason string handed to Create.
std::unique_ptr<PlatD3D9Backend> PlatD3D9MakeGLBackend(std::string* reason) {
    std::unique_ptr<PlatD3D9GLContext> context = PlatD3D9GLContext::Create(reason);
    if (!context) return nullptr;
    return std::make_unique<PlatD3D9GLBackend>(std::move(context));
}

// Needs the new context to be current on this thread, since it calls GL at once. That thread
// becomes the owner which OnThread and the destructor check against.
PlatD3D9GLBackend::PlatD3D9GLBackend(std::unique_ptr<PlatD3D9GLContext> context)
    : m_context(std::move(context)), gl(m_context->Api()), m_owner(std::this_thread::get_id()) {
    // KG_D3D9_GL_S3TC=0 decodes DXT textures on upload even where the extension exists.
    const char* s3tc = std::getenv("KG_D3D9_GL_S3TC");
    m_bS3tc = gl.HasExtension("GL_EXT_texture_compression_s3tc") && !(s3tc && std::strcmp(s3tc, "0") == 0);
    gl.GenVertexArrays(1, &m_vertexArray);
    // Core profile draws need a vertex array. This one stays bound for D3D draws, so
    // m_nEnabledAttributes can describe it; ShowFrame swaps in its own and puts this one back.
    gl.BindVertexArray(m_vertexArray);
    gl.FrontFace(GL_CCW);
    // Host rows are tightly packed, while GL by default pads rows to 4 bytes: a D16 row 3 pixels
    // wide is 6 bytes and would be read back as 8.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // An identity ramp: 257 stretches 8 bits to 16 exactly, as 255 * 257 is 65535.
    for (int i = 0; i < 256; ++i)
        m_gammaRamp[i * 3] = m_gammaRamp[i * 3 + 1] = m_gammaRamp[i * 3 + 2] = static_cast<WORD>(i * 257);
}

// GL names can be deleted only with the context current, so on another thread, or when that fails,
// the deletes are skipped.
PlatD3D9GLBackend::~PlatD3D9GLBackend() {
    if (std::this_thread::get_id() != m_owner || !m_context->MakeCurrent())
        return;  // the context goes with its names
    Collect();
    for (auto& f : m_framebuffers) gl.DeleteFramebuffers(1, &f.second);
    for (auto& s : m_samplers) gl.DeleteSamplers(1, &s.second);
    for (auto& p : m_programs) gl.DeleteProgram(p.second.name);
    for (auto& s : m_vertexPrograms)
        if (s.second.name) gl.DeleteShader(s.second.name);
    for (auto& s : m_pixelPrograms)
        if (s.second.name) gl.DeleteShader(s.second.name);
    for (auto& s : m_fixedShaders)
        if (s.second) gl.DeleteShader(s.second);
    gl.DeleteVertexArrays(1, &m_vertexArray);
    // The present program is not deleted here, because Link stored it in m_programs and the loop
    // above has deleted it.
    if (m_present.program) {
        gl.DeleteVertexArrays(1, &m_present.vertexArray);
        gl.DeleteFramebuffers(1, &m_present.framebuffer);
        gl.DeleteTextures(1, &m_present.frame);
        gl.DeleteTextures(1, &m_present.ramp);
    }
}

// Runs before GL work in each entry point that calls GL. It refuses a foreign thread unless the
// backend is shared, makes the context current, and then uses the chance to delete the names that
// waited for it.
bool PlatD3D9GLBackend::OnThread(const char* method) {
    if (!m_bShared && std::this_thread::get_id() != m_owner) {
        PlatD3D9Log(method, "OpenGL is used only on the thread that made the device");
        return false;
    }
    if (!m_context->MakeCurrent()) {
        PlatD3D9Log(method, "the OpenGL context cannot be made current");
        return false;
    }
    Collect();
    return true;
}

// While shared, OnThread drops its owner check and takes the context on whichever thread calls.
void PlatD3D9GLBackend::SetShared(bool shared) {
    m_bShared = shared;
    // The caller's thread may hold the context: the next caller takes it.
    if (shared) m_context->Release();
}

// Deletes the names queued by DestroyMirror and ForgetFramebuffers. Needs the context current,
// which is why those methods only queue.
void PlatD3D9GLBackend::Collect() {
    auto drop = [](std::vector<GLuint>& names, void (*del)(GLsizei, const GLuint*)) {
        if (!names.empty()) del(static_cast<GLsizei>(names.size()), names.data());
        names.clear();
    };
    drop(m_deadBuffers, gl.DeleteBuffers);
    drop(m_deadTextures, gl.DeleteTextures);
    drop(m_deadRenderbuffers, gl.DeleteRenderbuffers);
    // Deleting the bound framebuffer makes GL fall back to 0, and a freed name may be handed out
    // again. Forgetting the binding makes the next Draw bind afresh.
    if (!m_deadFramebuffers.empty()) m_boundFramebuffer = ~0u;
    drop(m_deadFramebuffers, gl.DeleteFramebuffers);
}

// Mirrors. Any thread: nothing here calls GL.

void PlatD3D9GLBackend::CreateMirror(PlatD3D9Resource* resource) {
    // The resource must be fully constructed by now, since its level count or container is read
    // below.
    auto* mirror = new PlatD3D9GLMirror;
    switch (resource->ResourceType()) {
        case D3DRTYPE_VERTEXBUFFER:
        case D3DRTYPE_INDEXBUFFER:
            mirror->eKind = GLMIRROR_BUFFER;
            break;
        case D3DRTYPE_TEXTURE: {
            auto* texture = static_cast<PlatD3D9Texture*>(resource);
            mirror->eKind = GLMIRROR_TEXTURE;
            // Each level starts dirty, so the first EnsureTexture gives all of them storage and
            // contents.
            mirror->dirtyLevels.assign(texture->GetLevelCount(), true);
            break;
        }
        default:
            mirror->eKind =
                static_cast<PlatD3D9Surface*>(resource)->Container() ? GLMIRROR_LEVEL : GLMIRROR_SURFACE;
    }
    resource->m_pMirror = mirror;
}

// A mirror that never reached GL has name 0 and queues nothing. Framebuffers are forgotten first,
// as their keys hold the surface's address, which a later surface could get again.
void PlatD3D9GLBackend::DestroyMirror(PlatD3D9Resource* resource) {
    PlatD3D9GLMirror* mirror = MirrorOf(resource);
    if (!mirror) return;
    if (mirror->eKind == GLMIRROR_LEVEL || mirror->eKind == GLMIRROR_SURFACE)
        ForgetFramebuffers(static_cast<PlatD3D9Surface*>(resource));
    if (mirror->name) {
        if (mirror->eKind == GLMIRROR_BUFFER) m_deadBuffers.push_back(mirror->name);
        if (mirror->eKind == GLMIRROR_TEXTURE) m_deadTextures.push_back(mirror->name);
        if (mirror->eKind == GLMIRROR_SURFACE) m_deadRenderbuffers.push_back(mirror->name);
    }
    delete mirror;
    resource->m_pMirror = nullptr;
}

// Drops each cached framebuffer that uses the surface on either side. The names are queued for
// Collect because the calling thread may not have the context.
void PlatD3D9GLBackend::ForgetFramebuffers(PlatD3D9Surface* surface) {
    for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
        if (it->first.colour == surface || it->first.depth == surface) {
            m_deadFramebuffers.push_back(it->second);
            it = m_framebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

void PlatD3D9GLBackend::Upload(PlatD3D9Resource* resource, UINT offset, UINT size) {
    PlatD3D9GLMirror* mirror = MirrorOf(resource);
    if (!mirror) return;
    if (mirror->eKind == GLMIRROR_BUFFER) {
        mirror->nDirtyLo = std::min(mirror->nDirtyLo, offset);
        // Ranges merge into one that spans them all: 100 to 200 and 400 to 450 become 100 to 450,
        // and the gap is uploaded as well.
        mirror->nDirtyHi = std::max(mirror->nDirtyHi, offset + size);
        return;
    }
    // A standalone surface stops here: its renderbuffer is never filled from host bytes.
    if (mirror->eKind != GLMIRROR_LEVEL) return;
    auto* surface = static_cast<PlatD3D9Surface*>(resource);
    PlatD3D9Texture* texture = surface->Container();
    PlatD3D9GLMirror* owner = MirrorOf(texture);
    // Marks the whole level in the texture's mirror, since UploadLevel replaces a level in full
    // and has no use for the byte range.
    for (UINT i = 0; owner && i < texture->GetLevelCount(); ++i)
        if (texture->Level(i) == surface) owner->dirtyLevels[i] = true;
}

void PlatD3D9GLBackend::Retire(PlatD3D9Resource* resource, std::shared_ptr<std::vector<BYTE>>) {
    // GL copied what it read: a discard only orphans the buffer's storage at the next upload.
    if (PlatD3D9GLMirror* mirror = MirrorOf(resource)) mirror->bOrphan = true;
}

// GL objects, made and filled on the device's thread before the work that reads them.

GLuint PlatD3D9GLBackend::EnsureBuffer(PlatD3D9Buffer* buffer) {
    PlatD3D9GLMirror* mirror = MirrorOf(buffer);
    GLenum usage = (buffer->Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The copy-write target is used because binding to the element array target would change the
    // index buffer recorded in the bound vertex array.
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, mirror->name);
    // A new buffer takes all host bytes, whatever range is marked.
    if (!mirror->name) {
        gl.GenBuffers(1, &mirror->name);
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, mirror->name);
        gl.BufferData(GL_COPY_WRITE_BUFFER, buffer->Length(), buffer->Bytes(), usage);
        m_nUploaded += buffer->Length();
    } else if (mirror->nDirtyLo < mirror->nDirtyHi) {
        // The marked range is cut to the buffer, so that an oversized one cannot read past the
        // host bytes.
        UINT hi = std::min(mirror->nDirtyHi, buffer->Length());
        if (mirror->bOrphan && mirror->nDirtyLo == 0 && hi == buffer->Length()) {
            // Every byte is new: fresh storage given its contents in one call, which a driver
            // can fill in place rather than make (and clear) new storage and then copy into it.
            gl.BufferData(GL_COPY_WRITE_BUFFER, buffer->Length(), buffer->Bytes(), usage);
            m_nUploaded += buffer->Length();
        } else {
            // After a discard only part of the bytes is new: with 0 to 300 marked out of 1000,
            // fresh storage is made and 300 bytes are copied into it. GL can then leave the old
            // storage to draws still using it.
            if (mirror->bOrphan) gl.BufferData(GL_COPY_WRITE_BUFFER, buffer->Length(), nullptr, usage);
            gl.BufferSubData(GL_COPY_WRITE_BUFFER, mirror->nDirtyLo, hi - mirror->nDirtyLo,
                             buffer->Bytes() + mirror->nDirtyLo);
            m_nUploaded += hi - mirror->nDirtyLo;
        }
    }
    // Back to the empty range, so the next call uploads nothing unless Upload marks more.
    mirror->nDirtyLo = UINT_MAX;
    mirror->nDirtyHi = 0;
    mirror->bOrphan = false;
    return mirror->name;
}

// Leaves the texture bound on the active unit. BindTextures relies on that, and UploadLevel writes
// to whatever is bound there.
GLuint PlatD3D9GLBackend::EnsureTexture(PlatD3D9Texture* texture) {
    PlatD3D9GLMirror* mirror = MirrorOf(texture);
    if (!mirror->name) {
        gl.GenTextures(1, &mirror->name);
        gl.BindTexture(GL_TEXTURE_2D, mirror->name);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL treats a texture as incomplete when levels up to the maximum are missing, and the
        // default maximum is far above a short chain. For 3 levels it becomes 2.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                         static_cast<GLint>(texture->GetLevelCount()) - 1);
        // The X byte may hold anything, so the sampler is made to read alpha as 1.
        if (texture->Level(0)->Format() == D3DFMT_X8R8G8B8)
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    gl.BindTexture(GL_TEXTURE_2D, mirror->name);
    for (UINT i = 0; i < mirror->dirtyLevels.size(); ++i) {
        if (!mirror->dirtyLevels[i]) continue;
        UploadLevel(texture, i);
        mirror->dirtyLevels[i] = false;
    }
    return mirror->name;
}

// Expects the texture to be bound already. Each path defines the level anew with its size, so it
// serves first uploads and later changes alike.
void PlatD3D9GLBackend::UploadLevel(PlatD3D9Texture* texture, UINT level) {
    PlatD3D9Surface* s = texture->Level(level);
    GLsizei w = static_cast<GLsizei>(s->Width()), h = static_cast<GLsizei>(s->Height());
    GLint index = static_cast<GLint>(level);
    if (!PlatD3D9IsBlockFormat(s->Format())) {
        // A8R8G8B8 pixels are blue, green, red, alpha in memory, which is GL_BGRA with unsigned
        // bytes. The call takes 4 bytes per pixel with no gap between rows.
        gl.TexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, s->Bytes());
        m_nUploaded += static_cast<uint64_t>(w) * h * 4;
        return;
    }
    bool dxt5 = s->Format() == D3DFMT_DXT5;
    if (m_bS3tc) {
        // The RGBA form of DXT1 is chosen so that its one-bit transparency survives.
        GLenum format = dxt5 ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        gl.CompressedTexImage2D(GL_TEXTURE_2D, index, format, w, h, 0, static_cast<GLsizei>(s->Size()),
                                s->Bytes());
        m_nUploaded += s->Size();
        return;
    }
    // Without S3TC the blocks are unpacked to 4 bytes a pixel: a 64 x 64 DXT1 level grows from
    // 2048 bytes to 16384.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    PlatD3D9DecodeDxt(s->Bytes(), s->Pitch(), s->Width(), s->Height(), dxt5, pixels.data());
    gl.TexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    m_nUploaded += pixels.size();
}

// Returns a texture name for a level and a renderbuffer name otherwise; the caller tells them
// apart by Container(). A renderbuffer's contents are undefined until something is drawn or
// cleared into it.
GLuint PlatD3D9GLBackend::EnsureSurface(PlatD3D9Surface* surface) {
    if (PlatD3D9Texture* texture = surface->Container()) return EnsureTexture(texture);
    PlatD3D9GLMirror* mirror = MirrorOf(surface);
    if (mirror->name) return mirror->name;
    GLenum format = GL_RGBA8;
    if (surface->Format() == D3DFMT_D24S8) format = GL_DEPTH24_STENCIL8;
    if (surface->Format() == D3DFMT_D24X8) format = GL_DEPTH_COMPONENT24;
    if (surface->Format() == D3DFMT_D16) format = GL_DEPTH_COMPONENT16;
    gl.GenRenderbuffers(1, &mirror->name);
    gl.BindRenderbuffer(GL_RENDERBUFFER, mirror->name);
    gl.RenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(surface->Width()),
                           static_cast<GLsizei>(surface->Height()));
    return mirror->name;
}

// Finds or builds the framebuffer for a pair of surfaces, either of which may be null. Returns 0
// when GL refuses the pair; callers must stop then, because 0 is the window's own framebuffer.
GLuint PlatD3D9GLBackend::Framebuffer(PlatD3D9Surface* colour, PlatD3D9Surface* depth) {
    FramebufferKey key{colour, depth};
    auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end()) return found->second;
    GLuint name = 0;
    gl.GenFramebuffers(1, &name);
    gl.BindFramebuffer(GL_FRAMEBUFFER, name);
    // The new framebuffer is bound now, and not by Draw, so the remembered binding is dropped. A
    // cache hit returns earlier and changes no binding.
    m_boundFramebuffer = ~0u;
    if (colour) {
        GLuint object = EnsureSurface(colour);
        if (PlatD3D9Texture* texture = colour->Container()) {
            GLint level = 0;
            // The attachment needs the level's number, which a surface does not store, so it is
            // searched for in the texture.
            for (UINT i = 0; i < texture->GetLevelCount(); ++i)
                if (texture->Level(i) == colour) level = static_cast<GLint>(i);
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, object, level);
        } else {
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, object);
        }
    } else {
        // By default a framebuffer draws to and reads from colour attachment 0; with nothing
        // there, OpenGL 3.3 calls it incomplete unless both are switched off.
        gl.DrawBuffer(GL_NONE);
        gl.ReadBuffer(GL_NONE);
    }
    if (depth) {
        // Only D24S8 has stencil bits, so only it goes on the combined attachment point.
        GLenum attachment =
            depth->Format() == D3DFMT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, EnsureSurface(depth));
    }
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        PlatD3D9Log("SetRenderTarget", "OpenGL refuses the framebuffer (status 0x%X)", status);
        // A refused pair is not cached, so the next call tries it again and logs again.
        gl.DeleteFramebuffers(1, &name);
        return 0;
    }
    m_framebuffers.emplace(key, name);
    return name;
}

GLuint PlatD3D9GLBackend::Sampler(const DWORD* states) {
    DWORD key[7] = {states[D3DSAMP_ADDRESSU],   states[D3DSAMP_ADDRESSV],  states[D3DSAMP_BORDERCOLOR],
                    states[D3DSAMP_MAGFILTER],  states[D3DSAMP_MINFILTER], states[D3DSAMP_MIPFILTER],
                    states[D3DSAMP_MAXMIPLEVEL]};
    std::string bytes(reinterpret_cast<const char*>(key), sizeof(key));
    // The bias joins the other seven values, so the key is 32 bytes long and samplers that differ
    // only in bias stay apart. A sampler state outside these eight has no effect here.
    bytes.append(reinterpret_cast<const char*>(&states[D3DSAMP_MIPMAPLODBIAS]), sizeof(DWORD));
    auto found = m_samplers.find(bytes);
    if (found != m_samplers.end()) return found->second;
    GLuint name = 0;
    gl.GenSamplers(1, &name);
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(key[0])));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(key[1])));
    float border[4];
    ColourOf(key[2], border);
    gl.SamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, border);
    gl.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER, key[3] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    gl.SamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter(key[4], key[5])));
    // D3DSAMP_MAXMIPLEVEL is the index of the largest level allowed, so a value of 2 keeps levels
    // 0 and 1 from use, which in GL is a minimum LOD of 2.
    gl.SamplerParameterf(name, GL_TEXTURE_MIN_LOD, static_cast<float>(key[6]));
    gl.SamplerParameterf(name, GL_TEXTURE_LOD_BIAS, FloatState(states[D3DSAMP_MIPMAPLODBIAS]));
    m_samplers.emplace(std::move(bytes), name);
    return name;
}

// Clears, copies, presents and read-back.

HRESULT PlatD3D9GLBackend::Clear(const PlatD3D9State& state, DWORD count, const D3DRECT* rects, DWORD flags,
                                 D3DCOLOR color, float z, DWORD stencil) {
    Turn turn{*this};
    if (!OnThread("Clear")) return D3DERR_INVALIDCALL;
    GLuint framebuffer = Framebuffer(state.pRenderTarget, state.pDepthStencil);
    if (!framebuffer) return D3DERR_INVALIDCALL;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_boundFramebuffer = framebuffer;
    // The clear changes the scissor and the write masks, so the next draw must set its raster
    // state in full.
    m_bRasterValid = false;
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ColourOf(color, c);
        gl.ClearColor(c[0], c[1], c[2], c[3]);
        // GL clears obey the write masks, D3D clears do not; the masks are opened here and below,
        // or an earlier draw's settings would hold parts back.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        gl.ClearDepth(z);
        gl.DepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
        gl.StencilMask(0xFF);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // The scissor box is what confines a GL clear to a rectangle. With a count of 0 nothing is
    // cleared, so the caller passes a rectangle even for the whole surface.
    gl.Enable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
        // Corners become origin and size: 10, 20, 110, 70 gives 10, 20, 100, 50. Y is not flipped,
        // as framebuffers hold their top row first.
        gl.Scissor(rects[i].x1, rects[i].y1, rects[i].x2 - rects[i].x1, rects[i].y2 - rects[i].y1);
        gl.Clear(bits);
    }
    return D3D_OK;
}

HRESULT PlatD3D9GLBackend::Stretch(PlatD3D9Surface* source, const RECT& from, PlatD3D9Surface* dest,
                                   const RECT& to, D3DTEXTUREFILTERTYPE filter) {
    Turn turn{*this};
    if (!OnThread("StretchRect")) return D3DERR_INVALIDCALL;
    // Both are fetched before either is bound, because building one binds it for reading and
    // drawing alike.
    GLuint read = Framebuffer(source, nullptr), draw = Framebuffer(dest, nullptr);
    if (!read || !draw) return D3DERR_INVALIDCALL;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    // Reading and drawing now use different framebuffers, which the single remembered name cannot
    // express.
    m_boundFramebuffer = ~0u;
    m_bRasterValid = false;
    // An enabled scissor box would cut the copy short in the destination.
    gl.Disable(GL_SCISSOR_TEST);
    gl.BlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                       GL_COLOR_BUFFER_BIT, filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    return D3D_OK;
}

HRESULT PlatD3D9GLBackend::Present(PlatD3D9Surface* backBuffer) {
    Turn turn{*this};
    if (!OnThread("Present")) return D3DERR_INVALIDCALL;
    // Without a window there is nothing to swap, so the queued commands are only pushed on to the
    // driver.
    if (!m_context->HasWindow()) return gl.Flush(), D3D_OK;
    ShowFrame(backBuffer);
    m_context->Swap();
    return D3D_OK;
}

bool PlatD3D9GLBackend::ShowsWindow() const { return m_context->HasWindow(); }

// Does nothing for a context made without a window: one cannot be added here.
void PlatD3D9GLBackend::ShowIn(HWND window, UINT width, UINT height, bool vsync) {
    if (m_context->HasWindow() && OnThread("CreateDevice")) m_context->Show(window, width, height, vsync);
}

// Interleaves the three channel tables into RGB triples, the layout ShowFrame uploads. No GL is
// called, so no context is needed; the flag defers the upload to the next present.
void PlatD3D9GLBackend::SetGamma(const D3DGAMMARAMP& ramp) {
    for (int i = 0; i < 256; ++i) {
        m_gammaRamp[i * 3 + 0] = ramp.red[i];
        m_gammaRamp[i * 3 + 1] = ramp.green[i];
        m_gammaRamp[i * 3 + 2] = ramp.blue[i];
    }
    m_bGammaDirty = true;
}

// Builds what ShowFrame draws with. The vertex shader makes one triangle from the vertex number
// alone, with corners -1,-1 and 3,-1 and -1,3, which covers the whole window. The pixel shader
// looks each channel up in the ramp by its nearest 8-bit value: 0.5 * 255 + 0.5 is 128, so texel
// 128.
bool PlatD3D9GLBackend::MakePresentProgram() {
    static const char* const s_vertex =
        "#version 330 core\n"
        "void main() {\n"
        "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
        "    gl_Position = vec4(p, 0.0, 1.0);\n"
        "}\n";
    // Host rows run top first, GL's window rows bottom first: the one flip of the frame.
    static const char* const s_pixel =
        "#version 330 core\n"
        "uniform sampler2D frame;\n"
        "uniform sampler2D ramp;\n"
        "uniform vec2 size;\n"
        "out vec4 colour;\n"
        "float Ramp(float c, int channel) {\n"
        "    return texelFetch(ramp, ivec2(int(c * 255.0 + 0.5), 0), 0)[channel];\n"
        "}\n"
        "void main() {\n"
        "    vec3 c = texture(frame, vec2(gl_FragCoord.x / size.x, 1.0 - gl_FragCoord.y / size.y)).rgb;\n"
        "    colour = vec4(Ramp(c.r, 0), Ramp(c.g, 1), Ramp(c.b, 2), 1.0);\n"
        "}\n";
    std::string reason;
    GLuint vertex = Compile(GL_VERTEX_SHADER, s_vertex, &reason);
    GLuint pixel = vertex ? Compile(GL_FRAGMENT_SHADER, s_pixel, &reason) : 0;
    const Program* program = pixel ? Link(vertex, pixel) : nullptr;
    if (vertex) gl.DeleteShader(vertex);  // the program keeps what it links
    if (pixel) gl.DeleteShader(pixel);
    if (!program) {
        // A failed compile leaves its text in the local reason, a failed link in m_lastReason; a
        // pixel shader that exists means that linking failed.
        PlatD3D9Log("Present", "the window's program failed: %s",
                    pixel ? m_lastReason.c_str() : reason.c_str());
        return false;
    }
    m_present.program = program->name;
    m_present.frameUnit = gl.GetUniformLocation(program->name, "frame");
    m_present.rampUnit = gl.GetUniformLocation(program->name, "ramp");
    m_present.size = gl.GetUniformLocation(program->name, "size");
    gl.GenVertexArrays(1, &m_present.vertexArray);
    gl.GenTextures(1, &m_present.ramp);
    gl.GenTextures(1, &m_present.frame);
    gl.GenFramebuffers(1, &m_present.framebuffer);
    // The default minifying filter wants mipmaps, and these textures have one level, so without
    // this they would be incomplete and read as black.
    for (GLuint texture : {m_present.ramp, m_present.frame}) {
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

void PlatD3D9GLBackend::ShowFrame(PlatD3D9Surface* backBuffer) {
    // The program is built at the first present. A failure is remembered, so it is not compiled
    // again for each frame.
    if (m_present.bFailed || (!m_present.program && !(m_present.bFailed = !MakePresentProgram()))) return;
    GLuint source = Framebuffer(backBuffer, nullptr);
    if (!source) return;
    GLsizei w = static_cast<GLsizei>(backBuffer->Width()), h = static_cast<GLsizei>(backBuffer->Height());
    gl.ActiveTexture(GL_TEXTURE1);
    // A sampler object left by a draw would override the texture's own filters, so the unit's
    // sampler is unbound; the same is done on unit 0.
    gl.BindSampler(1, 0);
    gl.BindTexture(GL_TEXTURE_2D, m_present.ramp);
    if (m_bGammaDirty) {
        // The ramp keeps 16 bits a channel, as an 8-bit texture would round its steps.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, m_gammaRamp);
        m_bGammaDirty = false;
    }
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindSampler(0, 0);
    gl.BindTexture(GL_TEXTURE_2D, m_present.frame);
    // Storage is made again only when the back buffer's size changes, and the framebuffer is
    // attached to it at the same time.
    if (m_present.nWidth != backBuffer->Width() || m_present.nHeight != backBuffer->Height()) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_present.framebuffer);
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_present.frame, 0);
        m_present.nWidth = backBuffer->Width(), m_present.nHeight = backBuffer->Height();
    }
    m_boundFramebuffer = ~0u;
    m_bRasterValid = false;
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_present.framebuffer);
    // Copies the back buffer into a texture, since a renderbuffer cannot be sampled. Sizes match
    // and nothing is flipped here; the shader turns the image over.
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    int windowWidth = 0, windowHeight = 0;
    m_context->DrawableSize(&windowWidth, &windowHeight);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, windowWidth, windowHeight);
    // Whatever the last draw enabled would still apply to this triangle. The raster record was
    // invalidated above, so the next draw sets these again.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.UseProgram(m_present.program);
    gl.Uniform1i(m_present.frameUnit, 0);
    gl.Uniform1i(m_present.rampUnit, 1);
    // The shader divides window coordinates by this size, so the frame stretches to fit: with 640
    // columns in a 1280 wide window, pixel 100 reads at 100.5 / 1280 * 640 = 50.25, column 50.
    gl.Uniform2f(m_present.size, static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    gl.BindVertexArray(m_present.vertexArray);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    // Attribute enables are tracked for this array only, so it must be bound again before the next
    // draw.
    gl.BindVertexArray(m_vertexArray);
}

void PlatD3D9GLBackend::ReadBack(PlatD3D9Surface* surface) {
    if (!surface->IsRenderTarget() && !surface->IsDepth()) return;  // the host bytes are the truth
    Turn turn{*this};
    if (!OnThread("ReadBack")) return;
    bool depth = surface->IsDepth();
    // The surface is put in a framebuffer of its own, as ReadPixels reads only from one.
    GLuint framebuffer = depth ? Framebuffer(nullptr, surface) : Framebuffer(surface, nullptr);
    if (!framebuffer) return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Only the read side was changed, but the remembered name stands for both.
    m_boundFramebuffer = ~0u;
    GLsizei w = static_cast<GLsizei>(surface->Width()), h = static_cast<GLsizei>(surface->Height());
    switch (surface->Format()) {
        case D3DFMT_D24S8:
            // This packed type puts depth in the upper 24 bits and stencil in the low 8, as D24S8
            // does, so the words need no reordering.
            gl.ReadPixels(0, 0, w, h, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, surface->Bytes());
            break;
        case D3DFMT_D24X8: {
            // GL scales the depth to 32 bits, and the unused low byte is then cleared: 0xFFFFFFFF
            // becomes 0xFFFFFF00.
            gl.ReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, surface->Bytes());
            auto* words = reinterpret_cast<uint32_t*>(surface->Bytes());
            for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) words[i] &= 0xFFFFFF00u;
            break;
        }
        case D3DFMT_D16:
            gl.ReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, surface->Bytes());
            break;
        default:
            gl.ReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, surface->Bytes());
    }
}

// Drawing.

HRESULT PlatD3D9GLBackend::Draw(const PlatD3D9State& state, const PlatD3D9Draw& draw) {
    Turn turn{*this};
    if (!OnThread(draw.bIndexed ? "DrawIndexedPrimitive" : "DrawPrimitive")) return D3DERR_INVALIDCALL;
    const char* method = draw.bIndexed ? "DrawIndexedPrimitive" : "DrawPrimitive";
    GLuint framebuffer = Framebuffer(state.pRenderTarget, state.pDepthStencil);
    if (!framebuffer) return D3DERR_INVALIDCALL;
    // Rebinding is skipped when consecutive draws share a target. Each method that binds another
    // framebuffer resets the record.
    if (framebuffer != m_boundFramebuffer) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        m_boundFramebuffer = framebuffer;
    }
    if (!ApplyRaster(state)) return D3DERR_INVALIDCALL;
    // Declared out here because elements may refer to it until the end of the draw.
    std::vector<D3DVERTEXELEMENT9> fvf;
    if (!state.pDeclaration) fvf = PlatD3D9FvfElements(state.fvf);
    const std::vector<D3DVERTEXELEMENT9>& elements =
        state.pDeclaration ? state.pDeclaration->Elements() : fvf;
    const Program* program = nullptr;
    if (!SelectProgram(state, elements, &program)) {
        PlatD3D9Log(method, "not supported: %s", m_lastReason.c_str());
        return D3DERR_INVALIDCALL;
    }
    gl.UseProgram(program->name);
    SetUniforms(state, *program);
    // Comes after Framebuffer, which for a new texture target binds that texture on whichever unit
    // is active.
    BindTextures(state);
    if (!BindGeometry(state, elements)) return D3DERR_INVALIDCALL;
    GLenum mode = PrimitiveMode(draw.eType);
    if (!draw.bIndexed) {
        // A draw without indices carries its vertex count in nIndexCount.
        gl.DrawArrays(mode, static_cast<GLint>(draw.nStart), static_cast<GLsizei>(draw.nIndexCount));
        return D3D_OK;
    }
    bool wide = state.pIndices->Format() == D3DFMT_INDEX32;
    // EnsureBuffer binds only the copy-write target, so the index buffer is bound here to the
    // vertex array's element slot.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, EnsureBuffer(state.pIndices));
    // GL wants a byte offset, passed as a pointer: starting at index 30 is 60 bytes in with 16-bit
    // indices and 120 with 32-bit ones.
    const size_t offset = static_cast<size_t>(draw.nStart) * (wide ? 4 : 2);
    gl.DrawElementsBaseVertex(mode, static_cast<GLsizei>(draw.nIndexCount),
                              wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(offset), draw.nBaseVertex);
    return D3D_OK;
}

// Translates the fixed raster states to GL, skipping the work when nothing changed since the last
// draw. Returns false only for a blend setting GL has no match for.
bool PlatD3D9GLBackend::ApplyRaster(const PlatD3D9State& state) {
    const DWORD* rs = state.renderStates;
    const D3DVIEWPORT9& v = state.viewport;
    // Everything this method reads has to be listed here, or a change to it would go unnoticed.
    // Depths are compared in millionths. Entries 11 and 21 are the depth and stencil switches,
    // already combined with whether a depth surface exists; the code below uses them by index, so
    // new entries belong at the end.
    std::vector<DWORD> now = {v.X,
                              v.Y,
                              v.Width,
                              v.Height,
                              static_cast<DWORD>(v.MinZ * 1e6f),
                              static_cast<DWORD>(v.MaxZ * 1e6f),
                              rs[D3DRS_SCISSORTESTENABLE],
                              static_cast<DWORD>(state.scissor.left),
                              static_cast<DWORD>(state.scissor.top),
                              static_cast<DWORD>(state.scissor.right),
                              static_cast<DWORD>(state.scissor.bottom),
                              rs[D3DRS_ZENABLE] && state.pDepthStencil,
                              rs[D3DRS_ZWRITEENABLE],
                              rs[D3DRS_ZFUNC],
                              rs[D3DRS_ALPHABLENDENABLE],
                              rs[D3DRS_SRCBLEND],
                              rs[D3DRS_DESTBLEND],
                              rs[D3DRS_BLENDOP],
                              rs[D3DRS_COLORWRITEENABLE],
                              rs[D3DRS_CULLMODE],
                              rs[D3DRS_FILLMODE],
                              rs[D3DRS_STENCILENABLE] && state.pDepthStencil,
                              rs[D3DRS_STENCILFUNC],
                              rs[D3DRS_STENCILREF],
                              rs[D3DRS_STENCILMASK],
                              rs[D3DRS_STENCILWRITEMASK],
                              rs[D3DRS_STENCILFAIL],
                              rs[D3DRS_STENCILZFAIL],
                              rs[D3DRS_STENCILPASS]};
    // Clear, Stretch and ShowFrame reset the flag after touching GL state, so an equal list alone
    // is not enough.
    if (m_bRasterValid && now == m_raster) return true;
    // Blend values are checked before the first GL call, so a refusal leaves both GL and the
    // stored list as they were. They do not matter while blending is off.
    GLenum src = GL_ONE, dst = GL_ZERO, equation = GL_FUNC_ADD;
    if (rs[D3DRS_ALPHABLENDENABLE] &&
        (!BlendFactor(rs[D3DRS_SRCBLEND], &src) || !BlendFactor(rs[D3DRS_DESTBLEND], &dst) ||
         !BlendEquation(rs[D3DRS_BLENDOP], &equation))) {
        PlatD3D9Log("DrawPrimitive", "not supported: blend %u, %u with op %u", rs[D3DRS_SRCBLEND],
                    rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP]);
        return false;
    }
    gl.Viewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                static_cast<GLsizei>(v.Height));
    gl.DepthRange(v.MinZ, v.MaxZ);
    if (rs[D3DRS_SCISSORTESTENABLE]) {
        gl.Enable(GL_SCISSOR_TEST);
        const RECT& r = state.scissor;
        gl.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }
    if (now[11]) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(Compare(rs[D3DRS_ZFUNC]));
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
    // Set on either path, because Clear may have left the mask open.
    gl.DepthMask(rs[D3DRS_ZWRITEENABLE] && now[11] ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(src, dst);
        gl.BlendEquation(equation);
    } else {
        gl.Disable(GL_BLEND);
    }
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    gl.ColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                 (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    // Rows are stored top row first, which mirrors the winding: D3D's clockwise is GL's front.
    if (rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
        gl.Enable(GL_CULL_FACE);
        // The constructor made counter-clockwise GL's front. D3DCULL_CW removes triangles
        // clockwise on screen, which are counter-clockwise in the stored, upside-down rows, and so
        // GL_FRONT.
        gl.CullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    } else {
        gl.Disable(GL_CULL_FACE);
    }
    DWORD fill = rs[D3DRS_FILLMODE];
    gl.PolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                      : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                  : GL_FILL);
    if (now[21]) {
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(Compare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                       rs[D3DRS_STENCILMASK]);
        gl.StencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                     StencilOp(rs[D3DRS_STENCILPASS]));
        gl.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
    } else {
        gl.Disable(GL_STENCIL_TEST);
    }
    m_raster = std::move(now);
    m_bRasterValid = true;
    return true;
}

// Collects what the pixel shader has to know about each stage; the result becomes part of its
// cache key, so only values that change the generated code belong in it.
PlatD3D9GLStageInput PlatD3D9GLBackend::StageInput(const PlatD3D9State& state, bool fixedVertex) const {
    PlatD3D9GLStageInput input{};
    for (UINT i = 0; i < PLAT_D3D9_GL_STAGES; ++i) {
        const DWORD* stage = state.stageStates[i];
        input.bTexture[i] = state.textures[i] != nullptr;
        DWORD flags = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
        // The low byte of the flags counts the coordinates, and the last of them is the divisor. A
        // count of 3 gives 3, and the projected flag alone gives 4.
        if (flags & D3DTTFF_PROJECTED)
            input.projected[i] = static_cast<uint8_t>((flags & 0xFF) ? flags & 0xFF : 4);
        // The fixed vertex stage writes each stage's coordinates to its own output; a vertex
        // program's outputs are read by the stage's coordinate index.
        input.coordinate[i] = static_cast<uint8_t>(fixedVertex ? i : stage[D3DTSS_TEXCOORDINDEX] & 3);
    }
    return input;
}

// Returns 0 on failure and puts the driver's log in the reason; on success the reason is left
// alone. Failed attempts are counted too. The log is cut to what the buffer holds.
GLuint PlatD3D9GLBackend::Compile(GLenum type, const std::string& source, std::string* reason) {
    ++m_nCompiles;
    GLuint shader = gl.CreateShader(type);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
    *reason = std::string("the generated shader does not compile: ") + log;
    gl.DeleteShader(shader);
    return 0;
}

GLuint PlatD3D9GLBackend::VertexShader(const PlatD3D9State& state,
                                       const std::vector<D3DVERTEXELEMENT9>& elements) {
    if (PlatD3D9Shader* shader = state.pVertexShader) {
        // Translated programs are cached by the D3D shader's address, and an unknown address
        // creates an empty entry.
        ShaderEntry& entry = m_vertexPrograms[shader];
        // An address may come back as another shader: the tokens tell.
        if (entry.tokens != shader->Program().tokens) {
            if (entry.name) gl.DeleteShader(entry.name);
            entry = ShaderEntry{};
            // The tokens are stored before translating, so a shader that fails keeps its reason
            // and name 0 and is not translated again at each draw.
            entry.tokens = shader->Program().tokens;
            std::string glsl;
            if (PlatD3D9GLTranslateVertex(shader->Program(), &glsl, &entry.reason))
                entry.name = Compile(GL_VERTEX_SHADER, glsl, &entry.reason);
        }
        if (!entry.name) m_lastReason = entry.reason;
        return entry.name;
    }
    const DWORD* rs = state.renderStates;
    PlatD3D9GLFixedVertexKey key;
    // Zeroes the padding as well, since the key is compared as raw bytes.
    std::memset(&key, 0, sizeof(key));
    UINT texSizes[8] = {};
    for (const D3DVERTEXELEMENT9& e : elements) {
        if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0) key.bNormal = 1;
        if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0) key.bColor0 = 1;
        if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1) key.bColor1 = 1;
        if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 8) texSizes[e.UsageIndex] = Components(e.Type);
    }
    key.bLighting = rs[D3DRS_LIGHTING] ? 1 : 0;
    if (key.bLighting) {
        key.bNormalize = rs[D3DRS_NORMALIZENORMALS] ? 1 : 0;
        // Settles where a material colour comes from. A vertex colour counts only if
        // D3DRS_COLORVERTEX is on and the vertices have it: with COLOR1 asked for and no first
        // colour in the elements, the material is used.
        auto source = [&](DWORD state) -> uint8_t {
            DWORD s = rs[state];
            if (!rs[D3DRS_COLORVERTEX]) return D3DMCS_MATERIAL;
            if (s == D3DMCS_COLOR1 && key.bColor0) return D3DMCS_COLOR1;
            if (s == D3DMCS_COLOR2 && key.bColor1) return D3DMCS_COLOR2;
            return D3DMCS_MATERIAL;
        };
        key.ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
        key.diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
        key.emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
        int n = 0;
        for (const auto& light : state.lights) {
            // SetFixedUniforms walks the same map with the same test, so type n here and array
            // slot n there belong to one light; the two loops must change together. Lights past
            // the limit are left out, and a spot light among them does not refuse the draw.
            if (!light.second.bEnabled || n >= PLAT_D3D9_GL_LIGHTS) continue;
            if (light.second.light.Type == D3DLIGHT_SPOT) {
                m_lastReason = "spot lights";
                return 0;
            }
            key.lightTypes[n++] = static_cast<uint8_t>(light.second.light.Type);
        }
    }
    for (UINT i = 0; i < PLAT_D3D9_GL_STAGES; ++i) {
        DWORD index = state.stageStates[i][D3DTSS_TEXCOORDINDEX];
        // The state packs two values: the low bits name a coordinate set, and the bits from 16 up
        // say how to generate coordinates. 0x00020001 gives set 1 and generation mode 2.
        key.texIndex[i] = static_cast<uint8_t>(index & 7);
        key.texGen[i] = static_cast<uint8_t>((index >> 16) & 3);
        // Stays 0 when the vertices lack that coordinate set.
        key.texSize[i] = static_cast<uint8_t>(texSizes[index & 7]);
        key.texTransform[i] = (state.stageStates[i][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) ? 1 : 0;
    }
    if (rs[D3DRS_FOGENABLE]) {
        // The table fog mode wins over the vertex mode when both are set.
        DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
        key.fogMode = static_cast<uint8_t>(mode <= D3DFOG_LINEAR ? mode : 0);
    }
    // Vertex and pixel shaders share one map, so a leading letter keeps their keys apart.
    std::string bytes = "v" + KeyBytes(key);
    auto found = m_fixedShaders.find(bytes);
    if (found != m_fixedShaders.end()) return found->second;
    GLuint shader = Compile(GL_VERTEX_SHADER, PlatD3D9GLFixedVertex(key), &m_lastReason);
    m_fixedShaders.emplace(std::move(bytes), shader);
    return shader;
}

GLuint PlatD3D9GLBackend::PixelShader(const PlatD3D9State& state) {
    const DWORD* rs = state.renderStates;
    PlatD3D9GLPixelOutput output{};
    // Left at 0 when alpha testing is off, which no D3DCMP function uses, as they start at 1.
    if (rs[D3DRS_ALPHATESTENABLE]) output.alphaFunc = static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC] & 0xF);
    output.bFog = rs[D3DRS_FOGENABLE] ? 1 : 0;
    PlatD3D9GLStageInput input = StageInput(state, state.pVertexShader == nullptr);
    if (PlatD3D9Shader* shader = state.pPixelShader) {
        // One D3D pixel shader can need several GLSL versions, so the key joins its address with
        // the stage inputs and the output settings. The tokens are compared again below in case
        // the address now belongs to another shader.
        std::string bytes = KeyBytes(shader) + KeyBytes(input) + KeyBytes(output);
        ShaderEntry& entry = m_pixelPrograms[bytes];
        if (entry.tokens != shader->Program().tokens) {
            if (entry.name) gl.DeleteShader(entry.name);
            entry = ShaderEntry{};
            entry.tokens = shader->Program().tokens;
            std::string glsl;
            if (PlatD3D9GLTranslatePixel(shader->Program(), input, output, &glsl, &entry.reason))
                entry.name = Compile(GL_FRAGMENT_SHADER, glsl, &entry.reason);
        }
        if (!entry.name) m_lastReason = entry.reason;
        return entry.name;
    }
    PlatD3D9GLFixedPixelKey key;
    std::memset(&key, 0, sizeof(key));
    key.input = input;
    key.output = output;
    for (UINT i = 0; i < PLAT_D3D9_STAGES; ++i) {
        const DWORD* s = state.stageStates[i];
        // The first disabled stage ends the chain, so later stages are ignored even if they are
        // set up.
        if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        if (i >= PLAT_D3D9_GL_STAGES) {
            m_lastReason = "more than 4 texture stages";
            return 0;
        }
        key.stages[i] = PlatD3D9GLStageKey{
            static_cast<uint8_t>(s[D3DTSS_COLOROP]),   static_cast<uint8_t>(s[D3DTSS_COLORARG1]),
            static_cast<uint8_t>(s[D3DTSS_COLORARG2]), static_cast<uint8_t>(s[D3DTSS_ALPHAOP]),
            static_cast<uint8_t>(s[D3DTSS_ALPHAARG1]), static_cast<uint8_t>(s[D3DTSS_ALPHAARG2])};
        key.nStages = static_cast<uint8_t>(i + 1);
    }
    // Textures left bound beyond the last active stage are struck from the key, or they would
    // cause a needless compile of the same shader.
    for (UINT i = key.nStages; i < PLAT_D3D9_GL_STAGES; ++i) key.input.bTexture[i] = 0;
    std::string bytes = "p" + KeyBytes(key);
    auto found = m_fixedShaders.find(bytes);
    if (found != m_fixedShaders.end()) {
        // A remembered failure has only its 0, and m_lastReason may belong to another draw, so a
        // general reason is given again.
        if (!found->second) m_lastReason = "a texture stage op or argument";
        return found->second;
    }
    std::string glsl;
    GLuint shader = 0;
    if (PlatD3D9GLFixedPixel(key, &glsl, &m_lastReason))
        shader = Compile(GL_FRAGMENT_SHADER, glsl, &m_lastReason);
    // A failure is stored as 0, which spares later draws the attempt.
    m_fixedShaders.emplace(std::move(bytes), shader);
    return shader;
}

// Returns the program for a pair of shaders, linking it on first use, or null with m_lastReason
// set. The shaders are never detached: GL keeps the name of a deleted shader taken while it is
// attached, so a cached key cannot come to mean another pair.
const PlatD3D9GLBackend::Program* PlatD3D9GLBackend::Link(GLuint vertex, GLuint pixel) {
    // The two names fill one half each: vertex 3 and pixel 7 make 0x0000000300000007.
    uint64_t key = (static_cast<uint64_t>(vertex) << 32) | pixel;
    auto found = m_programs.find(key);
    if (found != m_programs.end()) return &found->second;
    GLuint name = gl.CreateProgram();
    gl.AttachShader(name, vertex);
    gl.AttachShader(name, pixel);
    gl.LinkProgram(name);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(name, sizeof(log), nullptr, log);
        m_lastReason = std::string("the generated program does not link: ") + log;
        gl.DeleteProgram(name);
        return nullptr;
    }
    Program p;
    p.name = name;
    // A uniform the linker dropped has location -1. GL ignores writes to it, so most of the
    // setters need no check.
    auto at = [&](const char* uniform) { return gl.GetUniformLocation(name, uniform); };
    p.constants = at("c"), p.pixelConstants = at("uPc"), p.pixelOffset = at("uPixelOffset");
    p.alphaRef = at("uAlphaRef"), p.fogColor = at("uFogColor"), p.world = at("uWorld"), p.view = at("uView");
    p.projection = at("uProjection"), p.normalMatrix = at("uNormalMatrix"),
    p.textureMatrix = at("uTextureMatrix");
    p.materialDiffuse = at("uMaterialDiffuse"), p.materialAmbient = at("uMaterialAmbient");
    p.materialEmissive = at("uMaterialEmissive"), p.ambient = at("uAmbient"), p.fogRange = at("uFogRange");
    p.lightDiffuse = at("uLightDiffuse"), p.lightAmbient = at("uLightAmbient");
    p.lightPosition = at("uLightPosition"), p.lightDirection = at("uLightDirection");
    p.lightAttenuation = at("uLightAttenuation"), p.textureFactor = at("uTextureFactor");
    // Sampler uniforms are set on the current program and stay with it, so doing this once after
    // linking is enough; unit i serves stage i.
    gl.UseProgram(name);
    const char* const samplers[] = {"uS0", "uS1", "uS2", "uS3"};
    for (GLint i = 0; i < 4; ++i) gl.Uniform1i(at(samplers[i]), i);
    return &m_programs.emplace(key, p).first->second;
}

bool PlatD3D9GLBackend::SelectProgram(const PlatD3D9State& state,
                                      const std::vector<D3DVERTEXELEMENT9>& elements,
                                      const Program** program) {
    // The vertex side goes first, and on a failure at any step m_lastReason holds the text that
    // Draw logs.
    GLuint vertex = VertexShader(state, elements);
    if (!vertex) return false;
    GLuint pixel = PixelShader(state);
    if (!pixel) return false;
    *program = Link(vertex, pixel);
    return *program != nullptr;
}

void PlatD3D9GLBackend::SetUniforms(const PlatD3D9State& state, const Program& p) {
    const DWORD* rs = state.renderStates;
    // Clip space is 2 wide, so 1 / Width is half a pixel: in a viewport of 640, a pixel is 2/640
    // and the offset 1/640.
    gl.Uniform2f(p.pixelOffset, 1.0f / static_cast<float>(state.viewport.Width),
                 1.0f / static_cast<float>(state.viewport.Height));
    // Checking the location avoids handing GL the whole constant table for a program that does not
    // read it.
    if (p.constants >= 0) gl.Uniform4fv(p.constants, PLAT_D3D9_VS_CONSTANTS, &state.vsConstants[0][0]);
    if (p.pixelConstants >= 0)
        gl.Uniform4fv(p.pixelConstants, PLAT_D3D9_PS_CONSTANTS, &state.psConstants[0][0]);
    // Passed on the 0 to 255 scale, not as a fraction.
    gl.Uniform1f(p.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
    float c[4];
    ColourOf(rs[D3DRS_FOGCOLOR], c);
    gl.Uniform4fv(p.fogColor, 1, c);
    ColourOf(rs[D3DRS_TEXTUREFACTOR], c);
    gl.Uniform4fv(p.textureFactor, 1, c);
    // A location of -1 shows that the program does not use uWorld, and then the matrix and light
    // work is skipped.
    if (p.world >= 0) SetFixedUniforms(state, p);
}

void PlatD3D9GLBackend::SetFixedUniforms(const PlatD3D9State& state, const Program& p) {
    const DWORD* rs = state.renderStates;
    // D3D's row-major matrices read as column-major are their transposes: M^T v is v M.
    gl.UniformMatrix4fv(p.world, 1, GL_FALSE, &state.world[0].m[0][0]);
    gl.UniformMatrix4fv(p.view, 1, GL_FALSE, &state.view.m[0][0]);
    gl.UniformMatrix4fv(p.projection, 1, GL_FALSE, &state.projection.m[0][0]);
    // Only as many texture matrices are sent as the backend has stages, out of the eight the state
    // holds.
    gl.UniformMatrix4fv(p.textureMatrix, 4, GL_FALSE, &state.textureTransforms[0].m[0][0]);
    // Normals need the inverse transpose of the world-view matrix to stay perpendicular under
    // uneven scales.
    D3DMATRIX worldView = Multiply(state.world[0], state.view);
    float normal[9];
    Inverse3(worldView, normal);
    // Inverse3 writes rows, so GL_TRUE asks GL to read them as such. Multiplying a column vector
    // by the inverse equals multiplying a row vector by its transpose, which is the product
    // wanted.
    gl.UniformMatrix3fv(p.normalMatrix, 1, GL_TRUE, normal);
    const float fog[4] = {FloatState(rs[D3DRS_FOGSTART]), FloatState(rs[D3DRS_FOGEND]),
                          FloatState(rs[D3DRS_FOGDENSITY]), 0.0f};
    gl.Uniform4fv(p.fogRange, 1, fog);
    if (!rs[D3DRS_LIGHTING]) return;  // a material source the program never reads has no location
    const D3DMATERIAL9& m = state.material;
    gl.Uniform4fv(p.materialDiffuse, 1, &m.Diffuse.r);
    gl.Uniform4fv(p.materialAmbient, 1, &m.Ambient.r);
    gl.Uniform4fv(p.materialEmissive, 1, &m.Emissive.r);
    float c[4];
    ColourOf(rs[D3DRS_AMBIENT], c);
    gl.Uniform4fv(p.ambient, 1, c);
    // Zeroed, so slots without a light add no colour of their own.
    float diffuse[PLAT_D3D9_GL_LIGHTS][4] = {}, ambient[PLAT_D3D9_GL_LIGHTS][4] = {};
    float position[PLAT_D3D9_GL_LIGHTS][4] = {}, direction[PLAT_D3D9_GL_LIGHTS][4] = {};
    float attenuation[PLAT_D3D9_GL_LIGHTS][4] = {};
    int n = 0;
    // The same order and limit as the loop in VertexShader, which has compiled each slot's light
    // type into the program.
    for (const auto& entry : state.lights) {
        if (!entry.second.bEnabled || n >= PLAT_D3D9_GL_LIGHTS) continue;
        const D3DLIGHT9& l = entry.second.light;
        std::memcpy(diffuse[n], &l.Diffuse.r, sizeof(diffuse[n]));
        std::memcpy(ambient[n], &l.Ambient.r, sizeof(ambient[n]));
        // Lights are given in world space and taken into view space here, by the view matrix
        // alone. The fourth component carries the range.
        Transform(l.Position, state.view, 1.0f, position[n]);
        position[n][3] = l.Range;
        float d[3];
        Transform(l.Direction, state.view, 0.0f, d);
        float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A zero direction would divide by zero, so it stays zero. Otherwise 0, 0, 2 becomes 0, 0,
        // -1.
        for (int j = 0; j < 3 && length > 0.0f; ++j) direction[n][j] = -d[j] / length;  // towards the light
        attenuation[n][0] = l.Attenuation0, attenuation[n][1] = l.Attenuation1,
        attenuation[n][2] = l.Attenuation2;
        ++n;
    }
    gl.Uniform4fv(p.lightDiffuse, PLAT_D3D9_GL_LIGHTS, diffuse[0]);
    gl.Uniform4fv(p.lightAmbient, PLAT_D3D9_GL_LIGHTS, ambient[0]);
    gl.Uniform4fv(p.lightPosition, PLAT_D3D9_GL_LIGHTS, position[0]);
    gl.Uniform4fv(p.lightDirection, PLAT_D3D9_GL_LIGHTS, direction[0]);
    gl.Uniform4fv(p.lightAttenuation, PLAT_D3D9_GL_LIGHTS, attenuation[0]);
}

// Handles the units the generated shaders sample; samplerStates and textures beyond them are not
// looked at.
void PlatD3D9GLBackend::BindTextures(const PlatD3D9State& state) {
    for (UINT i = 0; i < PLAT_D3D9_GL_STAGES; ++i) {
        PlatD3D9Texture* texture = state.textures[i];
        gl.ActiveTexture(GL_TEXTURE0 + i);
        if (!texture) {
            // Unbinds what an earlier draw left on the unit. The sampler object may stay, as it
            // has no effect without a texture.
            gl.BindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        EnsureTexture(texture);  // binds it
        // The D3D sampler states belong to the unit and not to the texture, so one texture can be
        // filtered differently on two stages.
        gl.BindSampler(i, Sampler(state.samplerStates[i]));
    }
}

// Points GL's attributes at the bound streams. Each stream that a used element names must have a
// buffer, because EnsureBuffer reads its mirror without a check.
bool PlatD3D9GLBackend::BindGeometry(const PlatD3D9State& state,
                                     const std::vector<D3DVERTEXELEMENT9>& elements) {
    uint32_t enabled = 0;
    for (const D3DVERTEXELEMENT9& e : elements) {
        uint32_t location = PlatD3D9GLAttributeOf(e.Usage, e.UsageIndex);
        // An element the shaders have no attribute for is skipped, and its stream is not uploaded
        // on its account.
        if (location == D3D9GL_NO_ATTRIBUTE) continue;
        const PlatD3D9Stream& stream = state.streams[e.Stream];
        // VertexAttribPointer records the buffer bound at this moment, so the binding has to come
        // first for each element.
        gl.BindBuffer(GL_ARRAY_BUFFER, EnsureBuffer(stream.pBuffer));
        AttributeFormat f = FormatOf(e.Type);
        // The element's place in the vertex is added to the stream's start: a stream offset of 64
        // and an element at 12 begin at byte 76.
        const size_t offset = static_cast<size_t>(stream.nOffset) + e.Offset;
        gl.VertexAttribPointer(location, f.size, f.type, f.normalised, static_cast<GLsizei>(stream.nStride),
                               reinterpret_cast<const void*>(offset));
        enabled |= 1u << location;
    }
    // Only differences from the last draw are switched. An attribute left enabled from before
    // would go on reading its old buffer.
    for (uint32_t i = 0; i < D3D9GL_NO_ATTRIBUTE; ++i) {
        uint32_t bit = 1u << i;
        if ((enabled & bit) && !(m_nEnabledAttributes & bit)) gl.EnableVertexAttribArray(i);
        if (!(enabled & bit) && (m_nEnabledAttributes & bit)) gl.DisableVertexAttribArray(i);
    }
    m_nEnabledAttributes = enabled;
    return true;
}
