#pragma once
// The OpenGL backend: resources mirrored as GL objects, the device's state mapped to GL state and
// generated programs, and read-back into the host copies.
//
// One context, used only on the thread that made the device. Calls from other threads (a loader
// filling buffers and textures) only mark what changed; the device's thread uploads it before
// the next draw that reads it. Rows are stored top row first in every texture and framebuffer,
// as the host copies hold them, so uploads and read-back copy rows unchanged.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../d3d9backend.h"
#include "d3d9glcontext.h"
#include "d3d9glshadergen.h"

class PlatD3D9Buffer;
class PlatD3D9Texture;
class PlatD3D9Shader;
struct PlatD3D9GLMirror;

class PlatD3D9GLBackend final : public PlatD3D9Backend {
public:
    explicit PlatD3D9GLBackend(std::unique_ptr<PlatD3D9GLContext> context);
    ~PlatD3D9GLBackend() override;

    const char* Name() const override { return "gl"; }
    bool ShowsWindow() const override;
    uint64_t UploadedBytes() const override { return m_nUploaded; }
    void CreateMirror(PlatD3D9Resource* resource) override;
    void DestroyMirror(PlatD3D9Resource* resource) override;
    void Upload(PlatD3D9Resource* resource, UINT offset, UINT size) override;
    void Retire(PlatD3D9Resource* resource, std::shared_ptr<std::vector<BYTE>> old) override;
    void ApplyState(const PlatD3D9State&) override {}
    HRESULT Clear(const PlatD3D9State& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                  float z, DWORD stencil) override;
    HRESULT Draw(const PlatD3D9State& state, const PlatD3D9Draw& draw) override;
    HRESULT Stretch(PlatD3D9Surface* source, const RECT& sourceRect, PlatD3D9Surface* dest,
                    const RECT& destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT Present(PlatD3D9Surface* backBuffer) override;
    void ShowIn(HWND window, UINT width, UINT height, bool vsync) override;
    void SetGamma(const D3DGAMMARAMP& ramp) override;
    void ReadBack(PlatD3D9Surface* surface) override;
    void SetShared(bool shared) override;

    // Programs linked and shaders compiled so far: a cache hit adds to neither.
    UINT ProgramCount() const { return static_cast<UINT>(m_programs.size()); }
    UINT CompileCount() const { return m_nCompiles; }

private:
    struct Program {
        GLuint name = 0;
        GLint constants = -1, pixelConstants = -1, pixelOffset = -1, alphaRef = -1, fogColor = -1;
        GLint world = -1, view = -1, projection = -1, normalMatrix = -1, textureMatrix = -1;
        GLint materialDiffuse = -1, materialAmbient = -1, materialEmissive = -1, ambient = -1, fogRange = -1;
        GLint lightDiffuse = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1;
        GLint lightAttenuation = -1, textureFactor = -1;
    };
    struct ShaderEntry {
        GLuint name = 0;  // 0: the translation failed, with the reason
        std::vector<DWORD> tokens;
        std::string reason;
    };

    // True when GL may be called now: on the device's thread (any thread while shared) with the
    // context current.
    bool OnThread(const char* method);
    // While shared, lets the context go at the end of a call that took it.
    struct Turn {
        PlatD3D9GLBackend& backend;
        ~Turn() {
            if (backend.m_bShared) backend.m_context->Release();
        }
    };
    // Deletes what other threads released.
    void Collect();
    GLuint EnsureBuffer(PlatD3D9Buffer* buffer);
    GLuint EnsureTexture(PlatD3D9Texture* texture);
    void UploadLevel(PlatD3D9Texture* texture, UINT level);
    GLuint EnsureSurface(PlatD3D9Surface* surface);
    // The framebuffer drawing into (colour, depth); 0, logged, when GL refuses it.
    GLuint Framebuffer(PlatD3D9Surface* colour, PlatD3D9Surface* depth);
    void ForgetFramebuffers(PlatD3D9Surface* surface);
    GLuint Sampler(const DWORD* states);

    // Draws the back buffer into the window through the gamma ramp, flipped to GL's rows.
    void ShowFrame(PlatD3D9Surface* backBuffer);
    bool MakePresentProgram();

    bool ApplyRaster(const PlatD3D9State& state);
    bool SelectProgram(const PlatD3D9State& state, const std::vector<D3DVERTEXELEMENT9>& elements,
                       const Program** program);
    GLuint VertexShader(const PlatD3D9State& state, const std::vector<D3DVERTEXELEMENT9>& elements);
    GLuint PixelShader(const PlatD3D9State& state);
    GLuint Compile(GLenum type, const std::string& source, std::string* reason);
    const Program* Link(GLuint vertex, GLuint pixel);
    void SetUniforms(const PlatD3D9State& state, const Program& program);
    void SetFixedUniforms(const PlatD3D9State& state, const Program& program);
    void BindTextures(const PlatD3D9State& state);
    bool BindGeometry(const PlatD3D9State& state, const std::vector<D3DVERTEXELEMENT9>& elements);
    PlatD3D9GLStageInput StageInput(const PlatD3D9State& state, bool fixedVertex) const;

    std::unique_ptr<PlatD3D9GLContext> m_context;
    const PlatD3D9GLApi& gl;
    std::thread::id m_owner;
    bool m_bShared = false;
    bool m_bS3tc = false;
    uint64_t m_nUploaded = 0;
    GLuint m_vertexArray = 0;
    uint32_t m_nEnabledAttributes = 0;

    // GL names released while GL could not be called.
    std::vector<GLuint> m_deadBuffers, m_deadTextures, m_deadRenderbuffers, m_deadFramebuffers;

    struct FramebufferKey {
        PlatD3D9Surface* colour;
        PlatD3D9Surface* depth;
        bool operator==(const FramebufferKey& o) const { return colour == o.colour && depth == o.depth; }
    };
    struct FramebufferHash {
        size_t operator()(const FramebufferKey& k) const {
            return std::hash<const void*>()(k.colour) * 31 + std::hash<const void*>()(k.depth);
        }
    };
    std::unordered_map<FramebufferKey, GLuint, FramebufferHash> m_framebuffers;
    GLuint m_boundFramebuffer = ~0u;

    std::unordered_map<std::string, GLuint> m_samplers;
    std::unordered_map<const PlatD3D9Shader*, ShaderEntry> m_vertexPrograms;
    std::unordered_map<std::string, ShaderEntry> m_pixelPrograms;  // shader and its stage input
    std::unordered_map<std::string, GLuint> m_fixedShaders;        // key bytes, 0 for a failure
    std::unordered_map<uint64_t, Program> m_programs;
    UINT m_nCompiles = 0;
    std::string m_lastReason;

    // Showing frames in the window: a copy of the back buffer, the ramp as a 256 x 1 texture.
    struct Presenter {
        GLuint program = 0, vertexArray = 0, frame = 0, framebuffer = 0, ramp = 0;
        GLint frameUnit = -1, rampUnit = -1, size = -1;
        UINT nWidth = 0, nHeight = 0;
        bool bFailed = false;
    } m_present;
    WORD m_gammaRamp[256 * 3];  // red, green, blue of each entry
    bool m_bGammaDirty = true;

    // The raster state last set, compared whole to skip what did not change.
    std::vector<DWORD> m_raster;
    bool m_bRasterValid = false;
};
